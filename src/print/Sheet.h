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
// The names those take, in lower case, as the settings store them.
const char* PaperName(Paper paper);
const char* OrientationName(Orientation orientation);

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

// Adjacent sheets share this much of the ground, on paper.
inline constexpr double kOverlapMm = 10.0;
// The most sheets one print is split into: beyond, the scale is surely not
// what was meant, and the index could not show their numbers.
inline constexpr int32_t kMaxSheets = 999;

// Part of the map, in its pixels from the north-west corner, x east and y
// south.
struct PixelRect {
  int32_t x, y, width, height;
};

// A map split into sheets of one paper and orientation. Sheets are
// numbered in reading order from the north-west: across, then down. They
// lie step pixels apart, so that neighbours share overlap pixels; each is
// a whole sheet's size but the last of a row or column, which keeps what
// is left of the map and may be narrower or lower.
struct SheetPlan {
  // A whole sheet's page and frame. A map that fits one sheet has its own
  // size and the frame is centred across the page; otherwise every sheet's
  // frame hangs from the same corner as a whole one's.
  SheetLayout layout;
  int32_t mapWidth, mapHeight;      // pixels
  int32_t sheetWidth, sheetHeight;  // pixels of a whole sheet
  int32_t stepX, stepY;             // even stepX: every sheet starts on a byte
  int32_t overlap;                  // kOverlapMm at the scale, whole pixels
  int32_t columns, rows;

  int32_t Count() const { return columns * rows; }
  // Sheet `index` (0 the north-west), in the map's pixels.
  PixelRect Pixels(int32_t index) const;
  // Sheet `index`'s page: the whole sheet's, its frame the sheet's own size.
  SheetLayout Layout(int32_t index) const;
};

// Splits a map of width × height pixels into sheets. Returns 0, *out
// untouched and *reason (may be null) set, for a scale outside
// [kMinScale, kMaxScale] (kScaleOutOfRange), a title that PrintableText
// refuses (kTitleUnprintable) or wider than the sheet's printable width
// (kTitleTooLong), or more than kMaxSheets sheets in the
// orientation asked for (with auto, both: kTooManySheets). Auto takes the
// orientation that needs fewer sheets; when both need as many, the
// paper's long side lies along the map's.
int PlanSheets(const SheetRequest& request, int32_t width, int32_t height, SheetPlan* out,
               Reason* reason = nullptr);

// The ground the map's pixels cover: its frame (neat line) on the sheet.
struct Ground {
  double x, y;           // the north-west corner of what is drawn, metres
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
