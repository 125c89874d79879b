// The status line's figures and the cursor's read-out.
#include <gtest/gtest.h>

#include "support/DemoTiles.h"
#include "view/Status.h"

namespace {

using testsupport::TempDir;

TEST(StatusFigures, SizePixelsBytesShareAndSheets) {
  TempDir dir;
  const std::vector<STBRecord> records = testsupport::WriteDemoTiles(dir);
  // The four tiles span 301000-307502 m east, 2782749-2789251 m north
  // (columns 93-94 and rows 143-144 of the demo grid).
  const float west = records[0].fLeft, north = records[0].fTop;
  const print::SheetRequest a4;
  struct Case {
    MapRect rect;
    int32_t w, h;
    double uncovered;
    int32_t sheets;
  } cases[] = {
      {{int32_t(west), int32_t(north), 2000, 2000}, 629, 629, 0.0, 1},
      // Half of it east of the library: the half without tiles.
      {{int32_t(west) + 6502 - 1000, int32_t(north), 2000, 1000}, 629, 314, 0.5, 1},
      {{int32_t(west) - 50000, int32_t(north), 1000, 1000}, 314, 314, 1.0, 1},
      {{int32_t(west), int32_t(north), 20000, 20000}, 6299, 6299, 1 - 6502.0 * 6502 / 4e8, 20},
  };
  // Pixels are metres * 1024 / 3251 rounded down: 2000 m gives 629.96, so 629. In the second case
  // 1000 of the 2000 m lie on the library, hence 0.5; in the last, tiles cover 6502 m squared of
  // 20000 m squared, leaving about 0.89 uncovered.
  for (const Case& c : cases) {
    const view::RectFigures f = view::FiguresOf(records, c.rect, &a4);
    EXPECT_EQ(f.sizeReason, Reason::kNone);
    EXPECT_EQ(f.widthPixels, c.w);
    EXPECT_EQ(f.heightPixels, c.h);
    // Two pixels share a byte and rows are padded to 4 bytes: 629 pixels take 315 bytes, padded to
    // 316, so the file has 118 + 316 * 629 = 198882 bytes.
    EXPECT_EQ(f.bitmapBytes, 118u + uint64_t((c.w + 1) / 2 + 3) / 4 * 4 * c.h);
    EXPECT_NEAR(f.uncoveredShare, c.uncovered, 0.004) << c.rect.x;
    EXPECT_EQ(f.sheets, c.sheets) << c.rect.w;
  }
  EXPECT_EQ(view::FiguresOf(records, {0, 0, 0, 5}, nullptr).sizeReason, Reason::kMapNoArea);
  // 3 m is 0.94 of a pixel and rounds down to none; the 5 m side still has one, so a single empty
  // side is enough to refuse.
  EXPECT_EQ(view::FiguresOf(records, {0, 0, 3, 5}, nullptr).sizeReason, Reason::kMapNoPixel);
  // About 661458 pixels a side, some 219 GB at half a byte each, far beyond a bitmap's 32-bit size
  // field.
  EXPECT_EQ(view::FiguresOf(records, {0, 0, 2100000, 2100000}, nullptr).sizeReason, Reason::kMapTooLarge);
  // Without a sheet request the count stays 0.
  EXPECT_EQ(view::FiguresOf(records, {0, 0, 2000, 2000}, nullptr).sheets, 0);
}

TEST(CursorReadout, GridAlwaysTheRestWithTheDatum) {
  const view::CursorReadout none = view::ReadCursor({304000, 2786000}, nullptr);
  EXPECT_EQ(none.grid.x, 304000);
  EXPECT_FALSE(none.hasLatLon);
  EXPECT_EQ(none.reason, Reason::kDatumNeeded);

  const geo::Datum twd97 = geo::Datum::kTwd97;
  const view::CursorReadout r = view::ReadCursor({304000, 2786000}, &twd97);
  ASSERT_TRUE(r.hasLatLon);
  // 0.01 degree of latitude is about 1.1 km, wider than the shift between the datums; the 20 m
  // bounds on the other grid test that shift.
  EXPECT_NEAR(r.wgs84.latitude, 25.1826, 0.01);
  EXPECT_NEAR(r.wgs84.longitude, 121.5412, 0.01);
  ASSERT_TRUE(r.hasOther);
  EXPECT_EQ(r.otherDatum, geo::Datum::kTwd67);
  // TWD67's grid lies about 830 m west and 200 m north of TWD97's here.
  EXPECT_NEAR(r.other.x, 304000 - 828, 20);
  EXPECT_NEAR(r.other.y, 2786000 + 207, 20);

  const view::CursorReadout far = view::ReadCursor({2500000, 2786000}, &twd97);
  // The datum is known here, so the refusal comes in geoReason, not in reason as above.
  EXPECT_FALSE(far.hasLatLon);
  EXPECT_EQ(far.geoReason, geo::GeoReason::kOutsideZone);
}

}  // namespace
