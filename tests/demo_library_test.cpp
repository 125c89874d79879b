// The generated demo library: where its tiles lie, that they load, and that
// its picture reads as one map across tile edges.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "catalogue/Catalogue.h"
#include "compose/Compose.h"
#include "output/WriteMap.h"
#include "demo/DemoLibrary.h"
#include "geo/Gpx.h"
#include "geo/Taiwan.h"
#include "platform/Bytes.h"
#include "support/CatalogueSupport.h"
#include "support/TileBuilder.h"
#include "tiles/STBFile.h"

namespace {

using testsupport::TempDir;

TEST(DemoLibrary, CoversTheDefaultRectangleWithRoomAround) {
  EXPECT_EQ(demo::TileName(90, 140), "M090140.stb");
  EXPECT_EQ(demo::TileName(97, 147), "M097147.stb");
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(demo::ColumnLeft(90 + k + 1) - demo::ColumnLeft(90 + k), 3251);
    EXPECT_EQ(demo::RowTop(140 + k) - demo::RowTop(140 + k + 1), 3251);
  }
  // At least two tiles on every side of X 304000 to 306000, Y 2784000 to 2786000.
  EXPECT_LE(demo::ColumnLeft(90), 304000 - 2 * 3251);
  EXPECT_GE(demo::ColumnLeft(98), 306000 + 2 * 3251);
  EXPECT_GE(demo::RowTop(140), 2786000 + 2 * 3251);
  EXPECT_LE(demo::RowTop(148), 2784000 - 2 * 3251);

  std::vector<uint8_t> bytes = {1, 2, 3};
  EXPECT_FALSE(demo::BuildTile(89, 140, &bytes));
  EXPECT_FALSE(demo::BuildTile(90, 148, &bytes));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3}));
}

// The walk the examples map: a GPX file whose points all lie on the
// library, near the default rectangle, and which the demo writes beside the
// tiles.
TEST(DemoLibrary, TheWalkLiesOnTheLibrary) {
  TempDir dir;
  std::string error;
  ASSERT_TRUE(demo::WriteLibrary(dir.folder(), &error)) << error;
  const std::string walk = dir / demo::kWalkName;
  geo::GpxReader reader(walk.c_str());
  geo::GpxPoint p;
  int waypoints = 0, trackPoints = 0;
  while (reader.Next(&p)) {
    (p.kind == geo::GpxPoint::Kind::kWaypoint ? waypoints : trackPoints) += 1;
    geo::GridPoint g;
    ASSERT_TRUE(geo::ToGrid({p.latitude, p.longitude}, geo::Datum::kTwd97, geo::kZone121, &g).ok());
    EXPECT_GT(g.x, 304000.0) << p.line;
    EXPECT_LT(g.x, 306000.0) << p.line;
    EXPECT_GT(g.y, 2785000.0) << p.line;
    EXPECT_LT(g.y, 2787000.0) << p.line;
  }
  ASSERT_TRUE(reader.status().ok()) << int(reader.status().reason);
  EXPECT_EQ(waypoints, 2);
  EXPECT_EQ(trackPoints, 8);
}

// The four tiles that meet inside the default rectangle, built once.
class DemoMiddle : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    for (int row : {143, 144}) {
      for (int column : {93, 94}) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(demo::BuildTile(column, row, &bytes));
        testsupport::WriteBytes(dir_->path() / demo::TileName(column, row), bytes);
      }
    }
  }
  static void TearDownTestSuite() { delete dir_; }

  static std::string Path(int column, int row) { return *dir_ / demo::TileName(column, row); }

  // The tile's picture, 1024 × 1024 palette indices, row 0 north.
  static std::vector<uint8_t> Picture(int column, int row) {
    CSTBFile tile;
    EXPECT_EQ(tile.Load(Path(column, row).c_str(), 0), 1);
    platform::Block mosaic;
    EXPECT_EQ(tile.BuildMosaic(&mosaic), 1);
    std::vector<uint8_t> picture(1024 * 1024);
    for (int y = 0; y < 1024; ++y) {
      for (int x = 0; x < 1024; ++x) {
        picture[y * 1024 + x] =
            static_cast<uint8_t>(testsupport::PixelAt(mosaic.get() + 104, 1024, 1024, x, y));
      }
    }
    return picture;
  }

  static TempDir* dir_;
};
TempDir* DemoMiddle::dir_ = nullptr;

