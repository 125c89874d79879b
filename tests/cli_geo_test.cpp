// tessary-cli convert, and map's rectangle from a point or a GPS track.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "catalogue/Catalogue.h"
#include "compose/Compose.h"
#include "geo/PointText.h"
#include "geo/Taiwan.h"
#include "support/CatalogueSupport.h"
#include "support/DemoTiles.h"
#include "support/Program.h"
#include "support/TileBuilder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Outcome;
using testsupport::RunProgram;
using testsupport::TempDir;

// Checks the coordinates that convert prints, then the rectangles that map derives from --corner,
// --centre and --gpx. The convert tests compare with fixed text, and with geo::ToGrid for zone
// 119. The map tests work out the rectangle themselves from ToGrid, compose it in this process
// from the same tile records, and compare the bytes with the file the command wrote. PlaceMap
// writes tiles and catalogue before each of those tests. Errors are mostly sought as a part of the
// output, so the wording around that part may change.
bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(ConvertCommand, PrintsEachSystem) {
  TempDir dir;
  struct Case {
    std::vector<std::string> args;
    const char* out;  // exact
    const char* err;  // a part of it, or "" for none
  };
  // The note is expected wherever a conversion passes between WGS84 and a grid, TWD67 included.
  // From TWD67 to TWD97, or from WGS84 to itself, nothing is assumed and standard error must stay
  // empty.
  const char* const kSame = "taken as TWD97";
  // Most rows write one place in different ways: 0.1826° is 10.956', and 0.956' is 57.36", so
  // 25.1826 and 25°10'57.36" must give the same millimetres. The last row also shows that -33.86
  // is read as a latitude and not as an option, and that options may follow the point.
  const Case cases[] = {
      {{"--to", "twd97", "25.1826", "121.5412"}, "304548.232 2786112.541\n", kSame},
      {{"--to", "twd97", "25°10'57.36\"N 121°32'28.32\"E"}, "304548.232 2786112.541\n", kSame},
      {{"--to=twd97", "N25.1826", "E121.5412"}, "304548.232 2786112.541\n", kSame},
      {{"--from", "twd97", "--to", "wgs84", "304548.232,2786112.541"}, "25.18260000 121.54120000\n", kSame},
      {{"--from", "TWD97", "--to", "WGS84", "304548.232 2786112.541"}, "25.18260000 121.54120000\n", kSame},
      {{"--to", "twd97", "N25 10.956 E121 32.472"}, "304548.232 2786112.541\n", kSame},
      {{"--to", "twd97", "北緯25度10分57.36秒 東經121度32分28.32秒"}, "304548.232 2786112.541\n", kSame},
      {{"--from", "twd67", "--to", "twd97", "303717.558 2786316.000"}, "304548.232 2786112.541\n", ""},
      {{"--to", "twd67", "25.1826 121.5412"}, "303717.558 2786316.000\n", kSame},
      {{"--zone", "119", "--to", "twd97", "24.4", "118.4"}, "", kSame},  // checked below
      {{"--to", "wgs84", "-33.86", "151.21", "--zone", "119"}, "-33.86000000 151.21000000\n", ""},
  };
  // A copy, because the command's name is put in front of the arguments.
  for (Case c : cases) {
    c.args.insert(c.args.begin(), "convert");
    const Outcome run = RunProgram(TESSARY_CLI, c.args, dir.path());
    EXPECT_EQ(run.exit, 0) << c.args.back() << run.err;
    // An empty out means the output is not compared here, while an empty err below demands
    // silence.
    if (*c.out) {
      EXPECT_EQ(run.out, c.out) << c.args.back();
    }
    if (*c.err) {
      EXPECT_TRUE(Has(run.err, c.err)) << run.err;
    } else {
      EXPECT_EQ(run.err, "") << c.args.back();
    }
  }
  // Zone 119 against the grid functions.
  geo::GridPoint g;
  // The expected text uses the same three decimals as the command. The point goes in as one
  // argument here and as two in the table, so both forms are run for zone 119.
  ASSERT_TRUE(geo::ToGrid({24.4, 118.4}, geo::Datum::kTwd97, 119, &g).ok());
  char expected[64];
  std::snprintf(expected, sizeof expected, "%.3f %.3f\n", g.x, g.y);
  EXPECT_EQ(RunProgram(TESSARY_CLI, {"convert", "--zone", "119", "--to", "twd97", "24.4 118.4"},
                       dir.path())
                .out,
            expected);

  // Without --to the command prints the point in all three systems, one line each, compared whole.
  const Outcome three = RunProgram(TESSARY_CLI, {"convert", "25.1826 121.5412"}, dir.path());
  EXPECT_EQ(three.exit, 0);
  EXPECT_EQ(three.out,
            "WGS84  25.18260000 121.54120000  25°10'57.360\"N 121°32'28.320\"E  (taken as TWD97, "
            "within about 1 m)\n"
            "TWD97  304548.232 2786112.541  (zone 121)\n"
            "TWD67  303717.558 2786316.000  (zone 121, four-parameter transformation, about 1-2 m)\n");
}

