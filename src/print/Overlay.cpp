#include "print/Overlay.h"

#include <cmath>
#include <cstdio>

#include "print/Compass.h"
#include "print/PrintFile.h"
#include "print/PdfText.h"
#include "print/TrackDrawing.h"

namespace print {
namespace {

using geo::Datum;
using geo::GridPoint;
using geo::LatLon;

constexpr double kPi = 3.14159265358979323846;

// The frame's corners in the order the georeference lists them: south-west,
// north-west, north-east, south-east, as the unit square's (0,0) (0,1)
// (1,1) (1,0).
struct Corners {
  GridPoint p[4];
};

// Ground's x and y are its north-west corner and height runs southwards: y 2,700,000 with height
// 5,000 puts the south edge at 2,695,000.
Corners FrameCorners(const Ground& g) {
  const double west = g.x, north = g.y, east = g.x + g.width, south = g.y - g.height;
  return {{{west, south}, {west, north}, {east, north}, {east, south}}};
}

Datum OtherDatum(Datum d) { return d == Datum::kTwd97 ? Datum::kTwd67 : Datum::kTwd97; }

// A point of the library's grid on the other datum's grid, and back: the
// four-parameter transformation is a plane map, so lines stay lines.
GridPoint ToOther(Datum library, const GridPoint& p) {
  return library == Datum::kTwd97 ? geo::Twd97ToTwd67(p) : geo::Twd67ToTwd97(p);
}
GridPoint FromOther(Datum library, const GridPoint& p) {
  return library == Datum::kTwd97 ? geo::Twd67ToTwd97(p) : geo::Twd97ToTwd67(p);
}

// "25°10'N", "121°33'E": a whole minute.
std::string Minutes(int64_t minutes, char positive, char negative) {
  // The sign moves into the letter, so the division works on a positive number: 1510 gives
  // 25°10'N, and -90 gives 1°30' with the negative letter.
  const int64_t a = minutes < 0 ? -minutes : minutes;
  char text[32];
  std::snprintf(text, sizeof text, "%lld\xC2\xB0%02lld'%c", static_cast<long long>(a / 60),
                static_cast<long long>(a % 60), minutes < 0 ? negative : positive);
  return text;
}

// The coordinate (latitude when alongY, else longitude) along the frame's
// edge through `fixed`, at `t` metres: it grows with t on every edge.
double Along(const PrintOptions& o, bool alongY, double fixed, double t) {
  // The conversion's result is not examined, so the point must lie where the grid converts;
  // CheckOverlay tests the frame's corners for that.
  const GridPoint p = alongY ? GridPoint{fixed, t} : GridPoint{t, fixed};
  LatLon ll{};
  geo::ToLatLon(p, o.datum, o.zone, &ll);
  return alongY ? ll.latitude : ll.longitude;
}

// Where along the edge the coordinate takes `degrees`: bisection, to well
// under a millimetre on the ground.
double Solve(const PrintOptions& o, bool alongY, double fixed, double from, double to,
             double degrees) {
  // Needs a coordinate that grows from `from` to `to` and a target between their values. Sixty
  // halvings shrink a 10 km edge below what a double can resolve, so no tolerance test is needed.
  for (int i = 0; i < 60; ++i) {
    const double mid = (from + to) / 2;
    (Along(o, alongY, fixed, mid) < degrees ? from : to) = mid;
  }
  return (from + to) / 2;
}

// A label on a white ground, so that it reads over the map.
std::string Boxed(double x, double y, double size, const std::string& text, Align align) {
  // x is the text's left end, middle or right end according to align, and the box is moved to
  // match. It reaches 0.8 points past the text on both sides and a quarter of the size below the
  // baseline. The fill goes back to black before the text is written.
  const double width = TextWidth(text, size);
  const double left = align == Align::kLeft ? x : align == Align::kCentre ? x - width / 2 : x - width;
  return "1 g " + Num(left - 0.8) + " " + Num(y - size * 0.25) + " " + Num(width + 1.6) + " " +
         Num(size * 1.05) + " re f 0 g\n" + Text(x, y, size, text, align);
}

// Ticks 2 mm into the frame, labelled on the west and south edges.
std::string Ticks(const SheetLayout& l, const Ground& g, const PrintOptions& o) {
  constexpr double kSize = 5.5;
  const double tick = Points(2);
  // Labels are gathered apart and added after all the strokes, otherwise a later tick could run
  // across an earlier label's white box.
  std::string lines = "0 G 0.4 w\n", labels;
  for (const FrameTick& t : FrameTicks(g, o)) {
    const double x = PageX(l, g, t.at.x), y = PageY(l, g, t.at.y);
    switch (t.edge) {
      case FrameTick::Edge::kWest:
        lines += Num(x) + " " + Num(y) + " m " + Num(x + tick) + " " + Num(y) + " l S\n";
        // Lowering the baseline by about a third of the size centres the figures on the tick.
        labels += Boxed(x + tick + 1, y - kSize * 0.35, kSize, Minutes(t.minutes, 'N', 'S'),
                        Align::kLeft);
        break;
      case FrameTick::Edge::kEast:
        lines += Num(x) + " " + Num(y) + " m " + Num(x - tick) + " " + Num(y) + " l S\n";
        break;
      case FrameTick::Edge::kSouth:
        lines += Num(x) + " " + Num(y) + " m " + Num(x) + " " + Num(y + tick) + " l S\n";
        labels += Boxed(x, y + tick + 1, kSize, Minutes(t.minutes, 'E', 'W'), Align::kCentre);
        break;
      case FrameTick::Edge::kNorth:
        lines += Num(x) + " " + Num(y) + " m " + Num(x) + " " + Num(y - tick) + " l S\n";
        break;
    }
  }
  return lines + labels;
}

// The other datum's kilometre lines in blue, clipped to the frame, with
// two-digit labels inside the frame along its north and west edges.
std::string OtherGrid(const SheetLayout& l, const Ground& g, const PrintOptions& o) {
  const Corners frame = FrameCorners(g);
  // The frame lies slightly turned on the other grid, so its extent there is taken from all four
  // corners. The huge starting values give way to the first corner.
  double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
  for (const GridPoint& c : frame.p) {
    const GridPoint q = ToOther(o.datum, c);
    lo[0] = std::fmin(lo[0], q.x), hi[0] = std::fmax(hi[0], q.x);
    lo[1] = std::fmin(lo[1], q.y), hi[1] = std::fmax(hi[1], q.y);
  }
  constexpr double kSize = 6;
  std::string lines = "0 0.3 0.85 RG 0.3 w\n", labels;
  // Axis 0 draws lines of constant easting, axis 1 lines of constant northing; 1 - axis is the
  // direction in which a line runs.
  for (const int axis : {0, 1}) {
    // Only whole kilometres inside the extent are taken: 250,300 to 253,900 gives 251, 252 and
    // 253.
    for (int64_t k = static_cast<int64_t>(std::ceil(lo[axis] / 1000));
         k <= static_cast<int64_t>(std::floor(hi[axis] / 1000)); ++k) {
      const double v = static_cast<double>(k) * 1000;
      // Two points of the line, beyond the frame on either side.
      const double a = lo[1 - axis] - 1000, b = hi[1 - axis] + 1000;
      // The ends are set on the other grid and brought back to the library's, which is the one the
      // page is laid out on; that gives the lines their slight tilt.
      const GridPoint p = FromOther(o.datum, axis == 0 ? GridPoint{v, a} : GridPoint{a, v});
      const GridPoint q = FromOther(o.datum, axis == 0 ? GridPoint{v, b} : GridPoint{b, v});
      lines += Num(PageX(l, g, p.x)) + " " + Num(PageY(l, g, p.y)) + " m " +
               Num(PageX(l, g, q.x)) + " " + Num(PageY(l, g, q.y)) + " l S\n";
      char label[8];
      // The label is the kilometre number's last two digits, 2655 giving 55. Adding 100 before the
      // second remainder keeps a negative number in range: -3 gives 97.
      std::snprintf(label, sizeof label, "%02d", static_cast<int>(((k % 100) + 100) % 100));
      // Where the line crosses the north edge (eastings) or the west edge
      // (northings), if it does.
      const double edge = axis == 0 ? g.y : g.x;
      const double pa = axis == 0 ? p.y : p.x, qa = axis == 0 ? q.y : q.x;
      // s is the fraction of the way from p to q at which the line meets the edge: from 2,690,000
      // to 2,700,000 with the edge at 2,699,000 it is 0.9. The ends lie at least 2 km apart along
      // the line, which keeps the divisor well away from zero.
      const double s = (edge - pa) / (qa - pa);
      const double cross = axis == 0 ? p.x + s * (q.x - p.x) : p.y + s * (q.y - p.y);
      const double low = axis == 0 ? g.x : g.y - g.height, high = axis == 0 ? g.x + g.width : g.y;
      // Only the label is skipped, since the line is already written: it may cross the frame
      // without meeting this edge. One exactly through a corner gets no label.
      if (!(cross > low && cross < high)) continue;
      labels += axis == 0 ? Text(PageX(l, g, cross) + 1.5, l.mapY + l.mapHeight - kSize - 1.5,
                                 kSize, label, Align::kLeft)
                          : Text(l.mapX + 1.5, PageY(l, g, cross) + 1.5, kSize, label, Align::kLeft);
    }
  }
  // The clip, colours and line width are set between q and Q, so they do not reach what is drawn
  // next. The clip also trims the kilometre by which the lines overshoot.
  return "q " + Num(l.mapX) + " " + Num(l.mapY) + " " + Num(l.mapWidth) + " " + Num(l.mapHeight) +
         " re W n\n" + lines + "0 0.3 0.85 rg\n" + labels + "Q\n";
}

// The convergence at the frame's centre; false off the grid.
bool CentreConvergence(const Ground& g, const PrintOptions& o, double* degrees) {
  return geo::GridConvergence({g.x + g.width / 2, g.y - g.height / 2}, o.datum, o.zone, degrees)
      .ok();
}

// Grid north upright and true north beside it, under the frame's east end;
// the angle between them is drawn at least 8° wide so that it shows, and
// the notes give its value.
std::string NorthArrow(const SheetLayout& l, const Ground& g, const PrintOptions& o) {
  // Without a convergence the sheet simply has no arrow, and OverlayNotes leaves out its true
  // north words on the same test.
  double gamma = 0;
  if (!CentreConvergence(g, o, &gamma)) return std::string();
  const double x = l.mapX + l.mapWidth - Points(6), foot = l.mapY - Points(12.5);
  const double length = Points(7);
  // A positive convergence puts true north to the left of grid north, in line with "west" in the
  // notes. A value of 0.2° is drawn as 8° to the left, and -10° as 10° to the right.
  const double shown = (gamma >= 0 ? -1 : 1) * std::fmax(std::fabs(gamma), 8.0) * kPi / 180;
  const double tx = x + length * std::sin(shown), ty = foot + length * std::cos(shown);
  std::string s = "0 G 0 g 0.5 w\n";
  s += Num(x) + " " + Num(foot) + " m " + Num(x) + " " + Num(foot + length) + " l S\n";
  // Only the grid north line gets a filled head; true north stays a plain stroke.
  s += Num(x - 1.5) + " " + Num(foot + length - 3) + " m " + Num(x) + " " + Num(foot + length) +
       " l " + Num(x + 1.5) + " " + Num(foot + length - 3) + " l f\n";
  s += Num(x) + " " + Num(foot) + " m " + Num(tx) + " " + Num(ty) + " l S\n";
  s += Text(x + 2, foot + length - 2, 5, "GN", Align::kLeft);
  // The label stands on the outer side of its line, away from "GN".
  s += Text(tx + (shown < 0 ? -1.5 : 1.5), ty - 2, 5, "TN", shown < 0 ? Align::kRight : Align::kLeft);
  return s;
}

// "0°13'": an angle to the nearest minute.
std::string Angle(double degrees) {
  // Rounding to minutes before splitting carries properly: 0.9999° becomes 60 minutes and prints
  // as 1°00', not 0°60'. The sign is dropped, so the caller has to name the direction.
  const long long minutes = std::llround(std::fabs(degrees) * 60);
  char text[32];
  std::snprintf(text, sizeof text, "%lld\xC2\xB0%02lld'", minutes / 60, minutes % 60);
  return text;
}

}  // namespace

// Points are returned on the library's grid with signed whole minutes, edge by edge and rising
// along each edge. An edge that spans no whole minute adds nothing.
std::vector<FrameTick> FrameTicks(const Ground& g, const PrintOptions& o) {
  using Edge = FrameTick::Edge;
  const double west = g.x, north = g.y, east = g.x + g.width, south = g.y - g.height;
  std::vector<FrameTick> ticks;
  for (const Edge edge : {Edge::kWest, Edge::kEast, Edge::kSouth, Edge::kNorth}) {
    const bool alongY = edge == Edge::kWest || edge == Edge::kEast;
    const double fixed = edge == Edge::kWest ? west : edge == Edge::kEast ? east
                       : edge == Edge::kSouth ? south : north;
    const double from = alongY ? south : west, to = alongY ? north : east;
    const double low = Along(o, alongY, fixed, from), high = Along(o, alongY, fixed, to);
    // An edge from 25.01° to 25.06° spans minutes 1500.6 to 1503.6, so 1501, 1502 and 1503 get
    // ticks.
    for (int64_t m = static_cast<int64_t>(std::ceil(low * 60)); m <= std::floor(high * 60); ++m) {
      // Each edge is solved by itself, because meridians and parallels do not run quite along the
      // grid: one minute meets opposite edges at slightly different places.
      const double t = Solve(o, alongY, fixed, from, to, static_cast<double>(m) / 60);
      ticks.push_back({edge, alongY ? GridPoint{fixed, t} : GridPoint{t, fixed}, m});
    }
  }
  return ticks;
}

int CheckOverlay(const Ground& g, const PrintOptions& o, Reason* reason) {
  auto fail = [reason](Reason why) {
    if (reason) *reason = why;
    return 0;
  };
  if (!CheckPrintOptions(o, reason)) return 0;
  if (!o.datumKnown) return 1;
  geo::PublishedGrid published;
  if (!geo::PublishedGridOf(o.datum, o.zone, &published).ok()) return fail(Reason::kSheetOffGrid);
  for (const GridPoint& c : FrameCorners(g).p) {
    LatLon ll;
    if (!geo::ToLatLon(c, o.datum, o.zone, &ll).ok()) return fail(Reason::kSheetOffGrid);
  }
  return 1;
}

void DrawOverlay(const SheetLayout& l, const Ground& g, const PrintOptions& o,
                 std::string* content) {
  if (o.grid == GridLines::kWithOther) *content += OtherGrid(l, g, o);
  DrawTrack(l, g, o.track, content);
  if (o.datumKnown) *content += Ticks(l, g, o);
  // With magnetic north known the declination diagram shows north instead.
  if (o.datumKnown && !CompassOfSheet(g, o, nullptr)) *content += NorthArrow(l, g, o);
}

std::vector<std::string> OverlayNotes(const Ground& g, const PrintOptions& o) {
  std::vector<std::string> lines;
  const bool grid = o.grid != GridLines::kNone;
  geo::PublishedGrid published{}, other{};
  if (!o.datumKnown || !geo::PublishedGridOf(o.datum, o.zone, &published).ok()) {
    lines.push_back(grid ? "Grid: the tile library's, in metres; no datum given, a plain print"
                         : "No grid drawn; no datum given, a plain print");
  } else {
    std::string line = "Grid: " + std::string(published.words) + " (EPSG:" +
                       std::to_string(published.epsg) + "), georeferenced";
    // The georeference is TWD97's (GeoreferenceEntries): said when the grid
    // drawn is another.
    geo::PublishedGrid stated{};
    if (o.datum != Datum::kTwd97 && geo::PublishedGridOf(Datum::kTwd97, o.zone, &stated).ok()) {
      line += " in " + std::string(stated.words) + " (EPSG:" + std::to_string(stated.epsg) + ")";
    }
    if (!grid) line += ", no kilometre lines drawn";
    if (o.grid == GridLines::kWithOther &&
        geo::PublishedGridOf(OtherDatum(o.datum), o.zone, &other).ok()) {
      line += "; " + std::string(other.words) + " in blue";
    }
    lines.push_back(line);
    line = "Ticks every minute of GPS (WGS84) latitude and longitude";
    double gamma = 0;
    if (CentreConvergence(g, o, &gamma)) {
      line += "; true north " + Angle(gamma) + (gamma >= 0 ? " west" : " east") +
              " of grid north at the centre";
    }
    lines.push_back(line);
  }
  if (!o.track.empty()) {
    std::string line = "Track" + (o.trackName.empty() ? std::string() : " " + o.trackName) + " in red";
    if (TrackLeaves(o.track, g)) line += "; it runs beyond the sheet and is cut at the frame";
    lines.push_back(line);
  }
  return lines;
}

std::string GeoreferenceEntries(const SheetLayout& l, const Ground& g, const PrintOptions& o) {
  // Stated in TWD97 whatever the grid drawn: its latitude and longitude are
  // a GPS's (WGS84 within a metre), and a reader converts its grid to WGS84
  // with no datum shift, which for TWD67 PROJ would not know to apply. A
  // TWD67 frame's corners reach it through the four-parameter
  // transformation (geo::ToLatLon).
  geo::PublishedGrid published;
  if (!o.datumKnown || !geo::PublishedGridOf(Datum::kTwd97, o.zone, &published).ok()) {
    return std::string();
  }
  std::string gpts;
  for (const GridPoint& c : FrameCorners(g).p) {
    LatLon ll{};
    geo::ToLatLon(c, o.datum, o.zone, &ll);
    char pair[64];
    // 1e-10 degree is about 10 micrometres.
    std::snprintf(pair, sizeof pair, "%s%.10f %.10f", gpts.empty() ? "" : " ", ll.latitude,
                  ll.longitude);
    gpts += pair;
  }
  // A key and its value a line, so that a reader that goes by lines finds
  // each whole.
  return "\n/VP [<<\n/Type /Viewport\n/Name (Map)\n/BBox [" + Num(l.mapX) + " " + Num(l.mapY) +
         " " + Num(l.mapX + l.mapWidth) + " " + Num(l.mapY + l.mapHeight) +
         "]\n/Measure <<\n/Type /Measure\n/Subtype /GEO\n/Bounds [0 0 0 1 1 1 1 0]\n/GPTS [" +
         gpts + "]\n/LPTS [0 0 0 1 1 1 1 0]\n/PDU [/M /SQM /DEG]\n/GCS <<\n/Type /PROJCS\n/EPSG " +
         std::to_string(published.epsg) + "\n/WKT " + Literal(published.wkt) + "\n>>\n>>\n>>]\n";
}

}  // namespace print
