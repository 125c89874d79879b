// tessary-cli map … OUT.png, OUT.kmz, --calibration: the files judged by
// Pillow and Python's zipfile (tests/device_check.py) and GDAL, the refusals
// as a user meets them, and the image counts Garmin devices live with.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "demo/DemoLibrary.h"
#include "support/CatalogueSupport.h"
#include "support/Program.h"
#include "support/TileBuilder.h"

namespace {

using testsupport::Outcome;
using testsupport::RunProgram;

// Runs the map command as a child process in a temporary folder and checks its exit status, its
// messages and the files it leaves, partly through outside readers. ScanDemo or ScanGrid comes
// first in each test, because a map request finds its tiles through the catalogue that the scan
// writes, and Cli names that catalogue in each run. GoogleTest builds a new fixture for each test,
// so dir_ starts empty and no test sees another's files.
class CliDevicesTest : public ::testing::Test {
 protected:
  // The catalogue and output names are relative, so they resolve inside dir_ and the messages show
  // them without a folder.
  Outcome Cli(std::vector<std::string> args) {
    args.insert(args.begin(), {"--db", "STBDB.bin"});
    return RunProgram(TESSARY_CLI, args, dir_.path());
  }
  void ScanDemo() {
    std::string error;
    // ASSERT_ returns only from this helper, so after a failure here the calling test still goes
    // on.
    ASSERT_TRUE(demo::WriteLibrary(testsupport::ToUtf8(dir_.path() / "demo"), &error)) << error;
    ASSERT_EQ(Cli({"scan", "demo/"}).exit, 0);
  }
  // columns × rows tiles with holes for pixels on the 3251 m grid from the
  // north-west corner (300000, 2800000), catalogued.
  void ScanGrid(int columns, int rows) {
    const std::string folder = dir_ / "grid";
    std::filesystem::create_directory(testsupport::FromUtf8(folder));
    for (int c = 0; c < columns; ++c) {
      for (int r = 0; r < rows; ++r) {
        char name[32];
        std::snprintf(name, sizeof name, "M%03d%03d.stb", 100 + c, 100 + r);
        // Y falls as r grows because rows run south: column 22, row 21 lies at (371522, 2731729).
        // Whole numbers below 2^24 are exact in a float, so the 3251 m step is never rounded.
        testsupport::WriteSparseTile(folder, name, 300000.0f + 3251.0f * c,
                                     2800000.0f - 3251.0f * r);
      }
    }
    ASSERT_EQ(Cli({"scan", "grid/"}).exit, 0);
  }

  testsupport::TempDir dir_;
};

TEST_F(CliDevicesTest, PngKmzAndCalibrationAreWhatTheirReadersExpect) {
  ScanDemo();
  const std::vector<std::string> rect = {"map", "302500", "2787500", "5", "3"};
  // Each call extends its own copy of rect, so all the files show the same ground. At 3251 / 1024
  // m a pixel, 5 km and 3 km come to 1574.9 and 944.9 pixels, cut to 1574 × 944.
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> args = rect;
    args.insert(args.end(), more.begin(), more.end());
    return Cli(args);
  };
  ASSERT_EQ(with({"m.bmp"}).exit, 0);
  const Outcome png = with({"m.png", "--world-file", "--calibration", "--datum", "twd67"});
  ASSERT_EQ(png.exit, 0) << png.err;
  EXPECT_EQ(png.out,
            "m.png: 1574 × 944 px, 4-bit, 44 KiB; world file m.pgw; coordinate system "
            "m.png.aux.xml; calibration m.map\n");
  const Outcome kmz = with({"m.kmz", "--datum", "twd97", "--title", "陽明山"});
  ASSERT_EQ(kmz.exit, 0) << kmz.err;
  EXPECT_NE(kmz.out.find("m.kmz: 1574 × 944 px, 4 JPEG images"), std::string::npos) << kmz.out;
  const Outcome check = RunProgram(
      "/usr/bin/python3",
      {std::string(TESSARY_SOURCE_DIR) + "/tests/device_check.py", "m.bmp", "m.png", "m.kmz"},
      dir_.path());
  EXPECT_EQ(check.exit, 0) << check.out << check.err;

