// tessary-cli map … OUT.pdf, judged by other programs: qpdf checks the file's
// structure, poppler's tools read its page, its image and its drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "demo/DemoLibrary.h"
#include "support/Program.h"
#include "support/TileBuilder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Outcome;
using testsupport::RunProgram;

struct Picture {
  int width = 0, height = 0, channels = 0;
  std::vector<uint8_t> samples;  // rows top first as the file has them
};

// A binary PPM (P6) or PGM (P5) with a maxval of 255.
Picture ReadNetpbm(const fs::path& path) {
  const std::vector<uint8_t> bytes = testsupport::ReadBytes(path);
  Picture p;
  char magic[3] = {};
  int maxval = 0, consumed = 0;
  const std::string head(bytes.begin(), bytes.begin() + std::min<size_t>(64, bytes.size()));
  if (std::sscanf(head.c_str(), "%2s %d %d %d%n", magic, &p.width, &p.height, &maxval,
                  &consumed) != 4 ||
      maxval != 255) {
    ADD_FAILURE() << "not a netpbm picture: " << path;
    return p;
  }
  p.channels = std::string(magic) == "P6" ? 3 : 1;
  p.samples.assign(bytes.begin() + consumed + 1, bytes.end());
  EXPECT_EQ(p.samples.size(), static_cast<size_t>(p.width) * p.height * p.channels);
  return p;
}

// How many pixels of image differ from the bitmap's part whose north-west
// corner is (x0, y0), both counted from the map's north-west corner. The
// image's rows are top first, as a picture's are; the bitmap stores its
// rows south first.
int Differing(const Picture& image, const std::vector<uint8_t>& bmp, int x0, int y0) {
  const uint32_t offset = bmp[10] | bmp[11] << 8 | bmp[12] << 16 | uint32_t{bmp[13]} << 24;
  const int width = bmp[18] | bmp[19] << 8, height = bmp[22] | bmp[23] << 8;
  const size_t stride = ((width + 1) / 2 + 3) & ~size_t{3};
  int differing = 0;
  for (int r = 0; r < image.height; ++r) {
    // The image's row r is the map's row y0 + r from the north.
    const size_t stored = static_cast<size_t>(height - 1 - (y0 + r));
    for (int x = 0; x < image.width; ++x) {
      const uint8_t pair = bmp[offset + stored * stride + (x0 + x) / 2];
      const int index = (x0 + x) % 2 == 0 ? pair >> 4 : pair & 15;
      const uint8_t* quad = &bmp[54 + 4 * index];  // blue, green, red
      const uint8_t* rgb = &image.samples[(static_cast<size_t>(r) * image.width + x) * 3];
      if (rgb[0] != quad[2] || rgb[1] != quad[1] || rgb[2] != quad[0]) ++differing;
    }
  }
  return differing;
}

class CliPrintTest : public ::testing::Test {
 protected:
  Outcome Run(const std::string& program, const std::vector<std::string>& args) {
    return RunProgram(program, args, dir_.path());
  }
  Outcome Cli(std::vector<std::string> args) {
    args.insert(args.begin(), {"--db", "STBDB.bin"});
    return Run(TESSARY_CLI, args);
  }
  void ScanDemo() {
    std::string error;
    ASSERT_TRUE(demo::WriteLibrary(testsupport::ToUtf8(dir_.path() / "demo"), &error)) << error;
    ASSERT_EQ(Cli({"scan", "demo/"}).exit, 0);
  }
  // One white tile, so that only the drawing shows.
  void ScanWhiteTile() {
  testsupport::TileParams white;
  white.palette[0] = 0xFFFFFF;
  white.pixel = [](int, int) { return 0; };
  fs::create_directory(At("tiles"));
  testsupport::WriteTile(At("tiles"), "M001001.stb", white);
  ASSERT_EQ(Cli({"scan", "tiles/"}).exit, 0);
  }
  fs::path At(const std::string& name) const { return dir_.path() / name; }

  testsupport::TempDir dir_;
};

