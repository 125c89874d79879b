// Maps composed in bands against the plain whole-canvas procedure: both must
// write the same file, byte for byte, whatever the rectangle and wherever
// the band edges fall. And the band edges themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "compose/BandPlan.h"
#include "compose/Compose.h"
#include "support/BandedMap.h"
#include "support/CatalogueSupport.h"
#include "support/ReferenceTransfer.h"
#include "support/TileBuilder.h"

namespace {

using testsupport::TileParams;

// Four rows of three tiles whose corners wander a few metres (and fractions
// of a metre) off the 3251 m grid, each with its own random pixels and
// palette, catalogued in shuffled order after a record whose file is gone
// (so the header comes from whichever tile loads first).
class BandedMapTest : public ::testing::Test {
 protected:
  static constexpr int kColumns = 3, kRows = 4;
  static constexpr float kWest = 300000.0f;
  static constexpr float kNorth = 2790000.0f;

  static void SetUpTestSuite() {
    dir_ = new testsupport::TempDir;
    records_ = new std::vector<STBRecord>;
    std::mt19937 rng(20261216);
    std::uniform_real_distribution<float> jitter(-6.0f, 6.0f);
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kColumns; ++c) {
        TileParams params;
        params.left = kWest + 3251.0f * static_cast<float>(c) + jitter(rng);
        params.top = kNorth - 3251.0f * static_cast<float>(r) + jitter(rng);
        const uint32_t seed = rng();
        params.pixel = [seed](int x, int y) {
          uint32_t v =
              seed ^ (static_cast<uint32_t>(x) * 2654435761u) ^ (static_cast<uint32_t>(y) * 40503u);
          v ^= v >> 13;
          v *= 0x5bd1e995u;
          return static_cast<int>((v >> 15) & 15);
        };
        for (uint32_t& rgb : params.palette) rgb ^= seed & 0x00FFFFFF;
        char name[16];
        std::snprintf(name, sizeof name, "M%03d%03d.stb", 100 + c, 100 + r);
        STBRecord record = testsupport::MakeRecord(
            testsupport::WriteTile(dir_->path(), name, params), params.left, params.top);
        record.fRight = params.left + 3251.0f + jitter(rng);
        record.fBottom = params.top - 3251.0f + jitter(rng);
        records_->push_back(record);
      }
    }
    std::shuffle(records_->begin(), records_->end(), rng);
    STBRecord gone = records_->front();
    std::snprintf(gone.szPath, sizeof gone.szPath, "%s", (*dir_ / "gone.stb").c_str());
    records_->insert(records_->begin(), gone);
  }
  static void TearDownTestSuite() {
    delete records_;
    delete dir_;
  }

  BandedMapTest() { testsupport::SetRecords(catalogue_, *records_); }

  // Composes the rectangle the plain way once, then in bands of each height
  // given, and reports the first band height whose file differs.
  void Compare(int32_t x, int32_t y, int32_t w, int32_t h, const std::vector<int32_t>& bandRows) {
    const int expected = testsupport::ReferenceGenerateMap(catalogue_, plain_.c_str(), x, y, w, h);
    const auto plainBytes = expected ? testsupport::ReadBytes(plain_) : std::vector<uint8_t>{};
    for (int32_t rows : bandRows) {
      std::filesystem::remove(banded_);
      testsupport::Bands bands;
      bands.rows = rows;
      ASSERT_EQ(testsupport::WriteBitmapInBands(catalogue_, {x, y, w, h}, banded_.c_str(), bands)
                        .Written()
                    ? 1
                    : 0,
                expected)
          << x << ", " << y << ", " << w << " x " << h << " in bands of " << rows;
      if (!expected) continue;
      const auto bytes = testsupport::ReadBytes(banded_);
      ASSERT_EQ(bytes.size(), plainBytes.size());
      const auto diff = std::mismatch(bytes.begin(), bytes.end(), plainBytes.begin());
      ASSERT_TRUE(diff.first == bytes.end())
          << "rectangle " << x << ", " << y << ", " << w << " x " << h << " in bands of " << rows
          << " rows differs at byte " << (diff.first - bytes.begin());
    }
  }

  static inline testsupport::TempDir* dir_ = nullptr;
  static inline std::vector<STBRecord>* records_ = nullptr;
  testsupport::TempDir out_;
  testsupport::RecordingHost host_;
  CTileCatalogue catalogue_{&host_, ""};
  std::string plain_ = out_ / "plain.bmp";
  std::string banded_ = out_ / "banded.bmp";
};