TEST_F(DemoMiddle, TilesLoadWithTheirCornerAndPalette) {
  for (int row : {143, 144}) {
    for (int column : {93, 94}) {
      CSTBFile tile;
      ASSERT_EQ(tile.Load(Path(column, row).c_str(), 0), 1);
      EXPECT_EQ(tile.Left(), static_cast<float>(demo::ColumnLeft(column)));
      EXPECT_EQ(tile.Top(), static_cast<float>(demo::RowTop(row)));
      for (int k = 0; k < 16; ++k) {
        const uint8_t* quad = tile.InfoHeader() + 40 + 4 * k;
        EXPECT_EQ(uint32_t{quad[2]} << 16 | uint32_t{quad[1]} << 8 | quad[0], demo::Palette()[k]);
      }
    }
  }
}

// Across a tile edge the picture changes no more than between two columns
// (or rows) inside a tile: lines cross it, nothing breaks off along it.
TEST_F(DemoMiddle, FeaturesRunOnAcrossTileEdges) {
  const std::vector<uint8_t> nw = Picture(93, 143), ne = Picture(94, 143);
  const std::vector<uint8_t> sw = Picture(93, 144);
  auto at = [](const std::vector<uint8_t>& p, int x, int y) { return p[y * 1024 + x]; };
  int seamEastWest = 0, insideEastWest = 0, seamNorthSouth = 0, insideNorthSouth = 0;
  for (int k = 0; k < 1024; ++k) {
    seamEastWest += at(nw, 1023, k) != at(ne, 0, k);
    insideEastWest += at(nw, 1022, k) != at(nw, 1023, k);
    seamNorthSouth += at(nw, k, 1023) != at(sw, k, 0);
    insideNorthSouth += at(nw, k, 1022) != at(nw, k, 1023);
  }
  RecordProperty("seam_east_west", seamEastWest);
  RecordProperty("seam_north_south", seamNorthSouth);
  EXPECT_LE(seamEastWest, 2 * insideEastWest + 8) << insideEastWest;
  EXPECT_LE(seamNorthSouth, 2 * insideNorthSouth + 8) << insideNorthSouth;
}

// The dialog's default map, composed from the library, shows every kind of
// feature, and the kilometre line through its middle runs unbroken across
// the tile edge next to it.
TEST_F(DemoMiddle, TheDefaultMapReadsAsATopographicMap) {
  std::vector<STBRecord> records;
  for (int row : {143, 144}) {
    for (int column : {93, 94}) {
      STBRecord r =
          testsupport::MakeRecord(Path(column, row), static_cast<float>(demo::ColumnLeft(column)),
                                  static_cast<float>(demo::RowTop(row)));
      r.fRight = static_cast<float>(demo::ColumnLeft(column + 1));
      r.fBottom = static_cast<float>(demo::RowTop(row + 1));
      records.push_back(r);
    }
  }
  CTileCatalogue catalogue(nullptr, "");
  testsupport::SetRecords(catalogue, records);
  const std::string out = *dir_ / "default.bmp";
  ASSERT_TRUE(WriteMap(catalogue, {304000, 2786000, 2000, 2000}, out.c_str()).Written());
  const std::vector<uint8_t> file = testsupport::ReadBytes(out);
  ASSERT_EQ(file.size(), 14u + 104 + 316 * 629);
  auto pixel = [&](int x, int y) { return testsupport::PixelAt(&file[118], 629, 629, x, y); };

  std::set<int> seen;
  for (int y = 0; y < 629; ++y) {
    for (int x = 0; x < 629; ++x) seen.insert(pixel(x, y));
  }
  for (int feature : {demo::kContour, demo::kIndexContour, demo::kWater, demo::kShore,
                      demo::kMainRoad, demo::kMinorRoad, demo::kRoadEdge, demo::kGrid}) {
    EXPECT_TRUE(seen.count(feature)) << "colour " << feature;
  }
  int bands = 0;
  for (int band = demo::kBand0; band <= demo::kBand7; ++band)
    bands += static_cast<int>(seen.count(band));
  EXPECT_GE(bands, 2);

  // X 305000 is 1000 m in: canvas column 314 or 315 (314.5), 100 m west of
  // the tile edge; Y 2785000 likewise.
  auto gridColumn = [&](int x) {
    for (int y = 0; y < 629; ++y) {
      if (pixel(x, y) != demo::kGrid) return false;
    }
    return true;
  };
  auto gridRow = [&](int y) {
    for (int x = 0; x < 629; ++x) {
      if (pixel(x, y) != demo::kGrid) return false;
    }
    return true;
  };
  EXPECT_TRUE(gridColumn(314) || gridColumn(315));
  EXPECT_TRUE(gridRow(314) || gridRow(315));
}

}  // namespace