TEST_F(CliPrintTest, OneSheetHoldsTheBitmapsPixelsAtTrueScale) {
  ScanDemo();
  ASSERT_EQ(Cli({"map", "304000", "2786000", "2", "2", "map.bmp"}).exit, 0);
  const Outcome made = Cli({"map", "304000", "2786000", "2", "2", "Map.PDF", "--title", "Demo"});
  ASSERT_EQ(made.exit, 0) << made.err;
  EXPECT_EQ(made.out.rfind("Map.PDF: 629 × 629 px", 0), 0u) << made.out;

  const Outcome check = Run("/usr/bin/qpdf", {"--check", "Map.PDF"});
  EXPECT_EQ(check.exit, 0) << check.out << check.err;
  EXPECT_NE(check.out.find("No syntax or stream encoding errors"), std::string::npos);
  const Outcome info = Run("/usr/bin/pdfinfo", {"Map.PDF"});
  EXPECT_NE(info.out.find("Page size:       595 x 842 pts (A4)"), std::string::npos) << info.out;
  const size_t pages = info.out.find("Pages:");
  ASSERT_NE(pages, std::string::npos) << info.out;
  EXPECT_EQ(std::strtol(info.out.c_str() + pages + 6, nullptr, 10), 1) << info.out;

  // One image: 629 × 629, indexed, one component of 4 bits, 200 px/inch.
  const Outcome list = Run("/usr/bin/pdfimages", {"-list", "Map.PDF"});
  ASSERT_EQ(list.exit, 0);
  const size_t line = list.out.find("\n   1     0 image");
  ASSERT_NE(line, std::string::npos) << list.out;
  char type[16], color[16];
  int width = 0, height = 0, comp = 0, bpc = 0, ppi = 0;
  ASSERT_EQ(std::sscanf(list.out.c_str() + line, " 1 0 %15s %d %d %15s %d %d %*s %*s %*d %*d %d",
                        type, &width, &height, color, &comp, &bpc, &ppi),
            7);
  EXPECT_EQ(std::string(color), "index");
  EXPECT_EQ(width, 629);
  EXPECT_EQ(height, 629);
  EXPECT_EQ(comp, 1);
  EXPECT_EQ(bpc, 4);
  EXPECT_EQ(ppi, 200);
  EXPECT_EQ(list.out.find("\n   1     1 image"), std::string::npos) << "a second image";

  // pdfimages gives the map right way up: the bitmap's pixels, pixel for
  // pixel.
  ASSERT_EQ(Run("/usr/bin/pdfimages", {"Map.PDF", "img"}).exit, 0);
  const Picture image = ReadNetpbm(At("img-000.ppm"));
  ASSERT_EQ(image.width, 629);
  ASSERT_EQ(image.height, 629);
  EXPECT_EQ(Differing(image, testsupport::ReadBytes(At("map.bmp")), 0, 0), 0);
}

// The image is stored top row first and drawn with no turn: a tile red in
// its north half and blue in its south shows so on the rendered page.
TEST_F(CliPrintTest, TheMapStandsRightWayUpOnThePage) {
  testsupport::TileParams halves;
  halves.palette[1] = 0xFF0000;
  halves.palette[2] = 0x0000FF;
  halves.pixel = [](int, int y) { return y < 512 ? 1 : 2; };
  fs::create_directory(At("tiles"));
  testsupport::WriteTile(At("tiles"), "M001001.stb", halves);
  ASSERT_EQ(Cli({"scan", "tiles/"}).exit, 0);
  ASSERT_EQ(Cli({"map", "304000", "2786000", "3", "3", "up.pdf", "--grid", "none"}).exit, 0);
  ASSERT_EQ(Run("/usr/bin/pdftoppm", {"-r", "50", "up.pdf", "up"}).exit, 0);
  const Picture page = ReadNetpbm(At("up-1.ppm"));
  // Mean rows of the red and of the blue samples: red above blue, and the
  // border between them 512 / 945 of the way down the frame.
  double red = 0, blue = 0, reds = 0, blues = 0;
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) {
      const uint8_t* rgb = &page.samples[(static_cast<size_t>(y) * page.width + x) * 3];
      if (rgb[0] > 200 && rgb[1] < 60 && rgb[2] < 60) red += y, ++reds;
      if (rgb[2] > 200 && rgb[0] < 60 && rgb[1] < 60) blue += y, ++blues;
    }
  }
  ASSERT_GT(reds, 0);
  ASSERT_GT(blues, 0);
  EXPECT_LT(red / reds, blue / blues);
  EXPECT_NEAR(reds / (reds + blues), 512.0 / 945, 0.02);
}