  // GDAL places the PNG by its world file and .aux.xml, and the image by
  // its calibration, at the same corner.
  const Outcome info = RunProgram("/usr/bin/gdalinfo", {"m.png"}, dir_.path());
  // A world file holds six numbers and no coordinate system, so the datum's name has to come from
  // the .aux.xml.
  EXPECT_NE(info.out.find("TWD67 / TM2 zone 121"), std::string::npos) << info.out;
  const Outcome map = RunProgram("/usr/bin/gdalinfo", {"m.map"}, dir_.path());
  EXPECT_NE(map.out.find("Driver: MAP/OziExplorer"), std::string::npos) << map.out;
  EXPECT_NE(map.out.find("Size is 1574, 944"), std::string::npos) << map.out;
}

// Status 2 marks options that do not go with the kind of output; an unusable file ending or an
// unknown datum gives 1.
TEST_F(CliDevicesTest, RefusalsSayWhyAndWriteNothing) {
  ScanDemo();
  struct Case {
    std::vector<std::string> args;
    int exit;
    const char* says;
  } cases[] = {
      {{"m.jpg"}, 1, "its name must end in one of .bmp (bitmap), .pdf (PDF), .png (PNG), .kmz"},
      {{"m.kmz"}, 1, "which datum the tile library uses is not known"},
      {{"m.png", "--calibration"}, 1, "which datum the tile library uses is not known"},
      {{"m.kmz", "--world-file", "--datum", "twd97"}, 2, "are for OUT.bmp and OUT.png"},
      {{"m.png", "--title", "x"}, 2, "--title for OUT.pdf, OUT.kmz and --calibration"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"map", "302500", "2787500", "5", "3"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // args[5] is OUT, after map, X, Y, W and H.
    SCOPED_TRACE(args[5]);
    const Outcome out = Cli(args);
    EXPECT_EQ(out.exit, c.exit);
    EXPECT_NE(out.err.find(c.says), std::string::npos) << out.err;
  }
  // The datum is given, so that the lack of tiles is the reason for this refusal.
  const Outcome off = Cli({"map", "900000", "2787500", "5", "3", "m.kmz", "--datum", "twd97"});
  EXPECT_NE(off.err.find("no catalogued tile covers the rectangle"), std::string::npos) << off.err;
  // One listing serves all six runs: a file left by any of them, even a partial one, would show
  // here.
  EXPECT_EQ(testsupport::FileNames(dir_.path()),
            (std::vector<std::string>{"STBDB.bin", "STBDB.bin.lock", "demo"}));
}

TEST_F(CliDevicesTest, OverAHundredImagesWarnsAndOverFiveHundredAsksFirst) {
  // Both maps start at the grid's north-west corner, so the images follow whole tiles: 33 / 3.251
  // = 10.2 and 30 / 3.251 = 9.2 round up to 11 × 10 = 110. 72 and 69 km round up to 23 × 22 = 506,
  // which takes every tile of this grid.
  ScanGrid(23, 22);
  // 11 × 10 tiles: written, with the warning.
  const Outcome many =
      Cli({"map", "300000", "2800000", "33", "30", "m.kmz", "--datum", "twd97"});
  ASSERT_EQ(many.exit, 0) << many.err;
  EXPECT_NE(many.err.find("warning: 110 images; most Garmin models show only 100"),
            std::string::npos)
      << many.err;
  // 23 × 22 tiles: refused unless forced.
  const Outcome most =
      Cli({"map", "300000", "2800000", "72", "69", "big.kmz", "--datum", "twd97"});
  EXPECT_EQ(most.exit, 1);
  EXPECT_NE(most.err.find("big.kmz would be 506 images, more than the 500 images"),
            std::string::npos)
      << most.err;
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "big.kmz"));
  // Only --force differs from the refused request, so the image count alone was what stopped it.
  const Outcome forced =
      Cli({"map", "300000", "2800000", "72", "69", "big.kmz", "--datum", "twd97", "--force"});
  EXPECT_EQ(forced.exit, 0) << forced.err;
  EXPECT_NE(forced.out.find("506 JPEG images"), std::string::npos) << forced.out;
}

}  // namespace
