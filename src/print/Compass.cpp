#include "print/Compass.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "print/PdfText.h"

namespace print {
namespace {

constexpr double kPi = 3.14159265358979323846;
// The magnetic lines' own colour and width: violet, thinner than the grid.
constexpr const char* kMagneticStroke = "0.55 0.1 0.75 RG 0.3 w\n";
constexpr const char* kMagneticFill = "0.55 0.1 0.75 rg\n";
constexpr double kSmallText = 5.0;           // points
constexpr double kLeading = Points(2.3);     // between lines of small text
constexpr double kArrowLength = Points(12);  // the diagram's lines
// Angles below this are drawn wider, so that the three norths stand apart.
constexpr double kToScaleFrom = 20.0;  // degrees

double FloorDiv(double a, double b) { return std::floor(a / b); }

// "5.3° W", "0.24° E", "0.0°": the angle's size and the side it lies on.
std::string Side(double degrees, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f\xC2\xB0", decimals, std::fabs(degrees));
  std::string out = text;
  char zero[32];
  std::snprintf(zero, sizeof zero, "%.*f\xC2\xB0", decimals, 0.0);
  if (out != zero) out += degrees < 0 ? " W" : " E";
  return out;
}

// The angle as the diagram draws it: to scale when the largest is at
// least kToScaleFrom, else spread so that 0.2° still shows beside 5°,
// keeping each on its side and in its order.
double Shown(double degrees, bool toScale) {
  if (toScale || degrees == 0.0) return degrees;
  return std::copysign(10.0 + 2.0 * std::fabs(degrees), degrees);
}

std::string Line(double x0, double y0, double x1, double y1) {
  return Num(x0) + " " + Num(y0) + " m " + Num(x1) + " " + Num(y1) + " l S\n";
}

struct Block {
  std::vector<std::string> lines;
  double width;  // the widest line at kSmallText
};

Block BlockOf(std::vector<std::string> lines) {
  double width = 0;
  for (const std::string& line : lines) width = std::max(width, TextWidth(line, kSmallText));
  return {std::move(lines), width};
}

// The block's lines, aligned at x, from the baseline y downward.
std::string Lines(const Block& b, double x, double y, Align align = Align::kRight) {
  std::string s = "0 g\n";
  for (const std::string& line : b.lines) {
    s += Text(x, y, kSmallText, line, align);
    y -= kLeading;
  }
  return s;
}

// The three norths from one foot: grid north upright with an arrowhead,
// true north plain, magnetic north in the lines' colour with a half head.
std::string Diagram(double x, double foot, const SheetCompass& c, bool toScale) {
  const double tn = Shown(-c.centre.convergence, toScale), mn = Shown(c.centre.angle, toScale);
  auto tip = [&](double degrees) {
    const double a = degrees * kPi / 180;
    return std::make_pair(x + kArrowLength * std::sin(a), foot + kArrowLength * std::cos(a));
  };
  const auto [tx, ty] = tip(tn);
  const auto [mx, my] = tip(mn);
  const double top = foot + kArrowLength;
  std::string s = "0 G 0 g 0.5 w\n" + Line(x, foot, x, top);
  s += Num(x - 1.5) + " " + Num(top - 3) + " m " + Num(x) + " " + Num(top) + " l " +
       Num(x + 1.5) + " " + Num(top - 3) + " l f\n";
  s += Text(x + 2, top - 2, kSmallText, "GN", Align::kLeft);
  s += "0.4 w\n" + Line(x, foot, tx, ty);
  s += Text(tx, ty + 1.5, kSmallText, "TN", Align::kCentre);
  // The half head on the line's outer side.
  const double a = mn * kPi / 180, back = 3.0, side = 1.6;
  const double bx = mx - back * std::sin(a), by = my - back * std::cos(a);
  const double ox = (mn < 0 ? -1 : 1) * side * std::cos(a), oy = -(mn < 0 ? -1 : 1) * side * std::sin(a);
  s += std::string(kMagneticStroke) + kMagneticFill + "0.5 w\n" + Line(x, foot, mx, my);
  s += Num(mx) + " " + Num(my) + " m " + Num(bx + ox) + " " + Num(by + oy) + " l " + Num(bx) + " " +
       Num(by) + " l f\n";
  s += Text(mx + (mn < 0 ? -1.5 : 1.5), my - 2, kSmallText, "MN", mn < 0 ? Align::kRight : Align::kLeft);
  return s;
}

std::string WhyNone(geo::GeoReason why, const PrintOptions& o) {
  switch (why) {
    case geo::GeoReason::kNone:
      return "No declination diagram: no datum given, so grid north is not known";
    case geo::GeoReason::kModelPeriod:
      return "No magnetic north: " + o.date + " is outside " + geo::kMagneticModelName +
             "'s years, " + geo::MagneticFirstDay() + " to " + geo::MagneticLastDay();
    case geo::GeoReason::kDateUnreadable:
    case geo::GeoReason::kDateInvalid:
      return "No magnetic north: the sheet has no date to reckon it for";
    default:
      return "No magnetic north: the sheet's centre is off the grid";
  }
}

}  // namespace

bool CompassOfSheet(const Ground& g, const PrintOptions& o, SheetCompass* out,
                    geo::GeoReason* why) {
  auto fail = [why](geo::GeoReason reason) {
    if (why) *why = reason;
    return false;
  };
  if (!o.datumKnown) return fail(geo::GeoReason::kNone);
  SheetCompass c;
  geo::GeoStatus status = geo::DecimalYearOfText(o.date, &c.year);
  if (!status.ok()) return fail(geo::GeoReason::kDateUnreadable);
  status = geo::GridMagneticAt({g.x + g.width / 2, g.y - g.height / 2}, o.datum, o.zone, 0.0,
                               c.year, &c.centre);
  if (!status.ok()) return fail(status.reason);
  if (out) *out = c;
  return true;
}

void DrawMagneticLines(const SheetLayout& l, const Ground& g, const PrintOptions& o,
                       std::string* content) {
  SheetCompass c;
  if (!o.magneticLines || !CompassOfSheet(g, o, &c)) return;
  // Lines along u = (sin θ, cos θ), θ the grid-magnetic angle, through the
  // points whose distance n·p from the grid's origin along the normal
  // n = (cos θ, −sin θ) is a whole kilometre: every sheet's lines keep to
  // one set on the ground.
  const double a = c.centre.angle * kPi / 180;
  const double ux = std::sin(a), uy = std::cos(a), nx = uy, ny = -ux;
  const double cx[] = {g.x, g.x + g.width}, cy[] = {g.y - g.height, g.y};
  double dLow = 1e300, dHigh = -1e300, tLow = 1e300, tHigh = -1e300;
  for (const double x : cx) {
    for (const double y : cy) {
      dLow = std::min(dLow, x * nx + y * ny), dHigh = std::max(dHigh, x * nx + y * ny);
      tLow = std::min(tLow, x * ux + y * uy), tHigh = std::max(tHigh, x * ux + y * uy);
    }
  }
  std::string s = "q " + Num(l.mapX) + " " + Num(l.mapY) + " " + Num(l.mapWidth) + " " +
                  Num(l.mapHeight) + " re W n\n" + kMagneticStroke;
  for (double k = std::ceil(dLow / 1000); k * 1000 <= dHigh; ++k) {
    const double d = k * 1000;
    // The line's two ends, a kilometre beyond the frame's corners.
    const double x0 = d * nx + (tLow - 1000) * ux, y0 = d * ny + (tLow - 1000) * uy;
    const double x1 = d * nx + (tHigh + 1000) * ux, y1 = d * ny + (tHigh + 1000) * uy;
    s += Line(PageX(l, g, x0), PageY(l, g, y0), PageX(l, g, x1), PageY(l, g, y1));
  }
  *content += s + "Q\n";
}

void DrawCompass(const SheetLayout& l, const Ground& g, const PrintOptions& o,
                 const NotesExtent& notes, std::string* content) {
  const double frameEast = l.mapX + l.mapWidth, pageEast = l.pageWidth - Points(kMarginMm);
  const double top = l.mapY - Points(kLabelBandMm + 2);
  const double gap = Points(3);
  SheetCompass c;
  geo::GeoReason why = geo::GeoReason::kNone;
  if (!CompassOfSheet(g, o, &c, &why)) {
    // Beside the north arrow when there is one (Overlay.cpp draws it
    // 6 mm in from the frame's east end).
    const double right = o.datumKnown ? frameEast - Points(10) : frameEast;
    *content += Lines(BlockOf({WhyNone(why, o)}), right, top);
    return;
  }
  const geo::GridMagnetic& m = c.centre;
  const bool toScale =
      std::max(std::fabs(m.angle), std::fabs(m.convergence)) >= kToScaleFrom;
  char mils[32], change[64];
  std::snprintf(mils, sizeof mils, "%.0f", std::fabs(geo::DegreesToMils(m.angle)));
  std::snprintf(change, sizeof change, "%.2f\xC2\xB0 %s a year", std::fabs(m.field.declinationPerYear),
                m.field.declinationPerYear < 0 ? "W" : "E");
  std::vector<std::string> lines = {
      "Grid-magnetic angle " + Side(m.angle, 1) + ", " + mils + " mils, at the centre",
      "Declination " + Side(m.field.declination, 2) + ", " + geo::kMagneticModelName + ", " + o.date,
      std::string("Changes by about ") + change + (toScale ? "" : "; diagram not to scale")};
  if (m.field.zone != geo::CompassZone::kNormal) {
    char text[96];
    std::snprintf(text, sizeof text, "Compass %s here: horizontal field %.0f nT",
                  m.field.zone == geo::CompassZone::kBlackout ? "unreliable" : "less reliable",
                  m.field.h);
    lines.push_back(text);
  }
  const Block block = BlockOf(std::move(lines));
  // The diagram's foot 7 mm in from the block's east end; its text left of
  // it. East of the notes under the frame's east end, else at the page's,
  // else under the notes.
  const double diagram = Points(16);
  const double width = block.width + diagram;
  double right = frameEast, textTop = top;
  if (right - width < notes.right + gap) right = pageEast;
  if (right - width < notes.right + gap) textTop = notes.bottom - Points(4);
  const double x = right - diagram / 2;
  *content += Lines(block, x - diagram / 2, textTop);
  *content += Diagram(x, textTop - Points(12), c, toScale);
}

GridReference GridReferenceOf(const Ground& g) {
  GridReference r;
  r.east100 = static_cast<int64_t>(FloorDiv(g.x + g.width / 2, 100));
  r.north100 = static_cast<int64_t>(FloorDiv(g.y - g.height / 2, 100));
  // Kilometres and tenths, and the hundreds of metres modulo 1000.
  auto whole = [](int64_t hundreds) {
    return static_cast<long long>(FloorDiv(static_cast<double>(hundreds), 10));
  };
  auto tenths = [&](int64_t hundreds) { return static_cast<long long>(hundreds - whole(hundreds) * 10); };
  auto three = [](int64_t hundreds) { return static_cast<int>(((hundreds % 1000) + 1000) % 1000); };
  char text[96];
  std::snprintf(text, sizeof text, "(%lld.%lld, %lld.%lld)", whole(r.east100), tenths(r.east100),
                whole(r.north100), tenths(r.north100));
  r.point = text;
  std::snprintf(text, sizeof text, "%03d %03d", three(r.east100), three(r.north100));
  r.figures = text;
  return r;
}

void DrawGridReferenceBox(const SheetLayout& l, const Ground& g, const PrintOptions& o,
                          std::string* content) {
  if (o.grid == GridLines::kNone) return;
  const GridReference r = GridReferenceOf(g);
  // The two-digit labels of the lines west and south of the point, and the
  // tenths from them, as the figures hold them.
  const std::string east = r.figures.substr(0, 3), north = r.figures.substr(4, 3);
  const std::string westLine = east.substr(0, 2), eastTenths = east.substr(2);
  const std::string southLine = north.substr(0, 2), northTenths = north.substr(2);
  const Block block = BlockOf({
      "Grid reference, six figures: " + r.point + " \xE2\x86\x92 " + r.figures,
      "the line west of the point " + westLine + ", tenths east " + eastTenths +
          "; the line south " + southLine + ", tenths north " + northTenths,
      // 六位座標：西側格線 04、向東十分之 5；南側格線 86、向北十分之 1
      "\xE5\x85\xAD\xE4\xBD\x8D\xE5\xBA\xA7\xE6\xA8\x99\xEF\xBC\x9A\xE8\xA5\xBF\xE5\x81\xB4\xE6"
      "\xA0\xBC\xE7\xB7\x9A " + westLine + "\xE3\x80\x81\xE5\x90\x91\xE6\x9D\xB1\xE5\x8D\x81\xE5"
      "\x88\x86\xE4\xB9\x8B " + eastTenths + "\xEF\xBC\x9B\xE5\x8D\x97\xE5\x81\xB4\xE6\xA0\xBC"
      "\xE7\xB7\x9A " + southLine + "\xE3\x80\x81\xE5\x90\x91\xE5\x8C\x97\xE5\x8D\x81\xE5\x88"
      "\x86\xE4\xB9\x8B " + northTenths});
  const double pad = Points(1);
  const double right = l.pageWidth - Points(kMarginMm);
  const double left = right - block.width - 2 * pad;
  const double titleEast = o.sheet.title.empty()
                               ? l.pageWidth / 2
                               : l.pageWidth / 2 + TextWidth(o.sheet.title, kTitleSize) / 2;
  if (left < titleEast + Points(3)) return;
  const double boxTop = l.pageHeight - Points(kMarginMm);
  const double height = block.lines.size() * kLeading + pad;
  *content += "0 G 0.3 w " + Num(left) + " " + Num(boxTop - height) + " " +
              Num(block.width + 2 * pad) + " " + Num(height) + " re S\n";
  *content += Lines(block, left + pad, boxTop - pad - kSmallText * 0.8, Align::kLeft);
}

}  // namespace print
