/*
 * Checks converting kilometres to 32-bit metres at both ends of the range, by result, output and
 * reason.
 */
#include <gtest/gtest.h>

#include <climits>

#include "compose/MapRequest.h"

namespace {

TEST(KilometresToMetres, MultipliesWithin32BitsAndRefusesBeyond) {
  // 2147483 km gives 2147483000, under INT32_MAX (2147483647); one kilometre more would exceed it.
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
    // No row expects 7, so a refusal that stored even 0 would show.
    int32_t metres = 7;
    Reason reason = Reason::kNone;
    EXPECT_EQ(KilometresToMetres(c.km, &metres, &reason), c.fits ? 1 : 0);
    EXPECT_EQ(metres, c.fits ? c.metres : 7);  // untouched when refused
    EXPECT_EQ(reason, c.fits ? Reason::kNone : Reason::kKilometresTooLarge);
  }
}

}  // namespace