TEST_F(CliPrintTest, ALargerMapIsSplitIntoSheetsThatShareTenMillimetres) {
  ScanDemo();
  // 8 km square at 1:25 000 is 2519 px; an A4 sheet takes 1415 × 1850 of
  // them, the next one 1336 px east or 1771 px south: 79 px (10 mm) shared.
  ASSERT_EQ(Cli({"map", "304000", "2786000", "8", "8", "map.bmp"}).exit, 0);
  const Outcome made = Cli({"map", "304000", "2786000", "8", "8", "map.pdf", "--title", "Eight"});
  ASSERT_EQ(made.exit, 0) << made.err;
  const Outcome check = Run("/usr/bin/qpdf", {"--check", "map.pdf"});
  EXPECT_EQ(check.exit, 0) << check.out << check.err;

  // The index, then four sheets, every page A4 portrait.
  const Outcome info = Run("/usr/bin/pdfinfo", {"-f", "1", "-l", "9", "map.pdf"});
  EXPECT_NE(info.out.find("Pages:           5\n"), std::string::npos) << info.out;
  for (int page = 1; page <= 5; ++page) {
    EXPECT_NE(info.out.find("Page    " + std::to_string(page) + " size:  595 x 842 pts (A4)"),
              std::string::npos)
        << info.out;
  }
  const Outcome index = Run("/usr/bin/pdftotext", {"-f", "1", "-l", "1", "map.pdf", "-"});
  EXPECT_NE(index.out.find("Eight: index of sheets"), std::string::npos) << index.out;
  EXPECT_NE(index.out.find("4 sheets, 2 across and 2 down"), std::string::npos) << index.out;
  const Outcome third = Run("/usr/bin/pdftotext", {"-f", "4", "-l", "4", "map.pdf", "-"});
  EXPECT_NE(third.out.find("Sheet 3 of 4"), std::string::npos) << third.out;
  // Every page names the one font dictionary; each sheet's grid-reference
  // box sets Chinese in it, which a reader finds on every sheet, as it
  // finds the scale bar's text that the sheets share.
  for (int page = 2; page <= 5; ++page) {
    const std::string n = std::to_string(page);
    const Outcome text = Run("/usr/bin/pdftotext", {"-f", n, "-l", n, "map.pdf", "-"});
    EXPECT_EQ(text.err, "") << page;
    EXPECT_NE(text.out.find("\n1 km\n"), std::string::npos) << page << text.out;
    EXPECT_NE(text.out.find("1 km = 40 mm at 1:25 000 when printed at actual size"),
              std::string::npos)
        << page << text.out;
    EXPECT_NE(text.out.find("\xe5\x85\xad\xe4\xbd\x8d\xe5\xba\xa7\xe6\xa8\x99"),  // 六位座標
              std::string::npos)
        << page << text.out;
  }

  // Each sheet's image, at 200 px an inch, is its part of the bitmap.
  struct Sheet {
    int x, y, width, height;
  };
  const Sheet sheets[] = {
      {0, 0, 1415, 1850}, {1336, 0, 1183, 1850}, {0, 1771, 1415, 748}, {1336, 1771, 1183, 748}};
  const Outcome list = Run("/usr/bin/pdfimages", {"-list", "map.pdf"});
  ASSERT_EQ(Run("/usr/bin/pdfimages", {"map.pdf", "img"}).exit, 0);
  const std::vector<uint8_t> bmp = testsupport::ReadBytes(At("map.bmp"));
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE("sheet " + std::to_string(i + 1));
    const std::string page = "\n   " + std::to_string(i + 2) + "     " + std::to_string(i) + " image";
    const size_t line = list.out.find(page);
    ASSERT_NE(line, std::string::npos) << list.out;
    int width = 0, height = 0, ppi = 0;
    ASSERT_EQ(std::sscanf(list.out.c_str() + line, " %*d %*d %*s %d %d %*s %*d %*d %*s %*s %*d %*d %d",
                          &width, &height, &ppi),
              3);
    EXPECT_EQ(width, sheets[i].width);
    EXPECT_EQ(height, sheets[i].height);
    EXPECT_EQ(ppi, 200);
    char name[32];
    std::snprintf(name, sizeof name, "img-%03d.ppm", i);
    const Picture image = ReadNetpbm(At(name));
    ASSERT_EQ(image.width, sheets[i].width);
    ASSERT_EQ(image.height, sheets[i].height);
    EXPECT_EQ(Differing(image, bmp, sheets[i].x, sheets[i].y), 0);
  }
}

// Centres of the runs of dark samples along one row of a grey picture.
std::vector<double> DarkRuns(const Picture& p, int y, int threshold) {
  std::vector<double> centres;
  int start = -1;
  for (int x = 0; x <= p.width; ++x) {
    const bool dark = x < p.width && p.samples[static_cast<size_t>(y) * p.width + x] < threshold;
    if (dark && start < 0) start = x;
    if (!dark && start >= 0) {
      centres.push_back((start + x - 1) / 2.0);
      start = -1;
    }
  }
  return centres;
}

TEST_F(CliPrintTest, KilometreLinesLie40MillimetresApartAt25000) {
  ScanWhiteTile();
  // 3 km square from 304000, 2786000: lines at 304 (the frame), 305, 306.
  struct Case {
    const char* scale;
    double apart;  // pixels at 254 dpi, 10 a millimetre
  };
  for (const Case c : {Case{"25000", 400}, Case{"1:50000", 200}}) {
    ASSERT_EQ(Cli({"map", "304000", "2786000", "3", "3", "grid.pdf", "--scale", c.scale}).exit, 0);
    ASSERT_EQ(Run("/usr/bin/pdftoppm", {"-r", "254", "-gray", "grid.pdf", "grid"}).exit, 0);
    const Picture page = ReadNetpbm(At("grid-1.pgm"));
    ASSERT_EQ(page.width, 2100);  // A4's 595 pt at 254 dpi
    // A row through the map's middle: the frame's west edge, the lines at
    // 305 and 306 km; the east edge (305996 m) is the last.
    const std::vector<double> runs = DarkRuns(page, 400 + static_cast<int>(c.apart) * 3 / 2, 128);
    ASSERT_EQ(runs.size(), 4u) << c.scale;
    for (size_t i = 1; i + 1 < runs.size(); ++i) {
      EXPECT_NEAR(runs[i] - runs[i - 1], c.apart, 1.0) << c.scale << " line " << i;
    }
    fs::remove(At("grid-1.pgm"));
  }
}

