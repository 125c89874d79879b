// What a sheet gives a compass user, judged on poppler's rendering and
// text: the magnetic lines' angle and spacing, the diagram's figures
// against tessary-cli declination, the grid-reference box; and the
// worked reference itself.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "print/Compass.h"
#include "print/PrintFile.h"
#include "support/Program.h"
#include "support/TileBuilder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Outcome;
using testsupport::RunProgram;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

constexpr const char* kCentreX = "305498.5546875";
constexpr const char* kCentreY = "2784501.4453125";

class CompassSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One white tile under 304000…307251, 2782749…2786000, so that only the
    // drawing shows.
    testsupport::TileParams white;
    white.palette[0] = 0xFFFFFF;
    white.pixel = [](int, int) { return 0; };
    fs::create_directory(dir_.path() / "tiles");
    testsupport::WriteTile(dir_.path() / "tiles", "M001001.stb", white);
    ASSERT_EQ(Cli({"scan", "tiles/"}).exit, 0);
  }
  Outcome Cli(std::vector<std::string> args) {
    args.insert(args.begin(), {"--db", "STBDB.bin"});
    return RunProgram(TESSARY_CLI, args, dir_.path());
  }
  Outcome Run(const std::string& program, const std::vector<std::string>& args) {
    return RunProgram(program, args, dir_.path());
  }
  // The figure after `label` in tessary-cli declination's output at the
  // grid point, on the date the sheets carry.
  double Declination(const char* x, const char* y, const std::string& label) {
    const Outcome o = Cli({"declination", "--date", print::Today(), "--datum", "twd97", x, y});
    EXPECT_EQ(o.exit, 0) << o.err;
    double value = NAN;
    const size_t at = o.out.find(label);
    if (at != std::string::npos) std::sscanf(o.out.c_str() + at + label.size(), "%lf", &value);
    return value;
  }

  testsupport::TempDir dir_;
};

// The centres of the runs of violet pixels along row y of a binary PPM.
std::vector<double> VioletRuns(const std::vector<uint8_t>& ppm, int width, size_t offset, int y) {
  std::vector<double> centres;
  double sum = 0, n = 0;
  for (int x = 0; x <= width; ++x) {
    const uint8_t* p = &ppm[offset + (static_cast<size_t>(y) * width + std::min(x, width - 1)) * 3];
    // The lines' colour (0.55 0.1 0.75) and its blend with white.
    const bool violet = x < width && p[2] > p[1] + 60 && p[0] > p[1] + 30;
    if (violet) {
      const double weight = p[2] - p[1];
      sum += weight * x, n += weight;
    } else if (n > 0) {
      centres.push_back(sum / n);
      sum = n = 0;
    }
  }
  return centres;
}

TEST_F(CompassSheetTest, MagneticLinesLieAtTheGridMagneticAngle40MillimetresApart) {
  // 3 km square: 944 pixels of 3251/1024 m, its centre 1498.55 m in from
  // the north-west corner.
  ASSERT_EQ(Cli({"map", "304000", "2786000", "3", "3", "m.pdf", "--datum", "twd97", "--grid",
                 "none", "--magnetic-lines"})
                .exit,
            0);
  ASSERT_EQ(Run("/usr/bin/pdftoppm", {"-r", "254", "m.pdf", "m"}).exit, 0);
  const std::vector<uint8_t> ppm = testsupport::ReadBytes(dir_.path() / "m-1.ppm");
  int width = 0, height = 0, consumed = 0;
  ASSERT_EQ(std::sscanf(reinterpret_cast<const char*>(ppm.data()), "P6 %d %d 255%n", &width,
                        &height, &consumed),
            2);
  const size_t offset = static_cast<size_t>(consumed) + 1;
  // Two rows inside the frame (at 254 dpi it spans 1200 pixels from row
  // 250), 1000 pixels apart, clear of the tick labels near its edges.
  const int upper = 330, lower = 1330;
  const std::vector<double> top = VioletRuns(ppm, width, offset, upper);
  const std::vector<double> bottom = VioletRuns(ppm, width, offset, lower);
  ASSERT_GE(top.size(), 2u);
  ASSERT_EQ(top.size(), bottom.size());

  const double expected = Declination(kCentreX, kCentreY, "grid-magnetic");
  ASSERT_LT(expected, -3.0);  // magnetic north lies west of grid north here
  for (size_t i = 0; i < top.size(); ++i) {
    // Going north the line runs west: its angle from grid north, east positive.
    const double angle = std::atan2(top[i] - bottom[i], lower - upper) * 180 / M_PI;
    EXPECT_NEAR(angle, expected, 0.1) << "line " << i;
    if (i > 0) {
      // 1 km apart across the lines: 400 pixels at 254 dpi and 1:25 000.
      const double across = (top[i] - top[i - 1]) * std::cos(expected * M_PI / 180);
      EXPECT_NEAR(across, 400.0, 1.0) << "line " << i;
    }
  }
}