TEST(ConvertCommand, RefusesWithReasons) {
  TempDir dir;
  struct Case {
    std::vector<std::string> args;
    int exit;
    const char* err;  // a part of the one line
  };
  // Status 2 is for input that cannot be taken as written, status 1 for a well-formed point the
  // grid cannot serve: longitude 110 is 11° from zone 121's meridian, past the 3° allowed.
  // Character positions count from 1, so the x of 25x is character 3. A swapped pair is refused
  // with a hint and not silently turned round.
  const Case cases[] = {
      {{"304000", "2786000"}, 2, "--from twd97 or --from twd67"},
      {{"25x", "121"}, 2, "unexpected character at character 3"},
      {{"91 121"}, 2, "--from"},
      {{"--from", "wgs84", "91 121"}, 2, "latitude beyond ±90° at character 1"},
      {{"--to", "twd97", "25", "110"}, 1, "more than 3°"},
      {{"--zone", "118", "25 121"}, 2, "--zone must be 121 or 119"},
      {{"--from", "twd68", "25 121"}, 2, "--from must be"},
      {{"--from", "twd67", "25.18N 121.5E"}, 2, "grid pair"},
      {{"121.5412 25.1826"}, 2, "longitude first? latitude comes first"},
      {{"--from", "wgs84", "121.5412 25.1826"}, 2, "longitude first?"},
      {{"2786000 304000"}, 2, "Y first? a grid pair is X (easting) then Y (northing)"},
      {{"--from", "twd97", "2786000 304000"}, 2, "Y first?"},
      {{"--to", "twd67", "--zone", "119", "24.4 118.4"}, 1, "zone 121 only"},
      {{}, 2, "convert needs POINT"},
      {{"--quiet", "25 121"}, 2, "unknown option --quiet"},
      {{"--to"}, 2, "--to needs a value"},
  };
  for (Case c : cases) {
    c.args.insert(c.args.begin(), "convert");
    const Outcome run = RunProgram(TESSARY_CLI, c.args, dir.path());
    EXPECT_EQ(run.exit, c.exit) << c.err;
    // Standard output stays empty on a refusal, so a caller that reads coordinates from it gets
    // none.
    EXPECT_EQ(run.out, "") << c.err;
    EXPECT_TRUE(Has(run.err, c.err)) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  // This point is only 0.5° from the central meridian, so it converts and the command just warns:
  // status 0.
  const Outcome beyond = RunProgram(TESSARY_CLI, {"convert", "--to", "twd67", "21.5 120.5"}, dir.path());
  EXPECT_EQ(beyond.exit, 0);
  EXPECT_TRUE(Has(beyond.err, "warning: 21.500000 120.500000 lies beyond Taiwan's main island"))
      << beyond.err;
}

// Four demo tiles around 304000 2786000, catalogued.
class PlaceMap : public ::testing::Test {
 protected:
  // Members are built in the order they are declared: dir_ has to exist before the tiles are
  // written into it, and db_ is set before the body writes the catalogue. Keep dir_ first and
  // records_ next.
  PlaceMap() : records_(testsupport::WriteDemoTiles(dir_)) {
    testsupport::WriteBytes(db_, testsupport::DatabaseBytes(2, records_));
  }

  // env carries settings such as TESSARY_DATUM to the child process alone, so one run's datum
  // cannot leak into the next.
  Outcome Map(std::vector<std::string> args, const std::vector<std::string>& env = {}) {
    args.insert(args.begin(), {"--db", db_, "map"});
    return RunProgram(TESSARY_CLI, args, dir_.path(), env);
  }

  // Takes metres, with x and y the north-west corner. The comparison map has its own file, so it
  // never replaces the one under test.
  std::vector<uint8_t> Expected(int32_t x, int32_t y, int32_t w, int32_t h) {
    return testsupport::ComposedMap(records_, dir_ / "expected.bmp", x, y, w, h);
  }

  // The message gives metres even when W and H were given in kilometres. The text stops before the
  // grid's name, which the callers add.
  static std::string Rectangle(int32_t x, int32_t y, int32_t w, int32_t h) {
    return "; rectangle X " + std::to_string(x) + " Y " + std::to_string(y) + ", " +
           std::to_string(w) + " m × " + std::to_string(h) + " m";
  }

  TempDir dir_;
  std::vector<STBRecord> records_;
  std::string db_ = dir_ / "STBDB.bin";
  std::string out_ = dir_ / "out.bmp";
};

TEST_F(PlaceMap, CornerAndCentreGiveTheRectangleOnTheLibrarysGrid) {
  // A grid pair is the library's own grid: the same map as X Y W H.
  Outcome run = Map({"--corner", "304000,2786000", "2", "2", out_});
  ASSERT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(testsupport::ReadBytes(out_), Expected(304000, 2786000, 2000, 2000));
  EXPECT_TRUE(Has(run.out, Rectangle(304000, 2786000, 2000, 2000) + " on the library's grid"));

  // Latitude and longitude, converted to the datum named, rounded to metres.
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> env;
    geo::Datum datum;
    bool centre;
  };
  // The last row names twd97 while the environment says twd67: the option must win, or the map
  // would lie some 830 m off.
  const Case cases[] = {
      {{"--corner", "25.1826 121.5412", "--datum", "twd97"}, {}, geo::Datum::kTwd97, false},
      {{"--corner", "25°10'57.36\"N 121°32'28.32\"E"}, {"TESSARY_DATUM=twd67"}, geo::Datum::kTwd67, false},
      {{"--centre", "25.17 121.54", "--datum=twd97"}, {"TESSARY_DATUM=twd67"}, geo::Datum::kTwd97, true},
  };
  for (Case c : cases) {
    // The point is the second argument in every row, after --corner or --centre.
    const std::string point = c.args[1];
    c.args.insert(c.args.end(), {"1500", "800", "--metres", out_});
    run = Map(c.args, c.env);
    // All runs write to out_, so a failed run has to end the test; otherwise the map of the run
    // before could be compared instead.
    ASSERT_EQ(run.exit, 0) << point << run.err;
    geo::WrittenPoint written;
    ASSERT_TRUE(geo::ParsePoint(point, &written).ok());
    geo::GridPoint g;
    ASSERT_TRUE(geo::ToGrid({written.first, written.second}, c.datum, 121, &g).ok());
    // The rectangle is held by its north-west corner and Y grows northward, so a centre moves 1500
    // / 2 = 750 m west and 800 / 2 = 400 m north. Rounding comes last: the first row's corner,
    // 304548.232 2786112.541, becomes 304548 2786113.
    const int32_t x = static_cast<int32_t>(std::lround(c.centre ? g.x - 750 : g.x));
    const int32_t y = static_cast<int32_t>(std::lround(c.centre ? g.y + 400 : g.y));
    EXPECT_EQ(testsupport::ReadBytes(out_), Expected(x, y, 1500, 800)) << point;
    const std::string grid = c.datum == geo::Datum::kTwd67 ? "TWD67" : "TWD97";
    EXPECT_TRUE(Has(run.out, Rectangle(x, y, 1500, 800) + " on the " + grid + " grid, zone 121"))
        << run.out;
    EXPECT_TRUE(Has(run.out, "WGS84 taken as TWD97")) << run.out;
  }
}

