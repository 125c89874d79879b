// Printed sheets: where the map goes on the paper, what is refused, and the
// sheets' images deflated in pieces.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pdf/PdfWriter.h"
#include "print/PrintFile.h"
#include "print/Sheet.h"
#include "print/SheetImages.h"
#include "support/Inflate.h"
#include "support/TileBuilder.h"

namespace {

using print::Orientation;
using print::Paper;
using print::PixelRect;
using print::PlanSheets;
using print::SheetLayout;
using print::SheetPlan;
using print::SheetRequest;

TEST(PlanSheets, RefusesWithTheRuleThatFailed) {
  struct Case {
    const char* what;
    SheetRequest request;
    int32_t width, height;
    Reason reason;
  };
  SheetRequest base;
  auto with = [&](auto change) {
    SheetRequest r = base;
    change(r);
    return r;
  };
  const Case cases[] = {
      {"scale below", with([](SheetRequest& r) { r.scale = 4999; }), 100, 100,
       Reason::kScaleOutOfRange},
      {"scale above", with([](SheetRequest& r) { r.scale = 100001; }), 100, 100,
       Reason::kScaleOutOfRange},
      {"title not UTF-8", with([](SheetRequest& r) { r.title = "Yushan \xe7\x8e"; }), 100, 100,
       Reason::kTitleUnprintable},
      {"title with a tab", with([](SheetRequest& r) { r.title = "a\tb"; }), 100, 100,
       Reason::kTitleUnprintable},
      {"title beyond U+FFFF", with([](SheetRequest& r) { r.title = "\xf0\x9f\x97\xbb"; }), 100,
       100, Reason::kTitleUnprintable},
      {"title too wide", with([](SheetRequest& r) { r.title = std::string(120, 'W'); }), 100, 100,
       Reason::kTitleTooLong},
      // 46 CJK characters of one em at 12 pt: 552 pt, beyond A4's 539.
      {"Chinese title too wide",
       with([](SheetRequest& r) {
         for (int i = 0; i < 46; ++i) r.title += "\xe7\x8e\x89";
       }),
       100, 100, Reason::kTitleTooLong},
      // At 1:5000 an A4 sheet holds 283 × 370 px: 32 × 32 sheets is too many.
      {"more sheets than a print holds", with([](SheetRequest& r) { r.scale = 5000; }), 8600, 11400,
       Reason::kTooManySheets},
  };
  for (const Case& c : cases) {
    SheetPlan plan{};
    plan.columns = -1;
    Reason reason = Reason::kNone;
    EXPECT_EQ(PlanSheets(c.request, c.width, c.height, &plan, &reason), 0) << c.what;
    EXPECT_EQ(reason, c.reason) << c.what;
    EXPECT_EQ(plan.columns, -1) << c.what;
  }
}

// The options' own rules, in the order both front ends see them: the first
// one broken is the reason.
TEST(CheckPrintOptions, RefusesWithTheFirstRuleBroken) {
  using print::GridLines;
  using geo::Datum;
  const struct {
    const char* what;
    bool datumKnown;
    Datum datum;
    int zone;
    GridLines grid;
    bool magnetic;
    Reason reason;  // kNone: printable
  } cases[] = {
      {"plain print", false, Datum::kTwd97, geo::kZone121, GridLines::kKilometres, false,
       Reason::kNone},
      {"other grid, no datum", false, Datum::kTwd97, geo::kZone121, GridLines::kWithOther, false,
       Reason::kDatumNeeded},
      {"other grid and lines, no datum", false, Datum::kTwd97, geo::kZone121,
       GridLines::kWithOther, true, Reason::kDatumNeeded},
      {"lines, no datum", false, Datum::kTwd97, geo::kZone121, GridLines::kNone, true,
       Reason::kMagneticNeedsDatum},
      {"TWD67 in zone 119", true, Datum::kTwd67, geo::kZone119, GridLines::kKilometres, false,
       Reason::kDatumZone},
      {"TWD67 in zone 119, other grid", true, Datum::kTwd67, geo::kZone119,
       GridLines::kWithOther, false, Reason::kDatumZone},
      {"TWD97 in zone 119, other grid", true, Datum::kTwd97, geo::kZone119,
       GridLines::kWithOther, false, Reason::kNoOtherGrid},
      {"TWD97 in zone 119", true, Datum::kTwd97, geo::kZone119, GridLines::kKilometres, true,
       Reason::kNone},
      {"TWD67, other grid and lines", true, Datum::kTwd67, geo::kZone121, GridLines::kWithOther,
       true, Reason::kNone},
  };
  for (const auto& c : cases) {
    print::PrintOptions o;
    o.datumKnown = c.datumKnown;
    o.datum = c.datum;
    o.zone = c.zone;
    o.grid = c.grid;
    o.magneticLines = c.magnetic;
    Reason why = Reason::kNone;
    EXPECT_EQ(print::CheckPrintOptions(o, &why), c.reason == Reason::kNone ? 1 : 0) << c.what;
    EXPECT_EQ(why, c.reason) << c.what;
  }
}

TEST(PlanSheets, PlacesOnePixelAtTrueScale) {
  struct Case {
    Paper paper;
    Orientation orientation;
    int32_t scale, width, height;
    double pageWidth, pageHeight;
  };
  const Case cases[] = {
      {Paper::kA4, Orientation::kAuto, 25000, 629, 629, 595, 842},
      {Paper::kA4, Orientation::kAuto, 25000, 1600, 500, 842, 595},  // fits only landscape
      {Paper::kA4, Orientation::kAuto, 25000, 900, 600, 842, 595},   // wide: long side along
      {Paper::kA4, Orientation::kPortrait, 25000, 900, 600, 595, 842},
      {Paper::kA3, Orientation::kAuto, 50000, 800, 900, 842, 1191},
      {Paper::kLetter, Orientation::kLandscape, 5000, 100, 100, 792, 612},
      {Paper::kA4, Orientation::kAuto, 100000, 5000, 5000, 595, 842},
  };
  for (const Case& c : cases) {
    SheetRequest request;
    request.paper = c.paper;
    request.orientation = c.orientation;
    request.scale = c.scale;
    SheetPlan plan{};
    ASSERT_EQ(PlanSheets(request, c.width, c.height, &plan), 1) << c.width << " x " << c.height;
    EXPECT_EQ(plan.Count(), 1);
    const SheetLayout& l = plan.layout;
    EXPECT_EQ(l.pageWidth, c.pageWidth);
    EXPECT_EQ(l.pageHeight, c.pageHeight);
    // One pixel, 3251/1024 m, is that ÷ scale on paper.
    const double pixelMm = 3251.0 / 1024 * 1000 / c.scale;
    EXPECT_NEAR(l.mapWidth, c.width * pixelMm * 72 / 25.4, 1e-6);
    EXPECT_NEAR(l.mapHeight, c.height * pixelMm * 72 / 25.4, 1e-6);
    EXPECT_NEAR(l.pointsPerMetre * 1000, 1e6 / c.scale * 72 / 25.4, 1e-9);
    // Inside the margins, with the labels' band beside it.
    EXPECT_GE(l.mapX, print::Points(print::kMarginMm + print::kLabelBandMm) - 1e-9);
    EXPECT_LE(l.mapX + l.mapWidth,
              l.pageWidth - print::Points(print::kMarginMm + print::kLabelBandMm) + 1e-9);
    EXPECT_GE(l.mapY, print::Points(print::kMarginMm + print::kNotesBandMm) - 1e-9);
  }
}

TEST(PlanSheets, SplitsALargeMapIntoSheetsThatShareTenMillimetres) {
  struct Case {
    Paper paper;
    Orientation orientation;
    int32_t scale, width, height;
    int32_t columns, rows, overlap;
    bool landscape;
  };
  const Case cases[] = {
      // 20 km square at 1:25 000: 6299 px. A4 portrait has room for 1416 ×
      // 1850 px; with 79 px (10 mm) shared the step across would be 1337,
      // made even: sheets of 1415 × 1850, 1336 and 1771 apart.
      {Paper::kA4, Orientation::kAuto, 25000, 6299, 6299, 5, 4, 79, false},
      {Paper::kA4, Orientation::kLandscape, 25000, 6299, 6299, 4, 6, 79, true},
      // Wide and low: landscape needs fewer.
      {Paper::kA4, Orientation::kAuto, 25000, 4000, 1100, 2, 1, 79, true},
      {Paper::kA3, Orientation::kAuto, 50000, 9000, 7000, 2, 2, 157, true},  // portrait: 3 × 2
      {Paper::kLetter, Orientation::kPortrait, 100000, 12000, 3000, 3, 1, 315, false},
      // One pixel more than a sheet holds: a second sheet, overlap + 1 wide.
      {Paper::kA4, Orientation::kPortrait, 25000, 1418, 100, 2, 1, 79, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " at " << c.scale);
    SheetRequest request;
    request.paper = c.paper;
    request.orientation = c.orientation;
    request.scale = c.scale;
    SheetPlan plan{};
    ASSERT_EQ(PlanSheets(request, c.width, c.height, &plan), 1);
    EXPECT_EQ(plan.columns, c.columns);
    EXPECT_EQ(plan.rows, c.rows);
    EXPECT_EQ(plan.overlap, c.overlap);
    EXPECT_EQ(plan.layout.landscape, c.landscape);
    EXPECT_NEAR(plan.overlap * 3251.0 / 1024 * 1000 / c.scale, 10.0, 0.5 * 3251.0 / c.scale);
    EXPECT_EQ(plan.stepX % 2, 0);
    // Whole sheets fill the frame's room; each sheet's frame is its own size
    // and hangs from the same corner.
    EXPECT_LE(plan.layout.mapX + plan.layout.mapWidth,
              plan.layout.pageWidth - print::Points(print::kMarginMm + print::kLabelBandMm));
    for (int32_t i = 0; i < plan.Count(); ++i) {
      const PixelRect r = plan.Pixels(i);
      const int32_t column = i % plan.columns, row = i / plan.columns;
      EXPECT_EQ(r.x, column * plan.stepX) << i;
      EXPECT_EQ(r.y, row * plan.stepY) << i;
      // Every sheet inside the map, the last of a row or column reaching its edge.
      EXPECT_GT(r.width, plan.overlap) << i;
      EXPECT_GT(r.height, 0) << i;
      EXPECT_EQ(r.x + r.width == c.width, column == plan.columns - 1) << i;
      EXPECT_EQ(r.y + r.height == c.height, row == plan.rows - 1) << i;
      if (column > 0) {
        const PixelRect west = plan.Pixels(i - 1);
        EXPECT_EQ(west.x + west.width - r.x, plan.overlap) << i;
      }
      if (row > 0) {
        const PixelRect north = plan.Pixels(i - plan.columns);
        EXPECT_EQ(north.y + north.height - r.y, plan.overlap) << i;
      }
      const SheetLayout l = plan.Layout(i);
      EXPECT_EQ(l.mapX, plan.layout.mapX);
      EXPECT_NEAR(l.mapY + l.mapHeight, plan.layout.mapY + plan.layout.mapHeight, 1e-9);
      EXPECT_NEAR(l.mapWidth / r.width, plan.layout.mapWidth / plan.sheetWidth, 1e-9);
    }
  }
}

TEST(SheetNames, PaperAndOrientationInAnyCase) {
  Paper paper = Paper::kA3;
  EXPECT_TRUE(print::PaperByName("A4", &paper));
  EXPECT_EQ(paper, Paper::kA4);
  EXPECT_TRUE(print::PaperByName("Letter", &paper));
  EXPECT_EQ(paper, Paper::kLetter);
  for (const char* bad : {"", "a5", "a4 ", "legal", "a"}) {
    EXPECT_FALSE(print::PaperByName(bad, &paper)) << bad;
    EXPECT_EQ(paper, Paper::kLetter);
  }
  Orientation o = Orientation::kAuto;
  EXPECT_TRUE(print::OrientationByName("LANDSCAPE", &o));
  EXPECT_EQ(o, Orientation::kLandscape);
  EXPECT_FALSE(print::OrientationByName("up", &o));
  // Each name the settings store reads back as what it names.
  for (const Paper p : {Paper::kA4, Paper::kA3, Paper::kLetter}) {
    ASSERT_TRUE(print::PaperByName(print::PaperName(p), &paper));
    EXPECT_EQ(paper, p);
  }
  for (const Orientation v : {Orientation::kAuto, Orientation::kPortrait, Orientation::kLandscape}) {
    ASSERT_TRUE(print::OrientationByName(print::OrientationName(v), &o));
    EXPECT_EQ(o, v);
  }
}

TEST(SheetImages, PiecesDeflatedInTurnsJoinIntoEachSheetsOwnImageTopRowFirst) {
  testsupport::TempDir dir;
  const std::string path = testsupport::ToUtf8(dir.path() / "t.pdf");
  // Three sheets side by side in bands of rows, south first, as a print
  // hands them over: each band a piece of every sheet, deflated on two
  // threads. The rows repeat, so that a piece that referred back into
  // another sheet's data, or took the row above from another piece, would
  // inflate wrongly.
  constexpr size_t kStride = 24;
  constexpr size_t kAt[] = {0, 8, 16}, kBytes[] = {9, 8, 7};
  std::string expected[3];  // each sheet's rows, the northmost first
  {
    pdf::PdfWriter pdf;
    print::SheetImages images;
    ASSERT_TRUE(pdf.Begin(path.c_str()));
    ASSERT_TRUE(images.Begin(path.c_str(), 3));
    uint32_t seed = 12345;
    for (int band = 0; band < 6; ++band) {
      const int32_t rows = 1 + band * 37 % 11;
      std::vector<uint8_t> data(kStride * static_cast<size_t>(rows));
      for (size_t i = 0; i < data.size(); ++i) {
        seed = seed * 1103515245 + 12345;
        data[i] = static_cast<uint8_t>(i % 5 == 0 ? seed >> 24 : i % kStride);
      }
      std::vector<print::SheetImages::PieceRows> pieces;
      for (int sheet = 0; sheet < 3; ++sheet) {
        pieces.push_back({sheet, data.data() + kAt[sheet], rows, kStride, kBytes[sheet], band == 5});
        for (int32_t r = 0; r < rows; ++r) {
          expected[sheet].insert(
              0, reinterpret_cast<const char*>(data.data()) + r * kStride + kAt[sheet],
              kBytes[sheet]);
        }
      }
      ASSERT_TRUE(images.AddPieces(pieces));
    }
    for (int sheet : {2, 0, 1}) {
      ASSERT_TRUE(pdf.BeginDeflatedStream(pdf.Reserve(), " /Sheet " + std::to_string(sheet),
                                          images.StreamLength(sheet)));
      ASSERT_TRUE(images.CopyTo(sheet, &pdf));
      ASSERT_TRUE(pdf.EndStream());
    }
    const uint32_t root = pdf.Reserve();
    ASSERT_TRUE(pdf.Object(root, "<< >>"));
    ASSERT_TRUE(pdf.Finish(root, root));
  }
  // Only the PDF: the scratch file is gone.
  EXPECT_EQ(testsupport::FileNames(dir.path()), std::vector<std::string>{"t.pdf"});
  const std::vector<uint8_t> bytes = testsupport::ReadBytes(dir.path() / "t.pdf");
  const std::string file(bytes.begin(), bytes.end());
  for (int sheet = 0; sheet < 3; ++sheet) {
    const size_t dict = file.find("/Sheet " + std::to_string(sheet));
    ASSERT_NE(dict, std::string::npos);
    const size_t begin = file.find("stream\n", dict) + 7;
    const size_t end = file.find("\nendstream", begin);
    // zlib checks the Adler-32 too.
    std::string inflated, rows;
    ASSERT_TRUE(testsupport::Inflate(file.substr(begin, end - begin), &inflated)) << sheet;
    ASSERT_TRUE(testsupport::Unpredict(inflated, kBytes[sheet], &rows)) << sheet;
    EXPECT_EQ(rows, expected[sheet]) << sheet;
  }
}

}  // namespace