TEST_F(CompassSheetTest, DiagramGivesTheFiguresOfTheDeclinationCommandAtTheCentre) {
  ASSERT_EQ(Cli({"map", "304000", "2786000", "3", "3", "d.pdf", "--datum", "twd97"}).exit, 0);
  const std::string text = Run("/usr/bin/pdftotext", {"d.pdf", "-"}).out;
  const double angle = Declination(kCentreX, kCentreY, "grid-magnetic");
  const double declination = Declination(kCentreX, kCentreY, "declination");
  char expected[128];
  std::snprintf(expected, sizeof expected, "Grid-magnetic angle %.1f\xC2\xB0 W, %.0f mils",
                std::fabs(angle), std::fabs(angle) * 6400 / 360);
  EXPECT_TRUE(Has(text, expected)) << expected << "\n" << text;
  std::snprintf(expected, sizeof expected, "Declination %.2f\xC2\xB0 W, WMM2025, %s",
                std::fabs(declination), print::Today().c_str());
  EXPECT_TRUE(Has(text, expected)) << expected << "\n" << text;
  EXPECT_TRUE(Has(text, "a year; diagram not to scale")) << text;
  // The box, worked on the centre's 100 m square.
  EXPECT_TRUE(Has(text, "(305.4, 2784.5) \xE2\x86\x92 054 845")) << text;
  EXPECT_TRUE(Has(text, "the line west of the point 05, tenths east 4; the line south 84, "
                        "tenths north 5"))
      << text;
  EXPECT_EQ(Run("/usr/bin/qpdf", {"--check", "d.pdf"}).exit, 0);
}

TEST_F(CompassSheetTest, WithoutADatumTheSheetSaysWhyItHasNoDiagram) {
  ASSERT_EQ(Cli({"map", "304000", "2786000", "3", "3", "p.pdf"}).exit, 0);
  const std::string text = Run("/usr/bin/pdftotext", {"p.pdf", "-"}).out;
  EXPECT_TRUE(Has(text, "No declination diagram: no datum given")) << text;
  EXPECT_FALSE(Has(text, "Grid-magnetic")) << text;
  // The grid-reference box needs the grid only.
  EXPECT_TRUE(Has(text, "054 845")) << text;
  ASSERT_EQ(Cli({"map", "304000", "2786000", "3", "3", "n.pdf", "--grid", "none"}).exit, 0);
  EXPECT_FALSE(Has(Run("/usr/bin/pdftotext", {"n.pdf", "-"}).out, "Grid reference"));
  // Lines to draw need magnetic north on the grid, and a sheet.
  const Outcome lines = Cli({"map", "304000", "2786000", "3", "3", "l.pdf", "--magnetic-lines"});
  EXPECT_EQ(lines.exit, 2);
  EXPECT_TRUE(Has(lines.err, "needs the library's datum")) << lines.err;
  EXPECT_FALSE(fs::exists(dir_.path() / "l.pdf"));
  EXPECT_EQ(Cli({"map", "304000", "2786000", "3", "3", "l.bmp", "--magnetic-lines"}).exit, 2);
}

TEST(GridReference, IsTheHundredMetreSquareBelowTheCentre) {
  struct Case {
    print::Ground ground;
    const char* point;
    const char* figures;
  };
  const Case cases[] = {
      {{304000, 2787000, 1000, 1800}, "(304.5, 2786.1)", "045 861"},
      {{299950, 2700050, 100, 100}, "(300.0, 2700.0)", "000 000"},
      {{249000, 2500000, 1000, 1000}, "(249.5, 2499.5)", "495 995"},
  };
  for (const Case& c : cases) {
    const print::GridReference r = print::GridReferenceOf(c.ground);
    EXPECT_EQ(r.point, c.point);
    EXPECT_EQ(r.figures, c.figures);
  }
}

}  // namespace