TEST_F(PlaceMap, GpxGivesTheTrackPlusTheMarginRoundedOutward) {
  const std::string track = dir_ / "walk.gpx";
  // The points of the file below, one each as waypoint, route point and track point. The first is
  // the northernmost, the second the southernmost and easternmost, the third the westernmost, so
  // passing over any one kind would move an edge.
  const geo::LatLon points[] = {{25.1826, 121.5412}, {25.1790, 121.5450}, {25.1801, 121.5399}};
  {
    // The block closes the stream, so the file is complete before the command reads it.
    std::ofstream out(track, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
           " <wpt lat=\"25.1826\" lon=\"121.5412\"><name>Start</name></wpt>\n"
           " <rte><rtept lat=\"25.1790\" lon=\"121.5450\"/></rte>\n"
           " <trk><trkseg><trkpt lat=\"25.1801\" lon=\"121.5399\"/></trkseg></trk>\n"
           "</gpx>\n";
  }
  for (const double margin : {0.5, 0.0, 0.25}) {
    std::vector<std::string> args = {"--gpx", track, "--datum", "twd97", out_};
    // 0.5 is left to the command's default, so the first round tests that default; the others pass
    // --margin.
    if (margin != 0.5) {
      args.insert(args.begin(), {"--margin", std::to_string(margin)});
    }
    const Outcome run = Map(args);
    ASSERT_EQ(run.exit, 0) << run.err;
    // Starting values beyond any coordinate let the first point set all four edges.
    double west = 1e300, east = -1e300, south = 1e300, north = -1e300;
    for (const geo::LatLon& p : points) {
      geo::GridPoint g;
      ASSERT_TRUE(geo::ToGrid(p, geo::Datum::kTwd97, 121, &g).ok());
      west = std::fmin(west, g.x), east = std::fmax(east, g.x);
      south = std::fmin(south, g.y), north = std::fmax(north, g.y);
    }
    const double m = margin * 1000;
    // Each edge is rounded outward by itself and the size taken from the rounded edges. With edges
    // at 100.4 and 200.2, x is 100 and w is 201 - 100 = 101; rounding up the width 99.8 would give
    // 100 and cut off the last 0.2 m.
    const auto x = static_cast<int32_t>(std::floor(west - m));
    const auto y = static_cast<int32_t>(std::ceil(north + m));
    const int32_t w = static_cast<int32_t>(std::ceil(east + m)) - x;
    const int32_t h = y - static_cast<int32_t>(std::floor(south - m));
    EXPECT_EQ(testsupport::ReadBytes(out_), Expected(x, y, w, h)) << margin;
    EXPECT_TRUE(Has(run.out, Rectangle(x, y, w, h))) << run.out;
  }
}

// One stray fix 141 km off the walk: named, and the print it would make is
// refused for its size before anything is written.
TEST_F(PlaceMap, AStrayPointIsNamedAndItsRunawayPrintRefused) {
  const std::string track = dir_ / "stray.gpx";
  {
    std::ofstream out(track, std::ios::binary);
    // The other three fixes lie within about 600 m of each other. The stray stands third of four,
    // and the warning counts from 1.
    out << "<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
           " <trk><trkseg><trkpt lat=\"25.1826\" lon=\"121.5412\"/>"
           "<trkpt lat=\"25.1790\" lon=\"121.5450\"/><trkpt lat=\"24.0\" lon=\"121.0\"/>"
           "<trkpt lat=\"25.1801\" lon=\"121.5399\"/></trkseg></trk>\n"
           "</gpx>\n";
  }
  const std::string pdf = dir_ / "stray.pdf";
  const Outcome run = Map({"--gpx", track, "--datum", "twd97", pdf});
  EXPECT_EQ(run.exit, 1);
  // The warning is printed even though the run is refused, so the user learns which point made the
  // print so large.
  EXPECT_TRUE(Has(run.err, "warning: point 3 (24.000000 121.000000) lies 141 km from the rest of "
                           "the track, and widens the rectangle to hold it\n"))
      << run.err;
  EXPECT_TRUE(Has(run.err, "sheets a map is written without asking; add --force")) << run.err;
  EXPECT_FALSE(fs::exists(pdf));
}

TEST_F(PlaceMap, RefusesWithoutWritingAnything) {
  const std::string bad = dir_ / "bad.gpx";
  const std::string empty = dir_ / "empty.gpx";
  testsupport::WriteBytes(bad, std::vector<uint8_t>{'<', '!', 'D', 'O', 'C', 'T', 'Y', 'P', 'E', ' ', 'g', '>'});
  // Well-formed GPX without a point: it can be read, but gives no rectangle.
  const std::string none = "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\"></gpx>";
  testsupport::WriteBytes(empty, std::vector<uint8_t>(none.begin(), none.end()));
  struct Case {
    std::vector<std::string> args;
    int exit;
    const char* err;
  };
  // Faults in the options are reported before the track's own: the empty track without a datum
  // gives status 2, and with one it gives 1. In 25.18N 121.54 the second number, which lacks its
  // letter, starts at character 8. The 850 m is the distance between the two grids' figures for
  // one place, about 831 m in X and 203 m in Y.
  const Case cases[] = {
      {{"--corner", "25.18 121.54", "2", "2"}, 2, "differ by about 850 m"},
      {{"--gpx", empty}, 2, "--datum twd97 or --datum twd67"},
      {{"--gpx", bad, "--datum", "twd97"}, 1, "line 1 column 1: a document type declaration"},
      {{"--gpx", empty, "--datum", "twd97"}, 1, "no track point"},
      {{"--gpx", dir_ / "none.gpx", "--datum", "twd97"}, 1, "cannot be read"},
      {{"--corner", "25.18 121.54", "--datum", "wgs84", "2", "2"}, 2, "must be twd97 or twd67"},
      {{"--corner", "25.18 125", "--datum", "twd97", "2", "2"}, 1, "more than 3°"},
      {{"--corner", "25.18N 121.54", "--datum", "twd97", "2", "2"}, 2, "at character 8"},
      {{"--corner", "121.54 25.18", "--datum", "twd97", "2", "2"}, 2, "longitude first?"},
      {{"--centre", "2786000 304000", "2", "2"}, 2, "Y first?"},
      {{"--corner", "1 2", "--gpx", bad, "2", "2"}, 2, "one of --corner"},
      {{"--corner", "304000 2786000", "--margin", "1", "2", "2"}, 2, "--margin goes with --gpx"},
      {{"--gpx", empty, "--margin", "-1", "--datum", "twd97"}, 2, "--margin must be"},
      {{"--corner", "304000 2786000", "2"}, 2, "needs W H OUT.bmp"},
      {{"--zone", "120", "--corner", "304000 2786000", "2", "2"}, 2, "--zone must be"},
  };
  for (Case c : cases) {
    // OUT goes last in every row, so the row with a single 2 has W and OUT but no H.
    c.args.push_back(out_);
    const Outcome run = Map(c.args);
    EXPECT_EQ(run.exit, c.exit) << c.err;
    EXPECT_TRUE(Has(run.err, c.err)) << run.err;
    // Checked after every run, so a file written by one row is reported under that row.
    EXPECT_FALSE(fs::exists(out_)) << c.err;
  }
}

}  // namespace
