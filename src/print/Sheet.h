// A printed sheet: the paper, the scale, and where on the page the map, its
// labels and its notes go. Lengths on the page are in points (1/72 inch),
// with the origin at the page's lower left as PDF has it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Reason.h"

namespace print {

// The scales a sheet may be printed at, as N of 1:N.
inline constexpr int32_t kMinScale = 5000;
inline constexpr int32_t kMaxScale = 100000;
inline constexpr int32_t kDefaultScale = 25000;

enum class Paper { kA4, kA3, kLetter };
enum class Orientation { kAuto, kPortrait, kLandscape };

// "a4", "a3", "letter" (any case). On failure *paper is untouched.
bool PaperByName(std::string_view name, Paper* paper);
// "auto", "portrait", "landscape" (any case). On failure *out is untouched.
bool OrientationByName(std::string_view name, Orientation* out);

struct SheetRequest {
  int32_t scale = kDefaultScale;
  Paper paper = Paper::kA4;
  Orientation orientation = Orientation::kAuto;
  std::string title;  // UTF-8, one line, Chinese too (print/PdfText.h); may be empty
};

struct SheetLayout {
  double pageWidth, pageHeight;  // points
  bool landscape;
  // The map's frame (its neat line): lower-left corner and size, points.
  double mapX, mapY, mapWidth, mapHeight;
  // Points on paper per metre on the ground: 72000 / (25.4 × scale).
  double pointsPerMetre;
};

// Where a map of width × height pixels goes on the sheet. Returns 0, *out
// untouched and *reason (may be null) set, for a scale outside
// [kMinScale, kMaxScale] (kScaleOutOfRange), a title that PrintableText
// refuses (kTitleUnprintable) or wider than the sheet's
// printable width (kTitleTooLong), or a map larger than the space the sheet
// leaves it in either orientation allowed (kMapBeyondSheet).
int PlanSheet(const SheetRequest& request, int32_t width, int32_t height, SheetLayout* out,
              Reason* reason = nullptr);

// The ground the map's pixels cover: its frame (neat line) on the sheet.
struct Ground {
  int32_t x, y;          // the map's north-west corner, metres
  double width, height;  // the metres its pixels cover
};

// A grid point's place on the page, points.
inline double PageX(const SheetLayout& l, const Ground& g, double easting) {
  return l.mapX + (easting - g.x) * l.pointsPerMetre;
}
inline double PageY(const SheetLayout& l, const Ground& g, double northing) {
  return l.mapY + l.mapHeight - (g.y - northing) * l.pointsPerMetre;
}

// Millimetres to points.
constexpr double Points(double mm) { return mm * 72.0 / 25.4; }

// Room around the frame, millimetres: the page margin, the band of grid
// labels on every side, the title above and the notes and scale bar below.
inline constexpr double kMarginMm = 10.0;
inline constexpr double kLabelBandMm = 5.0;
inline constexpr double kTitleBandMm = 10.0;
inline constexpr double kNotesBandMm = 22.0;
inline constexpr double kTitleSize = 12.0;  // points

}  // namespace print
