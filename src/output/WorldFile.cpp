// docs/formats/worldfile.md
#include "output/WorldFile.h"

#include <charconv>

#include "platform/Path.h"
#include "platform/Text.h"

std::string WorldFilePath(std::string_view mapPath) {
  const platform::PathParts parts = platform::SplitPath(mapPath);
  // The convention's: the extension's first and last letters and "w"
  // (".png" gives ".pgw"); a bitmap's, or a name without one, ".bpw".
  const bool png = platform::EqualsNoCase(parts.ext, ".png");
  return parts.drive + parts.dir + parts.fname + (png ? ".pgw" : ".bpw");
}

WorldFile MapWorldFile(const MapRect& rect, int32_t canvasW, int32_t canvasH, double pixelWidth,
                       double pixelHeight) {
  // Canvas column c holds, near the rectangle's west edge, the tile pixel
  // whose centre is X + (c + 1/2) pixel widths, and near its east edge the
  // one (W / pixelWidth - canvasW) pixels further east: the canvas has fewer
  // columns than the rectangle has tile pixels. Half that drift each side.
  const double driftX = rect.w - canvasW * pixelWidth;
  const double driftY = rect.h - canvasH * pixelHeight;
  return WorldFile{pixelWidth, pixelHeight, rect.x + (pixelWidth + driftX) / 2,
                   rect.y - (pixelHeight + driftY) / 2};
}

namespace {

void AppendLine(std::string* text, double value) {
  char buffer[400];  // the longest fixed-point double, 1.8e308, needs 309 digits
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  text->append(buffer, result.ptr);
  text->push_back('\n');
}

}  // namespace

std::string WorldFileText(const WorldFile& world) {
  std::string text;
  AppendLine(&text, world.pixelWidth);
  AppendLine(&text, 0.0);
  AppendLine(&text, 0.0);
  AppendLine(&text, -world.pixelHeight);
  AppendLine(&text, world.centreX);
  AppendLine(&text, world.centreY);
  return text;
}
