/*
 * Finds which part of a map rectangle a screen point touches and computes the rectangle that a
 * drag makes of it. BeginDrag stores the grip, the starting rectangle and the pressed ground
 * point, and DragTo works from that stored start on every call, so rounding does not build up from
 * one mouse move to the next. Ground y grows northward while screen y grows downward, so a
 * rectangle's y is its north edge and its south edge is y less the height.
 */
#include "view/RectEdit.h"

#include <algorithm>
#include <cmath>

namespace view {
namespace {

// Ground metres to whole metres within the bound.
int64_t WholeMetres(double m) {
  // NaN would pass through the clamp and has no defined rounding, so whatever is not finite
  // becomes 0.
  if (!std::isfinite(m)) return 0;
  return static_cast<int64_t>(std::llround(std::clamp(m, -double(kMaxGroundMetres),
                                                      double(kMaxGroundMetres))));
}

// The rectangle with edges west < east, south < north (whole metres), at
// least 1 m either way.
MapRect FromEdges(int64_t west, int64_t south, int64_t east, int64_t north) {
  if (west > east) std::swap(west, east);
  if (south > north) std::swap(south, north);
  // A rectangle without extent grows east and south, keeping its north-west corner: a click at
  // (500, 700) gives x 500, y 700, 1 by 1 metre.
  if (east - west < 1) east = west + 1;
  if (north - south < 1) south = north - 1;
  return {static_cast<int32_t>(west), static_cast<int32_t>(north),
          static_cast<int32_t>(east - west), static_cast<int32_t>(north - south)};
}

}  // namespace

Grip HitTest(const Viewport& v, const MapRect& rect, ScreenPoint at) {
  if (!rect.HasArea()) return Grip::kOutside;
  const ScreenPoint nw = v.ToScreen({double(rect.x), double(rect.y)});
  const ScreenPoint se = v.ToScreen({double(rect.x) + rect.w, double(rect.y) - rect.h});
  const double r = kHandleReach;
  const bool insideBox = at.x >= nw.x && at.x <= se.x && at.y >= nw.y && at.y <= se.y;
  // A rectangle too small on screen for its handles: its middle third moves it.
  if (se.x - nw.x < 4 * r || se.y - nw.y < 4 * r) {
    // On a 9-pixel square the 5-pixel reaches of opposite edges meet, leaving nothing to move it
    // by. On a 12-pixel one the middle runs from 4 to 8 pixels. Outside that middle the handle
    // tests below still apply.
    const double thirdX = (se.x - nw.x) / 3, thirdY = (se.y - nw.y) / 3;
    if (at.x >= nw.x + thirdX && at.x <= se.x - thirdX && at.y >= nw.y + thirdY &&
        at.y <= se.y - thirdY)
      return Grip::kInside;
  }
  // These measure the distance to an edge's endless line; withinX and withinY confine an edge grip
  // to the edge itself.
  const bool nearW = std::abs(at.x - nw.x) <= r, nearE = std::abs(at.x - se.x) <= r;
  const bool nearN = std::abs(at.y - nw.y) <= r, nearS = std::abs(at.y - se.y) <= r;
  const bool withinX = at.x >= nw.x - r && at.x <= se.x + r;
  const bool withinY = at.y >= nw.y - r && at.y <= se.y + r;
  // The first match wins, so corners must come before edges: a point at a corner is also near both
  // of its edges.
  if (nearN && nearW) return Grip::kNorthWest;
  if (nearN && nearE) return Grip::kNorthEast;
  if (nearS && nearE) return Grip::kSouthEast;
  if (nearS && nearW) return Grip::kSouthWest;
  if (nearN && withinX) return Grip::kNorth;
  if (nearS && withinX) return Grip::kSouth;
  if (nearW && withinY) return Grip::kWest;
  if (nearE && withinY) return Grip::kEast;
  return insideBox ? Grip::kInside : Grip::kOutside;
}

RectDrag BeginDrag(const Viewport& v, const MapRect& rect, ScreenPoint at) {
  // The press is kept as ground, not pixels, so DragTo can be given another viewport than the
  // press had.
  return {HitTest(v, rect, at), rect, v.ToGround(at)};
}

MapRect DragTo(const RectDrag& drag, const Viewport& v, ScreenPoint at) {
  const GroundPoint to = v.ToGround(at);
  const MapRect& s = drag.start;
  // Edges are held in 64 bits so that adding the size cannot overflow.
  int64_t west = s.x, north = s.y, east = int64_t{s.x} + s.w, south = int64_t{s.y} - s.h;
  switch (drag.grip) {
    case Grip::kOutside:
      return FromEdges(WholeMetres(drag.from.x), WholeMetres(drag.from.y), WholeMetres(to.x),
                       WholeMetres(to.y));
    case Grip::kInside: {
      // The distance is rounded, not the position: from 100.4 to 103.1 is 2.7, a move of 3 metres.
      const int64_t dx = WholeMetres(to.x - drag.from.x), dy = WholeMetres(to.y - drag.from.y);
      // Moved whole, its size kept, within the bound.
      const int64_t x = std::clamp<int64_t>(west + dx, -kMaxGroundMetres, kMaxGroundMetres - s.w);
      // The lower limit is raised by the height because y is the north edge and the south one must
      // stay in bounds too.
      const int64_t y = std::clamp<int64_t>(north + dy, -kMaxGroundMetres + s.h, kMaxGroundMetres);
      return {static_cast<int32_t>(x), static_cast<int32_t>(y), s.w, s.h};
    }
    default:
      break;
  }
  const Grip g = drag.grip;
  // A corner grip matches two of these four lines and an edge grip one; unmatched edges keep their
  // starting values.
  if (g == Grip::kNorthWest || g == Grip::kWest || g == Grip::kSouthWest) west = WholeMetres(to.x);
  if (g == Grip::kNorthEast || g == Grip::kEast || g == Grip::kSouthEast) east = WholeMetres(to.x);
  if (g == Grip::kNorthWest || g == Grip::kNorth || g == Grip::kNorthEast) north = WholeMetres(to.y);
  if (g == Grip::kSouthWest || g == Grip::kSouth || g == Grip::kSouthEast) south = WholeMetres(to.y);
  // Dragging the west edge of 0 to 100 over to 130 arrives here as 130 and 100, and is swapped
  // into 100 to 130.
  return FromEdges(west, south, east, north);
}

}  // namespace view
