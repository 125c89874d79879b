// tessary-cli declination: the figures, how the datum adds the grid's, and
// what it refuses or warns about.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "geo/MagneticModel.h"
#include "support/Program.h"
#include "support/TileBuilder.h"

namespace {

using testsupport::Outcome;
using testsupport::RunProgram;
using testsupport::TempDir;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The number after `label` in the output, or NAN.
double Figure(const std::string& out, const std::string& label) {
  const size_t at = out.find(label);
  if (at == std::string::npos) return NAN;
  double value = NAN;
  std::sscanf(out.c_str() + at + label.size(), "%lf", &value);
  return value;
}

TEST(DeclinationCommand, PrintsTheModelsFiguresAndTheGrids) {
  TempDir dir;
  const Outcome run = RunProgram(
      TESSARY_CLI, {"declination", "--date", "2026-01-01", "--datum", "twd97", "25.04", "121.56"},
      dir.path());
  ASSERT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(run.out,
            "declination       -5.03°  (5.03° W; changes by -0.04° a year)\n"
            "grid convergence  +0.24°  (grid north 0.24° E of true north; TWD97 grid, zone 121)\n"
            "grid-magnetic     -5.27°  (magnetic north 5.27° W of grid north, 94 mils)\n"
            "WMM2025 on 2026-01-01, height 0 km\n");
  EXPECT_EQ(run.err, "");
}

// The same place written every way convert takes it gives the same
// figures, and they are the core's at that point.
TEST(DeclinationCommand, TakesPointsAsConvertDoes) {
  TempDir dir;
  geo::GridMagnetic g;
  ASSERT_TRUE(geo::GridMagneticAt({304548.232, 2786112.541}, geo::Datum::kTwd97, 121, 1.2,
                                  2027.0, &g)
                  .ok());
  const std::vector<std::vector<std::string>> points = {
      {"25.1826", "121.5412"},
      {"25°10'57.36\"N 121°32'28.32\"E"},
      {"304548.232,2786112.541"},
  };
  for (const auto& point : points) {
    std::vector<std::string> args = {"declination", "--date=2027-01-01", "--height", "1.2",
                                     "--datum", "twd97"};
    args.insert(args.end(), point.begin(), point.end());
    const Outcome run = RunProgram(TESSARY_CLI, args, dir.path());
    ASSERT_EQ(run.exit, 0) << point[0] << run.err;
    EXPECT_NEAR(Figure(run.out, "declination"), g.field.declination, 0.005) << point[0];
    EXPECT_NEAR(Figure(run.out, "grid convergence"), g.convergence, 0.005) << point[0];
    EXPECT_NEAR(Figure(run.out, "grid-magnetic"), g.angle, 0.005) << point[0];
    EXPECT_TRUE(Has(run.out, "height 1.2 km")) << run.out;
  }
}

TEST(DeclinationCommand, SaysWhatItLeavesOutOrDistrusts) {
  TempDir dir;
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> env;
    int exit;
    const char* out;  // a part of standard output, or "" for none at all
    const char* err;  // a part of standard error
  };
  const Case cases[] = {
      // No datum: the declination alone, and why.
      {{"25.04", "121.56"}, {}, 0, "declination       -5.03°", "without the library's datum"},
      // The environment's datum, on the TWD67 grid.
      {{"304000", "2786000"}, {"TESSARY_DATUM=twd67"}, 0, "TWD67 grid, zone 121", ""},
      // Beyond the zone: no grid figures, said.
      {{"--datum", "twd97", "-33.86", "151.21"}, {}, 0, "declination", "central meridian"},
      // Near the magnetic pole the figure stands, with the warning.
      {{"86", "140"}, {}, 0, "declination", "blackout zone"},
      {{"81", "140"}, {}, 0, "declination", "caution zone"},
      // Refused.
      {{"--date", "2030-01-02", "25", "121"}, {}, 1, "", "2025-01-01 to 2030-01-01"},
      {{"--date", "2024-12-31", "25", "121"}, {}, 1, "", "2025-01-01 to 2030-01-01"},
      {{"--height", "851", "25", "121"}, {}, 1, "", "-1 to 850 km"},
      {{"--height", "1km", "25", "121"}, {}, 2, "", "--height must be kilometres"},
      {{"--date", "2026-02-29", "25", "121"}, {}, 2, "", "no such day"},
      {{"--date", "1.1.2026", "25", "121"}, {}, 2, "", "YYYY-MM-DD"},
      {{"304000", "2786000"}, {}, 2, "", "is a grid pair"},
      {{"25N"}, {}, 2, "", "cannot read the point"},
      {{}, {}, 2, "", "needs POINT"},
      {{"--datum", "wgs72", "25", "121"}, {}, 2, "", "declination: the datum (--datum or"},
  };
  for (Case c : cases) {
    c.args.insert(c.args.begin(), "declination");
    if (c.exit == 0) c.args.insert(c.args.begin() + 1, "--date=2026-01-01");
    const Outcome run = RunProgram(TESSARY_CLI, c.args, dir.path(), c.env);
    const std::string what = c.args.back();
    EXPECT_EQ(run.exit, c.exit) << what << ": " << run.err;
    if (*c.out) {
      EXPECT_TRUE(Has(run.out, c.out)) << what << ": " << run.out;
    } else {
      EXPECT_EQ(run.out, "") << what;
    }
    EXPECT_TRUE(Has(run.err, c.err)) << what << ": " << run.err;
  }
}

}  // namespace
