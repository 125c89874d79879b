// A map that fails part way, after some of its bands were written: the
// earlier map (and world file) stay whole, nothing is left beside them, no
// thread keeps running. And a tile that vanishes between two bands.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "compose/Compose.h"
#include "output/WriteMap.h"
#include "support/BandedMap.h"
#include "output/WorldFile.h"
#include "platform/File.h"
#include "print/PrintMap.h"
#include "support/CatalogueSupport.h"
#include "support/FileFaults.h"
#include "support/ReferenceTransfer.h"
#if !defined(_WIN32)
#include "support/SmallDisk.h"  // a real full disk: a tmpfs mount, POSIX only
#endif
#include "support/TileBuilder.h"
#include "tiles/BitmapInfo.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;
using testsupport::TileParams;

// Threads of this process, where the system says; -1 where it does not.
int ThreadCount() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  }
  return -1;
}

// Two rows of two tiles; a 4 km map across all four in bands of 128 rows:
// 1259 rows, ten bands.
class MapWriteFaultTest : public ::testing::Test {
 protected:
  static constexpr int32_t kX = 301000, kY = 2789000, kSize = 4000;

  MapWriteFaultTest() {
    std::vector<STBRecord> records;
    for (int i = 0; i < 4; ++i) {
      TileParams params;
      params.left = 300000.0f + 3251.0f * static_cast<float>(i % 2);
      params.top = 2790000.0f - 3251.0f * static_cast<float>(i / 2);
      params.pixel = [i](int x, int y) { return (x * (i + 1) + y) & 15; };
      const std::string name =
          "M10" + std::to_string(i % 2) + "10" + std::to_string(i / 2) + ".stb";
      records.push_back(testsupport::MakeRecord(testsupport::WriteTile(tiles_.path(), name, params),
                                                params.left, params.top));
      records.back().fRight = params.left + 3251.0f;
      records.back().fBottom = params.top - 3251.0f;
    }
    testsupport::SetRecords(catalogue_, records);
    bands_.rows = 128;
  }

  int Generate(const std::string& out) {
    return testsupport::WriteBitmapInBands(catalogue_, {kX, kY, kSize, kSize}, out.c_str(), bands_)
                   .Written()
               ? 1
               : 0;
  }

  TempDir tiles_, out_;
  testsupport::RecordingHost host_;
  CTileCatalogue catalogue_{&host_, ""};
  testsupport::Bands bands_;
};

TEST_F(MapWriteFaultTest, AFailureInAnyBandLeavesTheEarlierFilesWhole) {
  const std::string map = out_ / "map.bmp";
  const std::string world = WorldFilePath(map);
  const std::vector<uint8_t> earlierMap(5000, 7), earlierWorld = {'o', 'l', 'd', '\n'};
  // With the world file: the map's header, the world file, then ten bands.
  bands_.worldFile = true;
  // Counted after one whole map: a sanitizer may start threads of its own
  // when the first writer thread starts.
  ASSERT_EQ(Generate(map), 1);
  const int threads = ThreadCount();
  auto expectUnchanged = [&](const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(testsupport::ReadBytes(map), earlierMap);
    EXPECT_EQ(testsupport::ReadBytes(world), earlierWorld);
    EXPECT_EQ(testsupport::FileNames(out_.path()),
              (std::vector<std::string>{"map.bmp", "map.bpw"}));
    if (threads > 0) {
      EXPECT_EQ(ThreadCount(), threads) << "the writer thread has ended";
    }
    EXPECT_TRUE(host_.events.empty());
  };
  auto attempt = [&](const testsupport::FileFaults::Plan& plan) {
    testsupport::WriteBytes(map, earlierMap);
    testsupport::WriteBytes(world, earlierWorld);
    testsupport::FileFaults faults(plan);
    return Generate(map);
  };
  EXPECT_EQ(attempt({0, 0, 1}), 0);
  expectUnchanged("the map cannot be renamed into place");
  // Every write in turn until there is none left to fail.
  int n = 1;
  for (; n < 100 && attempt({0, n, 0}) == 0; ++n) expectUnchanged("write " + std::to_string(n));
  EXPECT_GE(n, 12) << "the header, the world file and ten bands or more";
  EXPECT_EQ(fs::file_size(map), 14u + 104 + 632 * 1259);
}

