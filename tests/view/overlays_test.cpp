// What the overlays put in the buffer, on a view of 1 m a pixel whose
// north-west corner is (0, 1000): ground (x, y) is screen (x, 1000 - y).
#include <gtest/gtest.h>

#include "view/Overlays.h"

namespace {

const view::Viewport kView = view::Viewport::FromCorner(0, 1000, 1.0, 400, 300);
constexpr uint32_t kBlank = view::Rgb(1, 2, 3);

view::PixelBuffer Blank() {
  view::PixelBuffer b;
  b.width = kView.width;
  b.height = kView.height;
  b.pixels.assign(size_t(b.width) * b.height, kBlank);
  return b;
}

TEST(Overlays, RectangleWithItsHandlesTrackAndWaypoint) {
  view::Overlays o;
  o.hasRect = true;
  o.rect = {100, 900, 200, 100};  // screen 100-300 × 100-200
  o.lines = {{{50, 950}, {350, 950}}};  // screen row 50
  o.waypoints = {{{20, 780}, "Summit"}};
  view::PixelBuffer b = Blank();
  std::vector<view::Label> labels;
  view::DrawOverlays(kView, o, &b, &labels);
  EXPECT_EQ(b.At(150, 100), view::kRectColour);  // north edge
  EXPECT_EQ(b.At(300, 120), view::kRectColour);  // east edge
  EXPECT_EQ(b.At(150, 150), kBlank);              // inside untouched
  EXPECT_EQ(b.At(104, 100), view::kRectColour);   // north-west handle's frame ...
  EXPECT_EQ(b.At(101, 102), view::Rgb(255, 255, 255));  // ... and its white
  EXPECT_EQ(b.At(301, 150), view::Rgb(255, 255, 255));  // east edge's middle handle
  EXPECT_EQ(b.At(200, 203), view::Rgb(255, 255, 255));  // south edge's middle handle
  EXPECT_EQ(b.At(200, 50), view::kTrackColour);
  EXPECT_EQ(b.At(360, 50), kBlank);  // beyond the track's end
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0].kind, view::Label::Kind::kWaypoint);
  EXPECT_EQ(labels[0].text, "Summit");
  EXPECT_EQ(b.At(20, 216), view::kTrackColour);  // the waypoint's box, 4 px about (20, 220)
}

TEST(Overlays, KilometreGridLinesAndSheets) {
  // 20 m a pixel: the 1 km grid lies 50 px apart, so it is drawn every 2 km.
  const view::Viewport v = view::Viewport::FromCorner(300500, 2790500, 20.0, 400, 300);
  view::Overlays o;
  o.kmGrid = true;
  view::PixelBuffer b;
  b.width = v.width;
  b.height = v.height;
  b.pixels.assign(size_t(b.width) * b.height, kBlank);
  std::vector<view::Label> labels;
  view::DrawOverlays(v, o, &b, &labels);
  // x = 302000 lies at screen 75, 304000 at 175; 303000 is not drawn.
  EXPECT_EQ(b.At(75, 10), view::kGridColour);
  EXPECT_EQ(b.At(175, 10), view::kGridColour);
  EXPECT_EQ(b.At(125, 10), kBlank);
  EXPECT_EQ(labels.front().text, "302");

  std::vector<view::SheetOutline> sheets;
  print::SheetRequest a4;
  ASSERT_EQ(view::SheetOutlines({300000, 2790000, 20000, 20000}, a4, &sheets), 1);
  ASSERT_EQ(sheets.size(), 20u);
  EXPECT_EQ(sheets.front().number, 1);
  // The first sheet starts at the rectangle's corner; the sheets together
  // reach its far corner.
  EXPECT_NEAR(sheets.front().box.west, 300000, 0.01);
  EXPECT_NEAR(sheets.front().box.north, 2790000, 0.01);
  EXPECT_NEAR(sheets.back().box.east, 320000, 4);
  EXPECT_NEAR(sheets.back().box.south, 2770000, 4);
  Reason why = Reason::kNone;
  print::SheetRequest tiny = a4;
  tiny.scale = 5000;
  EXPECT_EQ(view::SheetOutlines({0, 0, 200000, 200000}, tiny, &sheets, &why), 0);
  EXPECT_EQ(why, Reason::kTooManySheets);
  EXPECT_EQ(sheets.size(), 20u);  // untouched
}

}  // namespace
