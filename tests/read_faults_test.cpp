// Tiles that change between the scan and the map, and records that point at
// things that are not tiles: the map is still made from what loads, and a
// rectangle left with no usable tile reports that no map covers it.
#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include <filesystem>
#include <functional>
#include <vector>

#include "catalogue/Catalogue.h"
#include "compose/Compose.h"
#include "output/WriteMap.h"
#include "support/BandedMap.h"
#include "support/CatalogueSupport.h"
#include "support/FileFaults.h"
#include "support/ReferenceTransfer.h"
#include "support/TileBuilder.h"
#include "tiles/BitmapInfo.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;
using testsupport::TileParams;

// Three tiles in a row, west to east, each a single colour (1, 2, 4), scanned
// into a catalogue; the map covers the middle 2 km of each.
class ReadFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 3; ++i) {
      TileParams params;
      params.left = 300000.0f + 3251.0f * static_cast<float>(i);
      params.top = 2790000.0f;
      params.pixel = [i](int, int) { return 1 << i; };
      paths_[i] = testsupport::WriteTile(tiles_.path(), "M10" + std::to_string(i) + "100.stb", params);
    }
    ASSERT_EQ(catalogue_.ScanDirectory(tiles_.folder().c_str()), 1);
    ASSERT_EQ(catalogue_.Count(), 3);
  }

  // Composes the map and returns, for each tile's third of the canvas, the
  // set of colours found there (as a bit mask), or -1 when no file was written.
  std::array<int, 3> Compose() {
    const std::string out = output_ / "map.bmp";
    fs::remove(out);
    report_ = WriteMap(catalogue_, {300626, 2789374, 3 * 3251 - 1252, 2000}, out.c_str());
    result_ = report_.Written() ? 1 : 0;
    if (!fs::exists(out)) return {-1, -1, -1};
    const auto bytes = testsupport::ReadBytes(out);
    const uint8_t* info = &bytes[14];
    const int w = InfoWidth(info), h = InfoHeight(info);
    std::array<int, 3> seen{};
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const int third = std::min(2, x * 3 / w);
        seen[third] |= 1 << testsupport::PixelAt(&bytes[14 + 104], w, h, x, y);
      }
    }
    return seen;
  }

  TempDir tiles_, output_;
  CTileCatalogue catalogue_{nullptr, (output_ / "STBDB.bin")};
  std::string paths_[3];
  MapReport report_;
  int result_ = -1;
};

TEST_F(ReadFaultTest, AllThreeTilesComposeWhenNothingChanged) {
  // Colour c as a mask bit is 1 << c: tile 0 gives 1 (bit 1), tile 1 gives 2
  // (bit 2), tile 2 gives 4 (bit 4); a seam column may hold their OR.
  const auto seen = Compose();
  EXPECT_EQ(result_, 1);
  EXPECT_TRUE(seen[0] & (1 << 1));
  EXPECT_TRUE(seen[1] & (1 << 2));
  EXPECT_TRUE(seen[2] & (1 << 4));
  EXPECT_TRUE(report_.skipped.empty());
}

TEST_F(ReadFaultTest, AMiddleTileThatNoLongerLoadsLeavesItsAreaAtIndexZero) {
  struct Fault {
    const char* what;
    std::function<void(const std::string&)> change;
    size_t skipped = 1;  // named as skipped: it did not load
  };
  std::vector<Fault> faults = {
      {"vanished", [](const std::string& p) { fs::remove(p); }},
      {"shrunk", [](const std::string& p) { fs::resize_file(p, 1000); }},
      {"grew", [](const std::string& p) { fs::resize_file(p, 524401); }},
      {"became a folder", [](const std::string& p) { fs::remove(p), fs::create_directory(p); }},
      // It loads, and lands off the map: nothing to name.
      {"moved east past its recorded east edge",
       [](const std::string& p) {
         TileParams params;
         params.left = 300000.0f + 3251.0f * 3;  // its extent against the record is now negative
         params.top = 2790000.0f;
         params.pixel = [](int, int) { return 8; };
         testsupport::WriteBytes(p, testsupport::BuildTileBytes(params));
       },
       0},
  };
#if !defined(_WIN32)
  faults.push_back({"became a pipe", [](const std::string& p) { fs::remove(p), ::mkfifo(p.c_str(), 0600); }});
  faults.push_back({"became a link to a device",
                    [](const std::string& p) { fs::remove(p), fs::create_symlink("/dev/zero", p); }});
#endif
  const auto original = testsupport::ReadBytes(paths_[1]);
  for (const auto& f : faults) {
    SCOPED_TRACE(f.what);
    f.change(paths_[1]);
    const auto seen = Compose();
    EXPECT_EQ(result_, 1);
    EXPECT_TRUE(seen[0] & (1 << 1));
    EXPECT_TRUE(seen[2] & (1 << 4));
    // Away from the seams the middle third is the empty colour only.
    EXPECT_FALSE(seen[1] & (1 << 2));
    EXPECT_FALSE(seen[1] & (1 << 8));
    EXPECT_EQ(report_.skipped.size(), f.skipped);
    std::error_code ec;
    fs::remove_all(paths_[1], ec);
    testsupport::WriteBytes(paths_[1], original);
  }
}

