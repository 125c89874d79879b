#include "print/Sheet.h"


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

bool OrientationByName(std::string_view name, Orientation* out) {
  static constexpr struct {
    const char* name;
    Orientation value;
  } kNames[] = {{"auto", Orientation::kAuto},
                {"portrait", Orientation::kPortrait},
                {"landscape", Orientation::kLandscape}};
  for (const auto& n : kNames) {
    if (platform::EqualsNoCase(name, n.name)) {
      *out = n.value;
      return true;
    }
  }
  return false;
}

int PlanSheet(const SheetRequest& request, int32_t width, int32_t height, SheetLayout* out,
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
  const double metresPerPixel = static_cast<double>(kTileMetres) / kMosaicSize;
  const double mapWidth = width * metresPerPixel * pointsPerMetre;
  const double mapHeight = height * metresPerPixel * pointsPerMetre;
  const double side = Points(kMarginMm + kLabelBandMm);
  const double above = Points(kMarginMm + kTitleBandMm + kLabelBandMm);
  const double below = Points(kMarginMm + kNotesBandMm + kLabelBandMm);

  auto fits = [&](bool landscape) {
    const double pageWidth = landscape ? paper->height : paper->width;
    const double pageHeight = landscape ? paper->width : paper->height;
    return mapWidth <= pageWidth - 2 * side && mapHeight <= pageHeight - above - below;
  };
  bool landscape = false;
  switch (request.orientation) {
    case Orientation::kPortrait:
      landscape = false;
      break;
    case Orientation::kLandscape:
      landscape = true;
      break;
    case Orientation::kAuto:
      // The paper's long side along the map's, unless only the other way fits.
      landscape = width > height;
      if (!fits(landscape)) landscape = !landscape;
      break;
  }
  if (!fits(landscape)) return fail(Reason::kMapBeyondSheet);

  SheetLayout layout;
  layout.landscape = landscape;
  layout.pageWidth = landscape ? paper->height : paper->width;
  layout.pageHeight = landscape ? paper->width : paper->height;
  if (TextWidth(request.title, kTitleSize) > layout.pageWidth - 2 * Points(kMarginMm)) {
    return fail(Reason::kTitleTooLong);
  }
  layout.mapWidth = mapWidth;
  layout.mapHeight = mapHeight;
  layout.mapX = (layout.pageWidth - mapWidth) / 2;
  layout.mapY = layout.pageHeight - above - mapHeight;
  layout.pointsPerMetre = pointsPerMetre;
  *out = layout;
  return 1;
}

}  // namespace print
