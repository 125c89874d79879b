#include "print/Sheet.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "compose/Compose.h"
#include "print/PdfText.h"
#include "platform/Text.h"

namespace print {
namespace {

struct PaperSize {
  const char* name;
  Paper paper;
  double width, height;  // points, portrait; A sizes rounded as PDF producers write them
};

constexpr PaperSize kPapers[] = {
    {"a4", Paper::kA4, 595, 842},
    {"a3", Paper::kA3, 842, 1191},
    {"letter", Paper::kLetter, 612, 792},
};

}  // namespace

bool PaperByName(std::string_view name, Paper* paper) {
  for (const PaperSize& p : kPapers) {
    if (platform::EqualsNoCase(name, p.name)) {
      *paper = p.paper;
      return true;
    }
  }
  return false;
}

namespace {

constexpr struct {
  const char* name;
  Orientation value;
} kOrientations[] = {{"auto", Orientation::kAuto},
                     {"portrait", Orientation::kPortrait},
                     {"landscape", Orientation::kLandscape}};

}  // namespace

bool OrientationByName(std::string_view name, Orientation* out) {
  for (const auto& n : kOrientations) {
    if (platform::EqualsNoCase(name, n.name)) {
      *out = n.value;
      return true;
    }
  }
  return false;
}

const char* PaperName(Paper paper) {
  for (const PaperSize& p : kPapers) {
    if (p.paper == paper) return p.name;
  }
  return kPapers[0].name;
}

const char* OrientationName(Orientation orientation) {
  for (const auto& n : kOrientations) {
    if (n.value == orientation) return n.name;
  }
  return kOrientations[0].name;
}

namespace {

// How a map is cut across one side of the paper: the whole sheet's pixels,
// the step from one sheet to the next, and how many sheets.
struct Cut {
  int32_t sheet, step, count;
};

// One pixel's side on paper: 3251/1024 m on the ground, at the scale.
double PixelPoints(double pointsPerMetre) {
  return kMetresPerPixel * pointsPerMetre;
}

// Whole pixels of pixelPoints each that fit in room points.
int32_t PixelsIn(double room, double pixelPoints) {
  auto n = static_cast<int64_t>(room / pixelPoints);
  while (n > 0 && static_cast<double>(n) * pixelPoints > room) --n;
  while (static_cast<double>(n + 1) * pixelPoints <= room) ++n;
  return static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX));
}

// evenStep: the step is made even, a pixel narrower sheet if need be, so
// that every sheet's rows start on a byte of the map's.
Cut CutSide(int32_t map, int32_t room, int32_t overlap, bool evenStep) {
  if (map <= room) return {map, map, 1};
  int32_t step = room - overlap;
  if (evenStep && step % 2 != 0) --step;
  const int64_t count = 1 + (int64_t{map} - (step + overlap) + step - 1) / step;
  return {step + overlap, step, static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX))};
}

}  // namespace

PixelRect SheetPlan::Pixels(int32_t index) const {
  const int32_t column = index % columns, row = index / columns;
  PixelRect r;
  r.x = column * stepX;
  r.y = row * stepY;
  r.width = std::min(sheetWidth, mapWidth - r.x);
  r.height = std::min(sheetHeight, mapHeight - r.y);
  return r;
}

SheetLayout SheetPlan::Layout(int32_t index) const {
  const PixelRect r = Pixels(index);
  SheetLayout l = layout;
  const double pixelPoints = PixelPoints(layout.pointsPerMetre);
  l.mapWidth = r.width * pixelPoints;
  l.mapHeight = r.height * pixelPoints;
  l.mapY = layout.mapY + layout.mapHeight - l.mapHeight;
  return l;
}

int PlanSheets(const SheetRequest& request, int32_t width, int32_t height, SheetPlan* out,
               Reason* reason) {
  auto fail = [reason](Reason why) {
    if (reason) *reason = why;
    return 0;
  };
  if (request.scale < kMinScale || request.scale > kMaxScale) return fail(Reason::kScaleOutOfRange);
  if (!PrintableText(request.title)) return fail(Reason::kTitleUnprintable);
  const PaperSize* paper = &kPapers[0];
  for (const PaperSize& p : kPapers) {
    if (p.paper == request.paper) paper = &p;
  }

  // One pixel is 3251/1024 m on the ground, so exactly that ÷ scale on paper.
  const double pointsPerMetre = 72000.0 / (25.4 * request.scale);
  const double pixelPoints = PixelPoints(pointsPerMetre);
  const auto overlap = static_cast<int32_t>(
      std::lround(kOverlapMm / 1000.0 * request.scale / kMetresPerPixel));
  const double side = Points(kMarginMm + kLabelBandMm);
  const double above = Points(kMarginMm + kTitleBandMm + kLabelBandMm);
  const double below = Points(kMarginMm + kNotesBandMm + kLabelBandMm);

  struct Split {
    Cut across, down;
    int64_t Count() const { return int64_t{across.count} * down.count; }
  };
  auto split = [&](bool landscape) {
    const double pageWidth = landscape ? paper->height : paper->width;
    const double pageHeight = landscape ? paper->width : paper->height;
    return Split{CutSide(width, PixelsIn(pageWidth - 2 * side, pixelPoints), overlap, true),
                 CutSide(height, PixelsIn(pageHeight - above - below, pixelPoints), overlap,
                         false)};
  };
  bool landscape = false;
  switch (request.orientation) {
    case Orientation::kPortrait:
      landscape = false;
      break;
    case Orientation::kLandscape:
      landscape = true;
      break;
    case Orientation::kAuto: {
      // Fewer sheets; as many either way, the paper's long side along the map's.
      const int64_t portrait = split(false).Count(), wide = split(true).Count();
      landscape = portrait == wide ? width > height : wide < portrait;
      break;
    }
  }
  const Split cut = split(landscape);
  if (cut.Count() > kMaxSheets) return fail(Reason::kTooManySheets);

  SheetPlan plan;
  SheetLayout& layout = plan.layout;
  layout.landscape = landscape;
  layout.pageWidth = landscape ? paper->height : paper->width;
  layout.pageHeight = landscape ? paper->width : paper->height;
  if (TextWidth(request.title, kTitleSize) > layout.pageWidth - 2 * Points(kMarginMm)) {
    return fail(Reason::kTitleTooLong);
  }
  layout.mapWidth = cut.across.sheet * pixelPoints;
  layout.mapHeight = cut.down.sheet * pixelPoints;
  layout.mapX = (layout.pageWidth - layout.mapWidth) / 2;
  layout.mapY = layout.pageHeight - above - layout.mapHeight;
  layout.pointsPerMetre = pointsPerMetre;
  plan.mapWidth = width;
  plan.mapHeight = height;
  plan.sheetWidth = cut.across.sheet;
  plan.sheetHeight = cut.down.sheet;
  plan.stepX = cut.across.step;
  plan.stepY = cut.down.step;
  plan.overlap = overlap;
  plan.columns = cut.across.count;
  plan.rows = cut.down.count;
  *out = plan;
  return 1;
}

}  // namespace print