TEST_F(CliPrintTest, BadSheetOptionsAreRefusedAndNothingIsWritten) {
  ScanDemo();
  testsupport::WriteBytes(At("old.pdf"), {'o', 'l', 'd'});
  struct Case {
    std::vector<std::string> options;
    int exit;
    const char* says;
  };
  const Case cases[] = {
      {{"--scale", "4999"}, 2, "--scale must be 1:N or N, N a whole number from 5000 to 100000"},
      {{"--scale", "1:4999"}, 2, "not '1:4999'"},
      {{"--scale", "1:"}, 2, "not '1:'"},
      {{"--scale", "100001"}, 2, "not '100001'"},
      {{"--scale", "25k"}, 2, "not '25k'"},
      {{"--paper", "a5"}, 2, "--paper must be a4, a3 or letter, not 'a5'"},
      {{"--orientation", "up"}, 2, "--orientation must be auto, portrait or landscape"},
      {{"--scale"}, 2, "--scale needs a value"},
      {{"--world-file"}, 2, "--world-file and --calibration are for OUT.bmp and OUT.png"},
      {{"--title", std::string(100, 'M')}, 1, "the title is wider than the sheet"},
      {{"--title", "a\x01b"}, 1, "without control characters"},
      {{"--grid", "utm"}, 2, "--grid must be none, km or km,other, not 'utm'"},
      {{"--grid", "km,other"}, 2, "which datum the tile library uses is not known"},
      {{"--grid", "km,other", "--datum", "twd97", "--zone", "119"}, 2, "in zone 121 only"},
      {{"--gpx", "walk.gpx"}, 2, "which datum the tile library uses is not known"},
      {{"--datum", "wgs72"}, 2, "must be twd97 or twd67, not 'wgs72'"},
      {{"--datum", "twd67", "--zone", "119"}, 2, "TWD67 is offered in zone 121 only"},
      {{"--paper", "letter", "--orientation", "portrait"}, 0, nullptr},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"map", "304000", "2786000", "2", "2", "old.pdf"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Outcome run = Cli(args);
    EXPECT_EQ(run.exit, c.exit) << c.options[0] << ": " << run.err;
    if (c.says) {
      EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
      EXPECT_EQ(testsupport::ReadBytes(At("old.pdf")), (std::vector<uint8_t>{'o', 'l', 'd'}));
    }
  }
  // A thousand sheets of A4 at 1:5000: refused, with what to change.
  testsupport::WriteBytes(At("old.pdf"), {'o', 'l', 'd'});
  const Outcome large = Cli({"map", "304000", "2786000", "28", "37", "old.pdf", "--scale", "5000"});
  EXPECT_EQ(large.exit, 1);
  EXPECT_NE(large.err.find("more sheets at that scale than one print holds"), std::string::npos)
      << large.err;
  EXPECT_EQ(testsupport::ReadBytes(At("old.pdf")), (std::vector<uint8_t>{'o', 'l', 'd'}));
  // A sheet beyond the datum's zone lies off the library too, and is
  // refused for that first, as a bitmap there is.
  const Outcome offGrid = Cli({"map", "-200000", "2786000", "2", "2", "old.pdf", "--datum", "twd97"});
  EXPECT_EQ(offGrid.exit, 1);
  EXPECT_NE(offGrid.err.find("no catalogued tile covers the rectangle"), std::string::npos)
      << offGrid.err;
  EXPECT_EQ(testsupport::ReadBytes(At("old.pdf")), (std::vector<uint8_t>{'o', 'l', 'd'}));
  // Sheet options say nothing to a bitmap.
  EXPECT_EQ(Cli({"map", "304000", "2786000", "2", "2", "m.bmp", "--scale", "25000"}).exit, 2);
}


// "NEATLINE=POLYGON ((x y,x y,...))" from gdalinfo: west, north, east, south.
bool NeatLine(const std::string& info, double (&edges)[4]) {
  const size_t at = info.find("NEATLINE=POLYGON ((");
  if (at == std::string::npos) return false;
  const char* p = info.c_str() + at + 19;
  edges[0] = edges[3] = 1e300, edges[1] = edges[2] = -1e300;
  for (int i = 0; i < 4; ++i) {
    char* end = nullptr;
    const double x = std::strtod(p, &end);
    const double y = std::strtod(end, &end);
    edges[0] = std::min(edges[0], x), edges[2] = std::max(edges[2], x);
    edges[3] = std::min(edges[3], y), edges[1] = std::max(edges[1], y);
    p = end + 1;
  }
  return true;
}

// The numbers of the first "[...]" on a line that starts with key, as a
// reader that goes through the file line by line finds them.
std::vector<double> LineArray(const std::string& file, const std::string& key) {
  std::vector<double> numbers;
  for (size_t at = 0; at < file.size();) {
    const size_t end = std::min(file.find('\n', at), file.size());
    const std::string line = file.substr(at, end - at);
    at = end + 1;
    if (line.rfind(key + " [", 0) != 0 || line.back() != ']') continue;
    const char* p = line.c_str() + key.size() + 2;
    for (char* next = nullptr;; p = next) {
      const double v = std::strtod(p, &next);
      if (next == p) break;
      numbers.push_back(v);
    }
    break;
  }
  return numbers;
}

// Metres between two latitude/longitude points a few kilometres apart.
double Apart(double lat1, double lon1, double lat2, double lon2) {
  const double north = (lat2 - lat1) * 111320;
  const double east = (lon2 - lon1) * 111320 * std::cos(lat1 * 3.14159265358979 / 180);
  return std::hypot(north, east);
}

