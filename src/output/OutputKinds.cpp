/*
 * Ties an output path to the factory that makes its sink, and words sizes and the list of kinds
 * for messages. One table serves both the lookup and the list, so a refusal names the same
 * extensions that the lookup accepts. WriteMap looks up the kind first, then calls its factory
 * with the prepared frame.
 */
#include "output/OutputKinds.h"

#include "output/DeviceKinds.h"
#include "output/BitmapSink.h"
#include "output/WriteMap.h"
#include "platform/Path.h"
#include "platform/Text.h"
#include "print/PrintMap.h"
#include "print/TrackDrawing.h"

namespace {

// A print's sheets, made by print/PrintMap.h.
int MakePdfSink(const SinkRequest& request, SinkPlan* plan, Reason* reason) {
  const MapFrame& frame = request.frame;
  int32_t sheets = 0;
  std::unique_ptr<MapSink> sink;
  // Runs before *plan is touched, so a refusal leaves the plan as it was.
  if (!print::MakePrintSink(request.path, frame.rect, frame.width, frame.height,
                            request.options.print, &sink, &sheets, reason)) {
    return 0;
  }
  plan->sink = std::move(sink);
  plan->files = {request.path};
  // WriteMap asks only when the figure exceeds the limit: 100 sheets pass, 101 need force.
  plan->size = {OutputSize::Unit::kSheets, static_cast<uint64_t>(sheets), kAskAboveSheets};
  const MapRect& rect = frame.rect;
  plan->trackCut = print::TrackLeaves(
      request.options.print.track, {static_cast<double>(rect.x), static_cast<double>(rect.y),
                                    static_cast<double>(rect.w), static_cast<double>(rect.h)});
  return 1;
}

// The bitmap must stay first: OutputKindOf returns entry 0 for a name without an extension.
constexpr OutputKind kKinds[] = {
    {".bmp", "bitmap", MakeGeoreferencedBitmapSink},
    {".pdf", "PDF", MakePdfSink},
    {".png", "PNG", MakePngSink},
    {".kmz", "Garmin custom map", MakeKmzSink},
};

}  // namespace

std::span<const OutputKind> OutputKinds() { return kKinds; }

const OutputKind* OutputKindOf(std::string_view path) {
  // A name without an extension ("map", /dev/null, NUL) is a bitmap, as
  // every map was before there were other kinds.
  if (platform::SplitPath(path).ext.empty()) return &kKinds[0];
  for (const OutputKind& kind : kKinds) {
    const std::string_view ext = kind.extension;
    // The length check comes first because the unsigned subtraction would wrap for a path shorter
    // than the extension.
    if (path.size() >= ext.size() &&
        platform::EqualsNoCase(path.substr(path.size() - ext.size()), ext)) {
      return &kind;
    }
  }
  return nullptr;
}

std::string Gibibytes(uint64_t bytes) {
  // Exact for any size a map can have (under 2^57 bytes).
  const uint64_t hundredths = (bytes * 100 + (uint64_t{1} << 30) - 1) >> 30;
  std::string text = std::to_string(hundredths / 100);
  const uint64_t part = hundredths % 100;
  // One byte over 1 GiB gives 101 hundredths, so "1.01"; 150 gives "1.5", its trailing zero
  // dropped.
  if (part != 0) {
    text += '.';
    text += static_cast<char>('0' + part / 10);
    if (part % 10 != 0) text += static_cast<char>('0' + part % 10);
  }
  return text;
}

std::string OutputKindList() {
  std::string list;
  for (const OutputKind& kind : kKinds) {
    if (!list.empty()) list += ", ";
    list += std::string(kind.extension) + " (" + std::string(kind.label) + ")";
  }
  return list;
}
