#include "compose/Coverage.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Counts covered pixels one by one on a small canvas: slow and obviously right.
uint64_t CountPixels(const std::vector<PixelRect>& rects, int64_t side) {
  uint64_t n = 0;
  for (int64_t y = 0; y < side; ++y) {
    for (int64_t x = 0; x < side; ++x) {
      for (const PixelRect& r : rects) {
        if (r.x0 <= x && x < r.x1 && r.y0 <= y && y < r.y1) {
          ++n;
          break;
        }
      }
    }
  }
  return n;
}

TEST(CoveredPixels, MatchesACountPixelByPixel) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int64_t> coord(-5, 60);
  std::uniform_int_distribution<int> count(0, 12);
  for (int round = 0; round < 300; ++round) {
    std::vector<PixelRect> rects(static_cast<size_t>(count(rng)));
    // Some empty or inverted rectangles among them, and overlaps and shared
    // edges at random; the canvas is 0..55, so parts lie off it.
    for (PixelRect& r : rects) r = {coord(rng), coord(rng), coord(rng), coord(rng)};
    for (PixelRect& r : rects) {
      r.x0 = std::max<int64_t>(r.x0, 0), r.y0 = std::max<int64_t>(r.y0, 0);
      r.x1 = std::min<int64_t>(r.x1, 55), r.y1 = std::min<int64_t>(r.y1, 55);
    }
    uint64_t pixels = 99;
    ASSERT_EQ(CoveredPixels(rects, &pixels), 1);
    EXPECT_EQ(pixels, CountPixels(rects, 55)) << "round " << round;
  }
}

TEST(CoveredPixels, AGridOfTilesWithAGap) {
  // Four 1024-pixel tiles meeting edge to edge, the fourth missing.
  const std::vector<PixelRect> rects = {
      {0, 0, 1024, 1024}, {1024, 0, 2048, 1024}, {0, 1024, 1024, 2048}};
  uint64_t pixels = 0;
  ASSERT_EQ(CoveredPixels(rects, &pixels), 1);
  EXPECT_EQ(pixels, 3u * 1024 * 1024);
  ASSERT_EQ(CoveredPixels({}, &pixels), 1);
  EXPECT_EQ(pixels, 0u);
}

}  // namespace