// Whatever the library's datum, a sheet says where it lies in the terms a
// GPS and every reader use: GDAL reports TWD97's grid, which PROJ converts
// to WGS84 with no datum shift, and /GPTS holds WGS84 latitudes and
// longitudes; both put the frame's corners where the program's own
// conversion of them (held to PROJ in the geo tests) does, TWD67's through
// its four-parameter transformation. The words keep naming the grid drawn.
TEST_F(CliPrintTest, WithADatumTheSheetIsPlacedInWgs84TermsByEveryReader) {
  ScanDemo();
  struct Case {
    const char* datum;
    const char* zone;
    int epsg;
    const char* words;
  };
  // 4 km × 5 km: 1259 × 1574 pixels of 3251/1024 m from the north-west
  // corner; the corners south-west, north-west, north-east, south-east, as
  // /LPTS names them.
  const double pixel = 3251.0 / 1024;
  const double west = 304000, north = 2787000, east = west + 1259 * pixel,
               south = north - 1574 * pixel;
  const double corners[4][2] = {{west, south}, {west, north}, {east, north}, {east, south}};
  for (const Case& c :
       {Case{"twd97", "121", 3826, "Grid: TWD97 / TM2 121\xC2\xB0" "E (EPSG:3826), georeferenced"},
        Case{"twd97", "119", 3825, "Grid: TWD97 / TM2 119\xC2\xB0" "E (EPSG:3825), georeferenced"},
        Case{"twd67", "121", 3826,
             "Grid: TWD67 / TM2 121\xC2\xB0" "E (EPSG:3828), georeferenced in TWD97 / "
             "TM2 121\xC2\xB0" "E (EPSG:3826)"}}) {
    SCOPED_TRACE(std::string(c.datum) + " zone " + c.zone);
    const Outcome made = Cli({"map", "304000", "2787000", "4", "5", "geo.pdf", "--datum", c.datum,
                              "--zone", c.zone});
    ASSERT_EQ(made.exit, 0) << made.err;
    EXPECT_EQ(Run("/usr/bin/qpdf", {"--check", "geo.pdf"}).exit, 0);
    double wgs84[4][2];
    for (int i = 0; i < 4; ++i) {
      const Outcome o = Cli({"convert", "--from", c.datum, "--to", "wgs84", "--zone", c.zone,
                             std::to_string(corners[i][0]), std::to_string(corners[i][1])});
      ASSERT_EQ(std::sscanf(o.out.c_str(), "%lf %lf", &wgs84[i][0], &wgs84[i][1]), 2) << o.out;
    }

    const Outcome info = Run("/usr/bin/gdalinfo", {"geo.pdf"});
    ASSERT_EQ(info.exit, 0) << info.err;
    EXPECT_NE(info.out.find("Driver: PDF/Geospatial PDF"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("ID[\"EPSG\"," + std::to_string(c.epsg) + "]]"), std::string::npos)
        << info.out;
    // The neat line's corners, from the coordinate system GDAL reports to
    // WGS84 by PROJ, each within 2 m of a corner.
    const size_t at = info.out.find("NEATLINE=POLYGON ((");
    ASSERT_NE(at, std::string::npos) << info.out;
    std::string points;
    const char* p = info.out.c_str() + at + 19;
    for (int i = 0; i < 4; ++i) {
      char* end = nullptr;
      const double x = std::strtod(p, &end);
      const double y = std::strtod(end, &end);
      points += std::to_string(x) + " " + std::to_string(y) + "\n";
      p = end + 1;
    }
    const Outcome converted = Run(
        "/bin/sh", {"-c", "printf '" + points +
                              "' | gdaltransform -s_srs \"$(gdalsrsinfo --single-line -o wkt1 geo.pdf)\" "
                              "-t_srs EPSG:4326 -output_xy"});
    ASSERT_EQ(converted.exit, 0) << converted.err;
    std::istringstream lines(converted.out);
    double lon = 0, lat = 0;
    int matched = 0;
    while (lines >> lon >> lat) {
      double nearest = 1e300;
      for (const auto& w : wgs84) nearest = std::min(nearest, Apart(lat, lon, w[0], w[1]));
      EXPECT_LT(nearest, 2.0) << lat << " " << lon;
      ++matched;
    }
    EXPECT_EQ(matched, 4) << converted.out;

    // A reader that goes by lines: the frame, its unit square and its
    // corners' WGS84 latitudes and longitudes, each whole on a line.
    const std::vector<uint8_t> bytes = testsupport::ReadBytes(At("geo.pdf"));
    const std::string file(bytes.begin(), bytes.end());
    EXPECT_EQ(LineArray(file, "/BBox"), (std::vector<double>{70.894, 204.529, 524.106, 771.134}));
    EXPECT_EQ(LineArray(file, "/LPTS"), (std::vector<double>{0, 0, 0, 1, 1, 1, 1, 0}));
    const std::vector<double> gpts = LineArray(file, "/GPTS");
    ASSERT_EQ(gpts.size(), 8u);
    for (int i = 0; i < 4; ++i) {
      EXPECT_LT(Apart(gpts[2 * i], gpts[2 * i + 1], wgs84[i][0], wgs84[i][1]), 2.0) << "corner " << i;
    }
    for (const std::string& line :
         {std::string("/Type /Viewport"), "/EPSG " + std::to_string(c.epsg),
          "/WKT (PROJCS[\"TWD97 / TM2 zone " + std::string(c.zone) + "\""}) {
      EXPECT_NE(file.find("\n" + line), std::string::npos) << line;
    }
    EXPECT_EQ(file.find("/ObjStm"), std::string::npos);

    const Outcome text = Run("/usr/bin/pdftotext", {"geo.pdf", "-"});
    EXPECT_NE(text.out.find(c.words), std::string::npos) << text.out;
    if (std::string(c.zone) == "121") {
      EXPECT_NE(text.out.find("true north 0\xC2\xB0" "14' west of grid north"), std::string::npos)
          << text.out;
    }
    // The TWD97 frame spans 121°32'09"–121°34'31" E and 25°08'43"–25°11'26" N
    // (PROJ's cs2cs); a TWD67 library's same grid lies about 850 m away.
    if (c.epsg == 3826 && std::string(c.datum) == "twd97") {
      for (const char* tick : {"121\xC2\xB0" "33'E", "121\xC2\xB0" "34'E", "25\xC2\xB0" "09'N",
                               "25\xC2\xB0" "11'N"}) {
        EXPECT_NE(text.out.find(tick), std::string::npos) << tick << "\n" << text.out;
      }
    }
  }
  // Without a datum: a plain print, with no coordinate system, and it says so.
  ASSERT_EQ(Cli({"map", "304000", "2787000", "4", "5", "plain.pdf"}).exit, 0);
  EXPECT_EQ(Run("/usr/bin/gdalinfo", {"plain.pdf"}).out.find("Coordinate System is:\nPROJCRS"),
            std::string::npos);
  EXPECT_NE(Run("/usr/bin/pdftotext", {"plain.pdf", "-"}).out.find("no datum given, a plain print"),
            std::string::npos);
}

// Each sheet of a larger map places its own frame (its pixels' outer
// edges); the index page, which shows them all, places none.
TEST_F(CliPrintTest, WithADatumEachSheetCarriesItsOwnNeatLine) {
  ScanDemo();
  const Outcome made = Cli(
      {"map", "304000", "2786000", "8", "8", "geo.pdf", "--datum", "twd97", "--grid", "km,other"});
  ASSERT_EQ(made.exit, 0) << made.err;
  EXPECT_EQ(Run("/usr/bin/qpdf", {"--check", "geo.pdf"}).exit, 0);
  EXPECT_EQ(Run("/usr/bin/gdalinfo", {"PDF:1:geo.pdf"}).out.find("NEATLINE"), std::string::npos);
  // Sheets 1415 or 1183 px wide, 1850 or 748 high, 1336 and 1771 px apart.
  const double pixel = 3251.0 / 1024;
  struct Sheet {
    int x, y, width, height;
  };
  const Sheet sheets[] = {
      {0, 0, 1415, 1850}, {1336, 0, 1183, 1850}, {0, 1771, 1415, 748}, {1336, 1771, 1183, 748}};
  for (int i = 0; i < 4; ++i) {
    const Sheet& s = sheets[i];
    const Outcome info = Run("/usr/bin/gdalinfo", {"PDF:" + std::to_string(i + 2) + ":geo.pdf"});
    ASSERT_EQ(info.exit, 0) << info.err;
    EXPECT_NE(info.out.find("ID[\"EPSG\",3826]]"), std::string::npos) << info.out;
    double edges[4];
    ASSERT_TRUE(NeatLine(info.out, edges)) << info.out;
    const double expected[4] = {304000 + s.x * pixel, 2786000 - s.y * pixel,
                                304000 + (s.x + s.width) * pixel,
                                2786000 - (s.y + s.height) * pixel};
    for (int e = 0; e < 4; ++e) EXPECT_NEAR(edges[e], expected[e], 0.01) << "sheet " << i + 1;
  }
  // The sheets' objects lie in page order, so that a reader that goes by
  // lines and takes the first /GPTS places sheet 1: the north-west corners
  // (the second point of each) in file order are sheet 1's, 2's, 3's, 4's.
  const std::vector<uint8_t> bytes = testsupport::ReadBytes(At("geo.pdf"));
  const std::string file(bytes.begin(), bytes.end());
  std::vector<std::pair<double, double>> northWest;
  for (size_t at = file.find("\n/GPTS ["); at != std::string::npos;
       at = file.find("\n/GPTS [", at + 1)) {
    const std::vector<double> gpts = LineArray(file.substr(at + 1), "/GPTS");
    ASSERT_EQ(gpts.size(), 8u);
    northWest.push_back({gpts[2], gpts[3]});
  }
  ASSERT_EQ(northWest.size(), 4u);
  // 1771 px (5.6 km, 0.05 degrees) between the rows, 1336 px (4.2 km,
  // 0.04 degrees) between the columns.
  EXPECT_NEAR(northWest[0].first, northWest[1].first, 0.001);
  EXPECT_GT(northWest[0].first - northWest[2].first, 0.04);
  EXPECT_NEAR(northWest[2].first, northWest[3].first, 0.001);
  EXPECT_NEAR(northWest[0].second, northWest[2].second, 0.001);
  EXPECT_GT(northWest[1].second - northWest[0].second, 0.03);
  EXPECT_NEAR(northWest[1].second, northWest[3].second, 0.001);
}

// A GPX file of the given waypoints and track points (latitude, longitude).
void WriteGpx(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& waypoints,
              const std::vector<std::pair<std::string, std::string>>& track) {
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"test\" "
      "xmlns=\"http://www.topografix.com/GPX/1/1\">\n";
  for (const auto& [lat, lon] : waypoints) text += "<wpt lat=\"" + lat + "\" lon=\"" + lon + "\"/>\n";
  text += "<trk><trkseg>\n";
  for (const auto& [lat, lon] : track) text += "<trkpt lat=\"" + lat + "\" lon=\"" + lon + "\"/>\n";
  text += "</trkseg></trk></gpx>\n";
  testsupport::WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

TEST_F(CliPrintTest, TrackPointsLieWhereTheirCoordinatesSay) {
  ScanWhiteTile();
  // Grid points as latitude/longitude, by the program's own conversion
  // (held to PROJ in the geo tests): a waypoint at 305500 2785500 and a
  // one-point track at 306500 2786500, each midway between kilometre lines.
  auto latLon = [&](const char* x, const char* y) {
    const Outcome o = Cli({"convert", "--from", "twd97", "--to", "wgs84", x, y});
    EXPECT_EQ(o.exit, 0) << o.err;
    const size_t space = o.out.find(' ');
    return std::make_pair(o.out.substr(0, space), o.out.substr(space + 1, o.out.size() - space - 2));
  };
  WriteGpx(At("walk.gpx"), {latLon("305500", "2785500")}, {latLon("306500", "2786500")});
  const Outcome made = Cli({"map", "304000", "2787000", "3", "3", "walk.pdf", "--gpx", "walk.gpx",
                            "--datum", "twd97", "--grid", "km"});
  ASSERT_EQ(made.exit, 0) << made.err;
  EXPECT_EQ(made.err.find("runs beyond"), std::string::npos) << made.err;
  ASSERT_EQ(Run("/usr/bin/pdftoppm", {"-r", "254", "walk.pdf", "walk"}).exit, 0);
  const Picture page = ReadNetpbm(At("walk-1.ppm"));
  // The kilometre lines: dark grey samples along a row and a column clear
  // of the marks; at 254 dpi 1 km is 400 pixels.
  Picture grey{page.width, page.height, 1, {}};
  for (size_t i = 0; i < page.samples.size(); i += 3) {
    const bool dark = page.samples[i] < 100 && page.samples[i + 1] < 100 && page.samples[i + 2] < 100;
    grey.samples.push_back(dark ? 0 : 255);
  }
  // The frame spans rows 250 to 1450; row 1000 lies clear of the lines of
  // northing, the ticks and the marks. Columns: west edge, 305, 306, east.
  const std::vector<double> columns = DarkRuns(grey, 1000, 128);
  ASSERT_EQ(columns.size(), 4u);
  Picture turned{page.height, page.width, 1, std::vector<uint8_t>(grey.samples.size())};
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) {
      turned.samples[static_cast<size_t>(x) * page.height + y] = grey.samples[static_cast<size_t>(y) * page.width + x];
    }
  }
  // West of the 305 km line and east of the latitude labels.
  const std::vector<double> rows = DarkRuns(turned, static_cast<int>(columns[0]) + 150, 128);
  ASSERT_GE(rows.size(), 3u);  // north edge, 2786, 2785
  // The centre of the red samples in the square around each point.
  auto redCentre = [&](double cx, double cy) {
    double sx = 0, sy = 0, n = 0;
    for (int y = static_cast<int>(cy) - 40; y <= cy + 40; ++y) {
      for (int x = static_cast<int>(cx) - 40; x <= cx + 40; ++x) {
        const uint8_t* rgb = &page.samples[(static_cast<size_t>(y) * page.width + x) * 3];
        if (rgb[0] > 150 && rgb[1] < 100) sx += x, sy += y, ++n;
      }
    }
    EXPECT_GT(n, 0) << cx << " " << cy;
    return std::make_pair(sx / n, sy / n);
  };
  const auto waypoint = redCentre(columns[1] + 200, rows[2] - 200);
  EXPECT_NEAR(waypoint.first, columns[1] + 200, 1.0);
  EXPECT_NEAR(waypoint.second, rows[2] - 200, 1.0);
  const auto trackPoint = redCentre(columns[2] + 200, rows[0] + 200);
  EXPECT_NEAR(trackPoint.first, columns[2] + 200, 1.0);
  EXPECT_NEAR(trackPoint.second, rows[1] - 200, 1.0);

  // A track that leaves the rectangle is drawn cut at the frame, and said.
  WriteGpx(At("long.gpx"), {}, {latLon("305500", "2785500"), latLon("309000", "2785500")});
  const Outcome cut = Cli({"map", "304000", "2787000", "3", "3", "cut.pdf", "--gpx", "long.gpx",
                           "--datum", "twd97"});
  ASSERT_EQ(cut.exit, 0) << cut.err;
  EXPECT_NE(cut.err.find("the track of long.gpx runs beyond the rectangle"), std::string::npos)
      << cut.err;
  EXPECT_NE(Run("/usr/bin/pdftotext", {"cut.pdf", "-"}).out.find("cut at the frame"),
            std::string::npos);
}