// Random rectangles over the library and around it, each in bands of a
// random height as well as the real one: band edges fall on every row
// parity and cut windows at every offset.
TEST_F(BandedMapTest, RandomRectanglesMatchTheWholeCanvas) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int32_t> east(-500, kColumns * 3251 + 500);
  std::uniform_int_distribution<int32_t> south(-500, kRows * 3251 + 500);
  std::uniform_int_distribution<int32_t> size(1, 5000);
  std::uniform_int_distribution<int32_t> bandRows(1, 1100);
  for (int i = 0; i < 60 && !HasFatalFailure(); ++i) {
    const int32_t w = size(rng), h = size(rng);
    int32_t cw = 0, ch = 0;
    ASSERT_EQ(MapCanvasSize(w, h, &cw, &ch), 1);
    // Not so thin that a tile is read a hundred times over.
    const int32_t rows = std::max(bandRows(rng), ch / 40 + 1);
    Compare(static_cast<int32_t>(kWest) + east(rng), static_cast<int32_t>(kNorth) - south(rng), w,
            h, {rows, kMosaicSize});
  }
}

// The shapes where a band is most likely to go wrong, in bands of one
// tile's height and of a few odd heights.
TEST_F(BandedMapTest, EdgeShapesMatchTheWholeCanvas) {
  const int32_t x = static_cast<int32_t>(kWest) + 1000, y = static_cast<int32_t>(kNorth) - 700;
  struct Case {
    const char* what;
    int32_t w, h;
  };
  const Case cases[] = {
      {"one row high (4 m)", 5000, 4},
      {"one row high, the width of the library", 3 * 3251, 6},
      {"one band high: 1024 rows", 4000, 3251},
      {"one band and one row: 1025 rows", 4000, 3255},
      {"two bands less one row: 2047 rows", 2500, 6499},
      {"tall and narrow: 3 columns, every row of tiles", 10, 12000},
      {"tall and one column", 4, 12500},
      {"the whole library and its margins", 3 * 3251 + 1500, 4 * 3251 + 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Bands of two rows only where that reads each tile a few hundred times
    // at most.
    std::vector<int32_t> bandRows = {kMosaicSize, 1023, 333};
    if (c.h < 4000) bandRows.push_back(2);
    Compare(x, y, c.w, c.h, bandRows);
    Compare(x - 1, y + 1, c.w, c.h, {kMosaicSize, 97});
  }
}

// A tile file replaced after the scan by one with another corner: its
// record still says where the old tile lay, while the whole-canvas procedure
// places the tile by its own header. The banded map must place it there too,
// rows at band edges included.
TEST_F(BandedMapTest, ATileReplacedSinceTheScanLandsWhereItsFileSays) {
  const struct {
    const char* what;
    float east, north;  // how far the new file's corner lies from the record's
  } shifts[] = {
      {"south and east", 700.5f, -1900.25f},
      {"north and west", -450.0f, 1300.75f},
      {"a few rows south", 0.0f, -7.0f},
  };
  for (const auto& shift : shifts) {
    SCOPED_TRACE(shift.what);
    std::vector<STBRecord> records = *records_;
    STBRecord& stale = records[5];
    TileParams replaced;
    replaced.left = stale.fLeft + shift.east;
    replaced.top = stale.fTop + shift.north;
    replaced.pixel = [](int x, int y) { return (x * 7 + y * 3 + 1) & 15; };
    const std::string path = testsupport::WriteTile(out_.path(), "replaced.stb", replaced);
    std::snprintf(stale.szPath, sizeof stale.szPath, "%s", path.c_str());
    testsupport::SetRecords(catalogue_, records);
    const int32_t x = static_cast<int32_t>(stale.fLeft) - 1500;
    const int32_t y = static_cast<int32_t>(stale.fTop) + 1200;
    Compare(x, y, 6000, 6500, {kMosaicSize, 333, 97});
    Compare(static_cast<int32_t>(kWest) - 200, static_cast<int32_t>(kNorth) + 300,
            3 * 3251 + 400, 4 * 3251 + 600, {kMosaicSize, 501});
  }
}

// ---- PlanBands

void ExpectTiling(const std::vector<RowSpan>& bands, int32_t height, int32_t maxRows) {
  int32_t end = height;
  for (const RowSpan& band : bands) {
    ASSERT_EQ(band.end, end) << "bands run south to north without gaps";
    ASSERT_LT(band.begin, band.end);
    ASSERT_LE(band.end - band.begin, maxRows);
    end = band.begin;
  }
  EXPECT_EQ(end, 0);
}

int BandsMet(const std::vector<RowSpan>& bands, const RowSpan& win) {
  return static_cast<int>(std::count_if(bands.begin(), bands.end(), [&](const RowSpan& b) {
    return win.begin < b.end && b.begin < win.end;
  }));
}

TEST(PlanBands, EdgesFallBetweenRowsOfTiles) {
  // Rows of tiles 1024 rows tall, each starting 1024 or 1023 rows after the
  // one before (the canvas is a little finer than the tiles), the first cut
  // by the map's north edge.
  const std::vector<RowSpan> windows = {{0, 700},     {0, 700},     {700, 1724},
                                        {1723, 2747}, {1723, 2747}, {2747, 3000}};
  const auto bands = PlanBands(windows, 3000, 1024);
  ExpectTiling(bands, 3000, 1024);
  const std::vector<std::pair<int32_t, int32_t>> edges = {
      {2747, 3000}, {1723, 2747}, {700, 1723}, {0, 700}};
  ASSERT_EQ(bands.size(), edges.size());
  for (size_t i = 0; i < edges.size(); ++i) {
    EXPECT_EQ(bands[i].begin, edges[i].first) << i;
    EXPECT_EQ(bands[i].end, edges[i].second) << i;
  }
  // Only the row of tiles that shares its last row with the next is read twice.
  EXPECT_EQ(BandsMet(bands, {700, 1724}), 2);
  EXPECT_EQ(BandsMet(bands, {1723, 2747}), 1);
}

TEST(PlanBands, NoWindowMeetsMoreThanTwoBands) {
  std::mt19937 rng(3);
  for (int i = 0; i < 300; ++i) {
    const int32_t maxRows = std::uniform_int_distribution<int32_t>(1, 1024)(rng);
    const int32_t height = std::uniform_int_distribution<int32_t>(0, 8000)(rng);
    std::vector<RowSpan> windows(std::uniform_int_distribution<size_t>(0, 60)(rng));
    for (RowSpan& win : windows) {
      win.begin = std::uniform_int_distribution<int32_t>(0, std::max(0, height - 1))(rng);
      win.end =
          std::min(height, win.begin + std::uniform_int_distribution<int32_t>(1, maxRows)(rng));
    }
    const auto bands = PlanBands(windows, height, maxRows);
    ExpectTiling(bands, height, maxRows);
    for (const RowSpan& win : windows) {
      ASSERT_LE(BandsMet(bands, win), 2) << "window " << win.begin << "-" << win.end
                                         << ", bands of " << maxRows << " in " << height;
    }
  }
}

}  // namespace
