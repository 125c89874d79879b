// The map rectangle on the view: which part of it a screen point touches,
// and what a drag makes of it. Values in, values out, so that a window only
// forwards its mouse; the rules are tested as tables.
#pragma once

#include <cstdint>

#include "compose/MapRect.h"
#include "view/Viewport.h"

namespace view {

// The ground a map rectangle (whole metres, compose/MapRect.h) covers.
inline GroundBox BoxOf(const MapRect& r) {
  return {double(r.x), double(r.South()), double(r.East()), double(r.y)};
}

// A handle is a square of this many pixels either way about a corner or
// the middle of an edge; an edge is grabbed this close to it, too.
inline constexpr double kHandleReach = 5.0;

enum class Grip : uint8_t {
  kOutside,  // a drag here draws a new rectangle
  kInside,   // a drag here moves it
  kNorthWest, kNorth, kNorthEast, kEast, kSouthEast, kSouth, kSouthWest, kWest,
};

// What a screen point touches. Handles win over the inside, and the inside
// over the outside; a rectangle smaller than its handles on screen is
// moved from its middle third rather than only resized. An empty rectangle
// is touched nowhere (kOutside).
Grip HitTest(const Viewport& v, const MapRect& rect, ScreenPoint at);

// A drag in progress: what was grabbed, the rectangle as it was, and where
// on the ground the drag began.
struct RectDrag {
  Grip grip = Grip::kOutside;
  MapRect start;
  GroundPoint from;
};

// The drag that a press at `at` begins on the rectangle (empty for none).
RectDrag BeginDrag(const Viewport& v, const MapRect& rect, ScreenPoint at);

// The rectangle the drag gives with the pointer at `at`, in whole metres:
// moved by the ground moved (rounded to the metre); resized by the edges
// grabbed, the other edges staying put, and turned over when an edge is
// dragged across its opposite; drawn from the press to the pointer. At
// least 1 m either way, and kept within ±kMaxGroundMetres, the corner and
// size within 32-bit metres.
MapRect DragTo(const RectDrag& drag, const Viewport& v, ScreenPoint at);

// How far from the grid's origin a rectangle may reach: a bound far beyond
// any zone, and well inside what 32-bit metres (and a map's arithmetic)
// can hold.
inline constexpr int32_t kMaxGroundMetres = 100000000;

}  // namespace view