TEST_F(ReadFaultTest, WhenNoTileLoadsAnymoreNoMapIsReportedAndNothingWritten) {
  for (const std::string& p : paths_) fs::resize_file(p, 524399);
  const auto seen = Compose();
  EXPECT_EQ(result_, 0);
  EXPECT_EQ(seen[0], -1);
  EXPECT_EQ(report_.reason, Reason::kNoTileReadable);
  EXPECT_EQ(report_.skipped.size(), 3u);
}

TEST_F(ReadFaultTest, RecordsPointingAtFoldersDevicesAndNothingAreSkipped) {
#if defined(_WIN32)
  const char* targets[] = {"NUL", "CON", "C:\\tiles\\COM1", "\\\\.\\NUL", "C:\\", ""};
#else
  const char* targets[] = {"/dev/zero", "/dev/null", "/", "", "/proc/self/mem"};
#endif
  const std::vector<STBRecord> scanned = testsupport::Records(catalogue_);
  for (const char* target : targets) {
    SCOPED_TRACE(target);
    std::vector<STBRecord> records = scanned;
    std::snprintf(records[1].szPath, platform::kPathFieldBytes, "%s", target);
    testsupport::SetRecords(catalogue_, records);
    const auto seen = Compose();
    EXPECT_EQ(result_, 1);
    EXPECT_FALSE(seen[1] & (1 << 2));
  }
}

// A tile whose read fails at any step, its head or any band of sub-tiles
// after others reached the map: the tile is named, and the map holds it in
// the bands written before that step and nowhere else (a map of one band:
// not at all), as if it had gone missing then. Every pixel that a tile
// reaches has a colour here, so the pixels of colour 0 are exactly the ones
// the report must call uncovered.
TEST_F(ReadFaultTest, ATileThatStopsReadingPartWayIsLeftOutFromThatBandOn) {
  const std::string out = output_ / "map.bmp";
  const std::string with = output_ / "with.bmp", without = output_ / "without.bmp";
  constexpr int32_t kX = 300626, kY = 2789374, kW = 3 * 3251 - 1252, kH = 2000;
  ASSERT_EQ(testsupport::ReferenceGenerateMap(catalogue_, with.c_str(), kX, kY, kW, kH), 1);
  const auto whole = testsupport::ReadBytes(with);
  const uint8_t* info = &whole[14];
  const int w = InfoWidth(info), h = InfoHeight(info);
  const size_t stride = static_cast<size_t>(RowStride(w)), first = 118;
  for (const int32_t bandRows : {1024, 64}) {
    SCOPED_TRACE(bandRows);
    testsupport::Bands bands;
    bands.rows = bandRows;
    bool failed = true;
    for (int read = 1; failed && read < 400; ++read) {
      SCOPED_TRACE(read);
      {
        testsupport::FileFaults faults({.failRead = read});
        report_ = testsupport::WriteBitmapInBands(catalogue_, {kX, kY, kW, kH}, out.c_str(), bands);
      }
      ASSERT_TRUE(report_.Written());
      const auto got = testsupport::ReadBytes(out);
      ASSERT_EQ(got.size(), whole.size());
      uint64_t blank = 0;
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) blank += testsupport::PixelAt(&got[first], w, h, x, y) == 0;
      }
      EXPECT_EQ(report_.uncoveredPixels, blank);
      failed = !report_.skipped.empty();
      if (!failed) {
        EXPECT_EQ(got, whole) << "every read was made";
        break;
      }
      ASSERT_EQ(report_.skipped.size(), 1u);
      const std::string gone = report_.skipped[0].path;
      fs::rename(gone, gone + ".away");
      ASSERT_EQ(testsupport::ReferenceGenerateMap(catalogue_, without.c_str(), kX, kY, kW, kH), 1);
      fs::rename(gone + ".away", gone);
      const auto lacking = testsupport::ReadBytes(without);
      // Rows as stored, south first: some that hold the tile, then the rest
      // without it.
      auto same = [&](const std::vector<uint8_t>& ref, size_t r) {
        return std::equal(got.begin() + first + r * stride, got.begin() + first + (r + 1) * stride,
                          ref.begin() + first + r * stride);
      };
      size_t row = 0;
      while (row < static_cast<size_t>(h) && same(whole, row)) ++row;
      if (bandRows >= h) row = 0;
      for (; row < static_cast<size_t>(h); ++row) ASSERT_TRUE(same(lacking, row)) << row;
    }
    EXPECT_FALSE(failed) << "reads enough for the whole map";
  }
}

}  // namespace
