#include <gtest/gtest.h>

#include <climits>

#include "compose/Compose.h"
#include "compose/MapRect.h"

namespace {

TEST(KilometresToMetres, MultipliesWithin32BitsAndRefusesBeyond) {
  const struct {
    int32_t km;
    bool fits;
    int32_t metres;
  } cases[] = {
      {2, true, 2000},
      {0, true, 0},
      {-2, true, -2000},
      {2147483, true, 2147483000},
      {-2147483, true, -2147483000},
      {2147484, false, 0},
      {-2147484, false, 0},
      {INT32_MAX, false, 0},
      {INT32_MIN, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.km);
    int32_t metres = 7;
    Reason reason = Reason::kNone;
    EXPECT_EQ(KilometresToMetres(c.km, &metres, &reason), c.fits ? 1 : 0);
    EXPECT_EQ(metres, c.fits ? c.metres : 7);  // untouched when refused
    EXPECT_EQ(reason, c.fits ? Reason::kNone : Reason::kKilometresTooLarge);
  }
}

// The largest height is the edge of what MapCanvasSize accepts: one metre
// more is refused, unless the height limit of 32-bit pixel arithmetic is
// what stops it.
TEST(LargestMapHeight, IsTheEdgeOfTheSizeLimits) {
  for (int32_t w : {0, 3, 1000, 20000, 300000, 700000, 2097151}) {
    SCOPED_TRACE(w);
    int32_t h = -1, cw = 0, ch = 0;
    ASSERT_EQ(LargestMapHeight(w, &h), 1);
    EXPECT_EQ(MapCanvasSize(w, h, &cw, &ch), 1);
    EXPECT_TRUE(h == 2097151 || MapCanvasSize(w, h + 1, &cw, &ch) == 0) << h;
  }
  // 700 km: 220,486 pixels, rows of 110,244 bytes, 38,958 rows within a
  // 32-bit file length, and 123,687 m give 38,958 rows. A narrow map meets
  // only the 32-bit pixel arithmetic.
  int32_t h = 0;
  ASSERT_EQ(LargestMapHeight(700000, &h), 1);
  EXPECT_EQ(h, 123687);
  ASSERT_EQ(LargestMapHeight(1000, &h), 1);
  EXPECT_EQ(h, 2097151);
  h = 7;
  EXPECT_EQ(LargestMapHeight(2097152, &h), 0);
  EXPECT_EQ(LargestMapHeight(-1, &h), 0);
  EXPECT_EQ(h, 7);
}

}  // namespace

namespace {

// The size told to the user of a map too large: the side it keeps is the
// first that still allows some map, the other as large as MapCanvasSize
// lets it be.
TEST(SuggestedSize, KeepsTheFirstSideThatAllowsAMap) {
  using Keeps = SizeThatFits::Keeps;
  int32_t largest = 0;
  ASSERT_EQ(LargestMapWidth(0, &largest), 1);
  int32_t wideFits = 0;
  ASSERT_EQ(LargestMapWidth(1000, &wideFits), 1);
  const struct {
    int32_t w, h;
    Keeps keeps;
    int32_t metres;
  } cases[] = {
      {700000, 700000, Keeps::kWidth, 123687},
      {2097152, 1000, Keeps::kHeight, wideFits},
      {2097152, 2097152, Keeps::kNeither, largest},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    const SizeThatFits fits = SuggestedSize(c.w, c.h);
    EXPECT_EQ(fits.keeps, c.keeps);
    EXPECT_EQ(fits.metres, c.metres);
  }
}

}  // namespace