// The same map printed at 1:10 000: an index and six sheets, whose images
// wait in a scratch file while the map is composed.
TEST_F(MapWriteFaultTest, APrintThatFailsPartWayLeavesTheEarlierFileWholeAndNoScratch) {
  const std::string pdf = out_ / "map.pdf";
  const std::vector<uint8_t> earlier = {'o', 'l', 'd'};
  MapOptions options;
  options.print.sheet.scale = 10000;
  auto attempt = [&](const testsupport::FileFaults::Plan& plan) {
    testsupport::WriteBytes(pdf, earlier);
    testsupport::FileFaults faults(plan);
    return WriteMap(catalogue_, {kX, kY, kSize, kSize}, pdf.c_str(), options).Written();
  };
  auto expectUnchanged = [&](const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(testsupport::ReadBytes(pdf), earlier);
    EXPECT_EQ(testsupport::FileNames(out_.path()), std::vector<std::string>{"map.pdf"});
  };
  EXPECT_FALSE(attempt({0, 0, 1}));
  expectUnchanged("the PDF cannot be renamed into place");
  // Every write in turn, of the PDF (a buffer at a time) and of the
  // scratch file alike: the first, those while sheets are pending, the last.
  int n = 1;
  for (; n < 1000 && !attempt({0, n, 0}); ++n) expectUnchanged("write " + std::to_string(n));
  EXPECT_GT(n, 12) << "fewer writes than the six sheets' halves of bands";
  // No scratch file beside the PDF (the second creation): it goes to the
  // system's temporary folder, and the print is made.
  EXPECT_TRUE(attempt({2, 0, 0}));
  EXPECT_EQ(testsupport::FileNames(out_.path()), std::vector<std::string>{"map.pdf"});
}

#if !defined(_WIN32)
TEST_F(MapWriteFaultTest, AFullDiskPartWayLeavesTheEarlierMapWhole) {
  testsupport::SmallDisk disk(512 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
  const std::string map = disk.dir() / "map.bmp";
  const std::vector<uint8_t> earlier(100 * 1024, 7);
  testsupport::WriteBytes(map, earlier);
  // 796 KiB of map: the disk fills in the fifth or sixth band of ten, and
  // the reason says so.
  EXPECT_EQ(testsupport::WriteBitmapInBands(catalogue_, {kX, kY, kSize, kSize}, map.c_str(), bands_)
                .reason,
            Reason::kDiskFull);
  EXPECT_EQ(testsupport::ReadBytes(map), earlier);
  EXPECT_EQ(testsupport::FileNames(disk.dir().path()), std::vector<std::string>{"map.bmp"});
}

#endif

// A tile deleted after the southern band was written: the rows written
// before hold it, every row composed after lacks it, and the map is made.
TEST_F(MapWriteFaultTest, ATileThatVanishesBetweenBandsIsSkippedFromThenOn) {
  const std::string with = out_ / "with.bmp", without = out_ / "without.bmp";
  const std::string map = out_ / "map.bmp";
  // The south-west tile: it meets the first band and several after it.
  const std::string vanishing = catalogue_.Records()[2].szPath;
  ASSERT_EQ(testsupport::ReferenceGenerateMap(catalogue_, with.c_str(), kX, kY, kSize, kSize), 1);
  // Called on the writer thread while the next band is composed: on Windows
  // a tile being read cannot be renamed until the composition lets it go,
  // which it does before it hands that band over.
  bands_.done = [&](int32_t band) {
    if (band != 0) return;
    std::error_code error;
    for (int i = 0; i < 10000; ++i) {
      fs::rename(vanishing, vanishing + ".gone", error);
      if (!error) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ADD_FAILURE() << "cannot rename " << vanishing << ": " << error.message();
  };
  ASSERT_EQ(Generate(map), 1);
  ASSERT_EQ(testsupport::ReferenceGenerateMap(catalogue_, without.c_str(), kX, kY, kSize, kSize),
            1);

  const auto a = testsupport::ReadBytes(with), b = testsupport::ReadBytes(without),
             got = testsupport::ReadBytes(map);
  ASSERT_EQ(got.size(), a.size());
  const size_t stride = 632, first = 118;
  const size_t rows = (got.size() - first) / stride;
  // Rows as stored, south first: a run that matches the full library, then
  // the rest matching the library without the tile.
  size_t row = 0;
  auto same = [&](const std::vector<uint8_t>& ref, size_t r) {
    return std::equal(got.begin() + first + r * stride, got.begin() + first + (r + 1) * stride,
                      ref.begin() + first + r * stride);
  };
  while (row < rows && same(a, row)) ++row;
  EXPECT_GE(row, 128u) << "the first band was written with the tile";
  EXPECT_LT(row, rows) << "later bands are composed without it";
  for (; row < rows; ++row) ASSERT_TRUE(same(b, row)) << "stored row " << row;
}

}  // namespace
