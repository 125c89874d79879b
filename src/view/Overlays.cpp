/*
 * Converts ground positions to screen pixels through the Viewport and paints them in a fixed
 * order, grid first and the map rectangle last, so that later overlays cover earlier ones. Texts
 * are only appended to the label list, when there is one. SheetOutlines and TrackBox draw nothing:
 * they work out ground boxes, the first giving the sheets that DrawOverlays later outlines.
 */
#include "view/Overlays.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "compose/Compose.h"
#include "view/Draw.h"

namespace view {
namespace {

// The grid's spacing: the smallest of 1, 2, 5, 10, 20, 50 … km whose lines
// lie 80 pixels apart or more.
double GridStep(double metresPerPixel) {
  double step = 1000;
  // The factors 2, 2.5, 2 repeat, giving 1, 2, 5, 10 km and so on. At 100 m a pixel, 5 km is 50
  // pixels and too close, so the step becomes 10 km. The 1e7 limit ends the loop at any scale.
  for (int i = 0; step / metresPerPixel < 80 && step < 1e7; ++i) step *= (i % 3 == 1) ? 2.5 : 2;
  return step;
}

void DrawGrid(const Viewport& v, PixelBuffer* b, std::vector<Label>* labels) {
  const double step = GridStep(v.metresPerPixel);
  const GroundBox g = v.Ground();
  // Starts at the first multiple of the step inside the view, so lines stay on round coordinates
  // as the view pans: a west edge of 651300 with a 2 km step starts at 652000.
  for (double x = std::ceil(g.west / step) * step; x <= g.east; x += step) {
    const double sx = v.ToScreen({x, 0}).x;
    DrawLine(b, sx, 0, sx, v.height - 1, kGridColour);
    if (labels) labels->push_back({Label::Kind::kGridValue, {sx + 2, 12}, std::to_string(int64_t(x / 1000))});
  }
  for (double y = std::ceil(g.south / step) * step; y <= g.north; y += step) {
    const double sy = v.ToScreen({0, y}).y;
    DrawLine(b, 0, sy, v.width - 1, sy, kGridColour);
    if (labels) labels->push_back({Label::Kind::kGridValue, {2, sy - 2}, std::to_string(int64_t(y / 1000))});
  }
}

}  // namespace

void DrawOverlays(const Viewport& v, const Overlays& o, PixelBuffer* b, std::vector<Label>* labels) {
  if (o.kmGrid) DrawGrid(v, b, labels);
  for (const SheetOutline& s : o.sheets) {
    const ScreenPoint nw = v.ToScreen({s.box.west, s.box.north});
    const ScreenPoint se = v.ToScreen({s.box.east, s.box.south});
    DrawBox(b, nw.x, nw.y, se.x, se.y, kSheetColour, 2);
    if (labels)
      labels->push_back({Label::Kind::kSheetNumber, {0.5 * (nw.x + se.x), 0.5 * (nw.y + se.y)},
                         std::to_string(s.number)});
  }
  for (const std::vector<GroundPoint>& line : o.lines) {
    for (size_t i = 1; i < line.size(); ++i) {
      const ScreenPoint a = v.ToScreen(line[i - 1]), c = v.ToScreen(line[i]);
      DrawLine(b, a.x, a.y, c.x, c.y, kTrackColour, 2);
    }
    // A line of one point has no segment for the loop above to draw, so it is shown as a 3 × 3
    // square.
    if (line.size() == 1) {
      const ScreenPoint a = v.ToScreen(line[0]);
      FillBox(b, int64_t(a.x) - 1, int64_t(a.y) - 1, int64_t(a.x) + 2, int64_t(a.y) + 2, kTrackColour);
    }
  }
  for (const Waypoint& w : o.waypoints) {
    const ScreenPoint a = v.ToScreen(w.at);
    DrawBox(b, a.x - 4, a.y - 4, a.x + 4, a.y + 4, kTrackColour, 2);
    if (labels && !w.name.empty()) labels->push_back({Label::Kind::kWaypoint, {a.x + 8, a.y + 4}, w.name});
  }
  if (o.hasRect && o.rect.HasArea()) {
    const GroundBox r = BoxOf(o.rect);
    const ScreenPoint nw = v.ToScreen({r.west, r.north}), se = v.ToScreen({r.east, r.south});
    DrawBox(b, nw.x, nw.y, se.x, se.y, kRectColour, 2);
    const double mx = 0.5 * (nw.x + se.x), my = 0.5 * (nw.y + se.y);
    // Three positions each way give nine places; leaving out the centre makes the eight handles.
    // The comparison with mx and my can be exact because the arrays hold those very values.
    const double hx[3] = {nw.x, mx, se.x}, hy[3] = {nw.y, my, se.y};
    for (double x : hx)
      for (double y : hy) {
        if (x == mx && y == my) continue;
        // The white fill and the outline cover the same 2 × r0 + 1 pixels each way, so the fill
        // has to come first or it would hide the outline.
        const int64_t r0 = static_cast<int64_t>(kHandleReach) - 1;
        FillBox(b, int64_t(std::floor(x)) - r0, int64_t(std::floor(y)) - r0, int64_t(std::floor(x)) + r0 + 1,
                int64_t(std::floor(y)) + r0 + 1, Rgb(255, 255, 255));
        DrawBox(b, std::floor(x) - r0, std::floor(y) - r0, std::floor(x) + r0, std::floor(y) + r0, kRectColour);
      }
  }
}

int SheetOutlines(const MapRect& rect, const print::SheetRequest& request,
                  std::vector<SheetOutline>* out, Reason* reason) {
  auto fail = [&](Reason r) {
    if (reason) *reason = r;
    return 0;
  };
  // The checks run from the rectangle to its canvas to the print plan, so the reason reported is
  // the first that applies, and the divisions by cw and ch below never meet a zero.
  if (!rect.HasArea()) return fail(Reason::kMapNoArea);
  int32_t cw = 0, ch = 0;
  if (!MapCanvasSize(rect.w, rect.h, &cw, &ch)) return fail(Reason::kMapTooLarge);
  if (cw < 1 || ch < 1) return fail(Reason::kMapNoPixel);
  print::SheetPlan plan;
  Reason why = Reason::kNone;
  if (!print::PlanSheets(request, cw, ch, &plan, &why)) return fail(why);
  // A map pixel covers w / cw metres across and h / ch down.
  const double mx = double(rect.w) / cw, my = double(rect.h) / ch;
  std::vector<SheetOutline> sheets;
  for (int32_t i = 0; i < plan.Count(); ++i) {
    const print::PixelRect p = plan.Pixels(i);
    // Plan pixels count down from the rectangle's north-west corner while northings grow upwards,
    // hence the subtraction.
    const double west = rect.x + p.x * mx, north = rect.y - p.y * my;
    sheets.push_back({{west, north - p.height * my, west + p.width * mx, north}, i + 1});
  }
  *out = std::move(sheets);
  return 1;
}

int TrackBox(const Overlays& overlays, GroundBox* box) {
  // An inside-out box: the first point taken replaces all four sides, with no special case for it.
  GroundBox b{INFINITY, INFINITY, -INFINITY, -INFINITY};
  const auto take = [&b](const GroundPoint& p) {
    b = {std::min(b.west, p.x), std::min(b.south, p.y), std::max(b.east, p.x),
         std::max(b.north, p.y)};
  };
  for (const auto& line : overlays.lines) {
    for (const GroundPoint& p : line) take(p);
  }
  for (const Waypoint& w : overlays.waypoints) take(w.at);
  // With no point taken, west still holds its starting infinity.
  if (!std::isfinite(b.west)) return 0;
  *box = b;
  return 1;
}

}  // namespace view
