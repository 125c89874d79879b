// The ground of a sheet without tiles: found exactly, and marked on the page.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "print/NoTile.h"

namespace {

// Each pixel of a small area against the rectangles, one by one: the
// reference the cells' decomposition must agree with.
TEST(Uncovered, IsExactlyWhatNoRectangleReachesInRectanglesThatDoNotOverlap) {
  std::mt19937 random(2025);
  const ::PixelRect area = {3, 5, 43, 35};
  for (int round = 0; round < 300; ++round) {
    std::vector<::PixelRect> covered;
    std::uniform_int_distribution<int> count(0, 6), at(-5, 50);
    for (int n = count(random); n > 0; --n) {
      int64_t x0 = at(random), x1 = at(random), y0 = at(random), y1 = at(random);
      covered.push_back({std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)});
    }
    const std::vector<::PixelRect> out = print::Uncovered(area, covered);
    for (int64_t y = area.y0; y < area.y1; ++y) {
      for (int64_t x = area.x0; x < area.x1; ++x) {
        bool reached = false;
        for (const ::PixelRect& c : covered) {
          reached = reached || (c.x0 <= x && x < c.x1 && c.y0 <= y && y < c.y1);
        }
        int in = 0;
        for (const ::PixelRect& u : out) in += u.x0 <= x && x < u.x1 && u.y0 <= y && y < u.y1;
        ASSERT_EQ(in, reached ? 0 : 1) << "round " << round << ", pixel " << x << " " << y;
      }
    }
  }
}

// The usual shapes come out as few rectangles: a missing corner tile is one.
TEST(Uncovered, AMissingTileIsOneRectangle) {
  const ::PixelRect sheet = {0, 0, 2000, 2000};
  const std::vector<::PixelRect> three = {{0, 0, 1024, 1024}, {1024, 0, 2048, 1024},
                                          {0, 1024, 1024, 2048}};
  const std::vector<::PixelRect> out = print::Uncovered(sheet, three);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].x0, 1024);
  EXPECT_EQ(out[0].y0, 1024);
  EXPECT_EQ(out[0].x1, 2000);
  EXPECT_EQ(out[0].y1, 2000);
  EXPECT_TRUE(print::Uncovered(sheet, std::vector<::PixelRect>{{-5, -5, 2005, 2005}}).empty());
}

TEST(NoTileMarks, HatchesOnlyInsideTheUncoveredGroundAndLabelsIt) {
  const print::SheetLayout layout = {595, 842, false, 100, 200, 400, 300, 1};
  const print::PixelRect sheet = {1000, 500, 800, 600};  // 0.5 pt a pixel across and down
  EXPECT_EQ(print::NoTileMarks(layout, sheet, {}, false), "");
  const std::vector<::PixelRect> gap = {{1400, 500, 1800, 1100}};  // the east half
  const std::string marks = print::NoTileMarks(layout, sheet, gap, false);
  // Clipped to the east half of the frame: x 300 to 500, y 200 to 500.
  EXPECT_NE(marks.find("300 200 200 300 re\nW n"), std::string::npos) << marks;
  EXPECT_NE(marks.find("(no tile) Tj"), std::string::npos) << marks;
  EXPECT_EQ(marks.find("/F2"), std::string::npos) << "no Chinese font on a Latin sheet";
  EXPECT_NE(print::NoTileMarks(layout, sheet, gap, true).find("/F2"), std::string::npos);
}

}  // namespace