// One white tile at the west end of a 10 km strip: the first of three
// portrait sheets shows it and the ground east of it hatched, the other two
// have no tile at all and are left out; the index says so.
TEST_F(CliPrintTest, GroundWithoutTilesIsHatchedAndSheetsWithoutAnyAreLeftOut) {
  ScanWhiteTile();
  const Outcome made = Cli({"map", "304000", "2786000", "10", "3", "gap.pdf", "--grid", "none",
                            "--orientation", "portrait"});
  ASSERT_EQ(made.exit, 0) << made.err;
  EXPECT_NE(made.err.find("% of the map has no tile"), std::string::npos) << made.err;
  const Outcome check = Run("/usr/bin/qpdf", {"--check", "gap.pdf"});
  EXPECT_EQ(check.exit, 0) << check.out << check.err;
  const Outcome info = Run("/usr/bin/pdfinfo", {"gap.pdf"});
  EXPECT_NE(info.out.find("Pages:           2\n"), std::string::npos) << info.out;
  const std::string index = Run("/usr/bin/pdftotext", {"-f", "1", "-l", "1", "gap.pdf", "-"}).out;
  EXPECT_NE(index.find("3 sheets, 3 across and 1 down"), std::string::npos) << index;
  EXPECT_NE(index.find("Sheets 2 and 3 left out: no tile covers their ground"), std::string::npos)
      << index;
  const std::string sheet = Run("/usr/bin/pdftotext", {"-f", "2", "-l", "2", "gap.pdf", "-"}).out;
  EXPECT_NE(sheet.find("Sheet 1 of 3"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("no tile"), std::string::npos) << sheet;

  // A row across the frame's north part, at 100 dpi (a map pixel is half a
  // sample): white over the tile's 1024 pixels, hatch lines east of them.
  ASSERT_EQ(Run("/usr/bin/pdftoppm", {"-r", "100", "-gray", "-f", "2", "-l", "2", "gap.pdf", "g"})
                .exit,
            0);
  const Picture page = ReadNetpbm(At("g-2.pgm"));
  ASSERT_GT(page.height, 200);
  const std::vector<double> frame = DarkRuns(page, 200, 100);  // the frame's west and east edges
  ASSERT_EQ(frame.size(), 2u);
  const std::vector<double> marks = DarkRuns(page, 200, 200);
  int hatch = 0;
  for (const double x : marks) {
    if (x <= frame[0] + 1 || x >= frame[1] - 1) continue;
    EXPECT_GT(x, frame[0] + 1024 / 2.0 - 2) << "a mark over the tile";
    ++hatch;
  }
  EXPECT_GE(hatch, 10) << "the hatch east of the tile";
}

// Chinese in the title and a waypoint's name: set in a subset of the
// system's Ming font, embedded, so that every reader shows it, and mapped
// back to Unicode, so that it can be searched and copied.
TEST_F(CliPrintTest, ChineseTextIsSetInAnEmbeddedSubsetOfTheSystemsFont) {
  ScanDemo();
  const Outcome at = Cli({"convert", "--from", "twd97", "--to", "wgs84", "305000", "2785000"});
  ASSERT_EQ(at.exit, 0) << at.err;
  const size_t space = at.out.find(' ');
  const std::string peak = "\xe6\x93\x8e\xe5\xa4\xa9\xe5\xb4\x97";  // 擎天崗
  const std::string gpx =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"test\" "
      "xmlns=\"http://www.topografix.com/GPX/1/1\">\n<wpt lat=\"" + at.out.substr(0, space) +
      "\" lon=\"" + at.out.substr(space + 1, at.out.size() - space - 2) + "\"><name>" + peak +
      "</name></wpt>\n</gpx>\n";
  testsupport::WriteBytes(At("peak.gpx"), std::vector<uint8_t>(gpx.begin(), gpx.end()));
  const std::string title = "\xe4\xb8\x83\xe6\x98\x9f\xe5\xb1\xb1 Qixing";  // 七星山
  const Outcome made = Cli({"map", "304000", "2786000", "2", "2", "t.pdf", "--title", title,
                            "--gpx", "peak.gpx", "--datum", "twd97"});
  ASSERT_EQ(made.exit, 0) << made.err;
  EXPECT_EQ(Run("/usr/bin/qpdf", {"--check", "t.pdf"}).exit, 0);
  // Every font embedded, but Helvetica, one of the standard fonts.
  const Outcome fonts = Run("/usr/bin/pdffonts", {"t.pdf"});
  const size_t line = fonts.out.find("CID TrueType      Identity-H       yes yes yes");
  EXPECT_NE(line, std::string::npos) << fonts.out;
  EXPECT_EQ(fonts.out.find("CID TrueType", line + 1), std::string::npos) << fonts.out;
  EXPECT_EQ(fonts.out.find("MSung"), std::string::npos) << fonts.out;
  const std::string text = Run("/usr/bin/pdftotext", {"t.pdf", "-"}).out;
  EXPECT_NE(text.find(title), std::string::npos) << text;
  EXPECT_NE(text.find(peak), std::string::npos) << text;
  const std::string info = Run("/usr/bin/pdfinfo", {"t.pdf"}).out;
  EXPECT_NE(info.find(title + "\n"), std::string::npos) << info;
  // The embedded glyphs draw it: dark samples in the title's band left of
  // the page's middle, where the Chinese run lies (about 240 at 150 dpi).
  const Outcome render = Run("/usr/bin/pdftoppm", {"-r", "150", "-gray", "t.pdf", "t"});
  ASSERT_EQ(render.exit, 0);
  EXPECT_EQ(render.err, "");
  const Picture page = ReadNetpbm(At("t-1.pgm"));
  int dark = 0;
  for (int y = 50; y < 100; ++y) {
    for (int x = 0; x < page.width / 2; ++x) {
      dark += page.samples[static_cast<size_t>(y) * page.width + x] < 128;
    }
  }
  EXPECT_GT(dark, 100);
}

}  // namespace
