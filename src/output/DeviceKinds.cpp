#include "output/DeviceKinds.h"

#include "export/Companions.h"
#include "export/Georeference.h"
#include "export/KmzSink.h"
#include "export/PngSink.h"
#include "output/BitmapSink.h"
#include "output/WorldFile.h"
#include "output/WriteMap.h"
#include "platform/Path.h"

namespace {

GroundFrame Ground(const SinkRequest& request) {
  const MapFrame& f = request.frame;
  const print::PrintOptions& print = request.options.print;
  return {MapWorldFile(f.rect, f.width, f.height, f.pixelWidth, f.pixelHeight), f.width, f.height,
          print.datum, print.zone};
}

// The title a map's own file gives it: its name without the extension.
std::string OwnTitle(const SinkRequest& request) {
  const std::string& title = request.options.print.sheet.title;
  if (!title.empty()) return title;
  std::string_view name = platform::FileNameOf(request.path);
  const size_t dot = name.rfind('.');
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  return std::string(name);
}

// The files that say where a bitmap or PNG lies: with the world file and a
// known datum GDAL's .aux.xml; with options.calibration OziExplorer's .map,
// which needs the datum.
bool GeoreferenceFiles(const SinkRequest& request, std::vector<CompanionFile>* files,
                       Reason* reason) {
  const MapOptions& options = request.options;
  const bool datum = options.print.datumKnown;
  if (options.calibration && !datum) {
    *reason = Reason::kMapNeedsDatum;
    return false;
  }
  if (!datum || !(options.worldFile || options.calibration)) return true;
  const GroundFrame ground = Ground(request);
  std::string text;
  if (options.worldFile) {
    if (!AuxXmlText(ground, &text, reason)) return false;
    files->push_back({AuxXmlPath(request.path), std::move(text)});
  }
  if (options.calibration) {
    if (!OziMapText(ground, platform::FileNameOf(request.path), OwnTitle(request), &text,
                    reason)) {
      return false;
    }
    files->push_back({OziMapPath(request.path), std::move(text)});
  }
  return true;
}

// The plan's sink with the companion files added, and their paths listed.
void AddCompanions(SinkPlan* plan, std::vector<CompanionFile> files) {
  if (files.empty()) return;
  for (const CompanionFile& file : files) plan->files.push_back(file.path);
  plan->sink = std::make_unique<WithCompanions>(std::move(plan->sink), std::move(files));
}

}  // namespace

int MakeGeoreferencedBitmapSink(const SinkRequest& request, SinkPlan* plan, Reason* reason) {
  std::vector<CompanionFile> files;
  if (!GeoreferenceFiles(request, &files, reason)) return 0;
  SinkPlan bitmap;
  if (!MakeBitmapSink(request, &bitmap, reason)) return 0;
  AddCompanions(&bitmap, std::move(files));
  *plan = std::move(bitmap);
  return 1;
}

int MakePngSink(const SinkRequest& request, SinkPlan* plan, Reason* reason) {
  const MapFrame& frame = request.frame;
  std::vector<CompanionFile> files;
  if (request.options.worldFile) {
    files.push_back({WorldFilePath(request.path), WorldFileText(Ground(request).world)});
  }
  if (!GeoreferenceFiles(request, &files, reason)) return 0;
  SinkPlan png;
  png.sink = std::make_unique<PngSink>(request.path);
  png.files = {request.path};
  // Never larger than the bitmap by more than PNG's few bytes a row and
  // deflate's few a block: measured by the bitmap's figure.
  png.size = {OutputSize::Unit::kBytes, BitmapFileBytes(frame), kAskAboveBitmapBytes};
  AddCompanions(&png, std::move(files));
  *plan = std::move(png);
  return 1;
}

int MakeKmzSink(const SinkRequest& request, SinkPlan* plan, Reason* reason) {
  if (!request.options.print.datumKnown) {
    *reason = Reason::kMapNeedsDatum;
    return 0;
  }
  const std::string& title = request.options.print.sheet.title;
  auto sink = std::make_unique<KmzSink>(request.path, Ground(request), title);
  std::vector<KmzTile> tiles;
  for (const MapFrame::Tile& tile : request.frame.tiles) tiles.push_back({tile.pixels, tile.path});
  if (!sink->Plan(tiles, reason)) return 0;
  plan->size = {OutputSize::Unit::kImages, static_cast<uint64_t>(sink->Images()),
                kKmzImagesLimit, kKmzImagesMostShow};
  plan->sink = std::move(sink);
  plan->files = {request.path};
  return 1;
}
