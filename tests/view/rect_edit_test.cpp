// The rectangle's hit tests and drags, as tables on a view of 1 m a pixel
// whose north-west corner is (0, 1000): screen (i, j) is ground (i, 1000 - j).
#include <gtest/gtest.h>

#include "view/RectEdit.h"

namespace {

using view::Grip;

using view::ScreenPoint;

const view::Viewport kView = view::Viewport::FromCorner(0, 1000, 1.0, 800, 600);
const MapRect kRect = {100, 900, 400, 300};  // screen x 100-500, y 100-400

// In these cases a handle or edge still answers 4 px away but no longer at 6 px: (104, 96) grips
// the north-west corner, while (106, 106) is already inside and (94, 250) outside.
TEST(RectEdit, HitTestFindsHandlesEdgesInsideAndOutside) {
  struct Case {
    ScreenPoint at;
    Grip grip;
  } cases[] = {
      {{100, 100}, Grip::kNorthWest}, {{104, 96}, Grip::kNorthWest}, {{300, 100}, Grip::kNorth},
      {{500, 100}, Grip::kNorthEast}, {{502, 250}, Grip::kEast},     {{500, 400}, Grip::kSouthEast},
      {{300, 403}, Grip::kSouth},     {{100, 400}, Grip::kSouthWest}, {{97, 250}, Grip::kWest},
      {{300, 250}, Grip::kInside},    {{106, 106}, Grip::kInside},   {{94, 250}, Grip::kOutside},
      {{300, 406}, Grip::kOutside},   {{700, 500}, Grip::kOutside},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(view::HitTest(kView, kRect, c.at), c.grip) << c.at.x << "," << c.at.y;
  }
  // Nothing to touch on an empty rectangle; a tiny one moves from its middle.
  EXPECT_EQ(view::HitTest(kView, MapRect{100, 900, 0, 300}, {100, 200}), Grip::kOutside);
  // The point is 4.5 px from all four edges, yet must count as inside, or a rectangle this small
  // could only be resized.
  EXPECT_EQ(view::HitTest(kView, MapRect{100, 900, 9, 9}, {104.5, 104.5}), Grip::kInside);
}

// Results are whole metres with positive sides, whichever way the pointer went. The south edge
// dragged to screen row 50 is ground 950, past the north edge at 900, so 950 becomes the new north
// and the height is 50. The drawn case ends at ground (600.6, 549.8), rounded to (601, 550).
TEST(RectEdit, DragsMoveResizeTurnOverAndDraw) {
  struct Case {
    const char* what;
    ScreenPoint from, to;
    MapRect rect;
  } cases[] = {
      {"move by whole metres", {300, 250}, {310.4, 239.6}, {110, 910, 400, 300}},
      {"east edge out", {500, 250}, {600, 250}, {100, 900, 500, 300}},
      {"north-west corner in", {100, 100}, {150, 120}, {150, 880, 350, 280}},
      {"south edge across the north", {300, 400}, {300, 50}, {100, 950, 400, 50}},
      {"west edge onto the east one: 1 m", {100, 250}, {500, 250}, {500, 900, 1, 300}},
      {"drawn outside, any direction", {700, 500}, {600.6, 450.2}, {601, 550, 99, 50}},
  };
  for (const Case& c : cases) {
    const view::RectDrag drag = view::BeginDrag(kView, kRect, c.from);
    EXPECT_EQ(view::DragTo(drag, kView, c.to), c.rect) << c.what;
  }
}

TEST(RectEdit, DragStaysWithinTheGroundBound) {
  const view::Viewport far = view::Viewport::FromCorner(0, 0, 1.0e6, 800, 600);
  // The drag starts at the rectangle's middle, and the 1000 m sides measure only 0.001 px in this
  // view.
  const view::RectDrag drag = view::BeginDrag(far, {0, 0, 1000, 1000}, far.ToScreen({500, -500}));
  // Screen 1e5 at 1e6 m a pixel is ground 1e11 m, more than 32 bits hold.
  const MapRect r = view::DragTo(drag, far, {1e5, -1e5});
  // Widened before adding, so the check itself cannot overflow.
  EXPECT_LE(int64_t{r.x} + r.w, view::kMaxGroundMetres);
  EXPECT_GE(int64_t{r.y} - r.h, -int64_t{view::kMaxGroundMetres});
  // The bound shifts the rectangle back and does not clip it.
  EXPECT_EQ(r.w, 1000);
}

}  // namespace
