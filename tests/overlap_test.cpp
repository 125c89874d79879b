// Tiles of different folders over the same ground: found by the scan among
// the new tiles, and by the map among the tiles it combined.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "catalogue/Overlaps.h"
#include "compose/FolderOverlap.h"
#include "platform/Path.h"
#include "support/CatalogueSupport.h"

namespace {

using testsupport::MakeRecord;

STBRecord Tile(const std::string& path, double left, double top) {
  STBRecord r = MakeRecord(path, static_cast<float>(left), static_cast<float>(top));
  r.fRight = static_cast<float>(left + kTileMetres);
  r.fBottom = static_cast<float>(top - kTileMetres);
  return r;
}

TEST(RecordsOverOtherFolders, OnlyOverlapsOfMoreThanAPixelWithAnotherFolderCount) {
  const double pixel = kOverlapMetres;
  const struct Case {
    const char* what;
    const char* path;  // the new tile, beside /a/M001001.stb at 304000 2786000
    double dx, dy;     // its corner from that one's
    bool reported;
  } cases[] = {
      {"another edition, 830 m east and 200 m north", "/b/M001001.stb", 830, 200, true},
      {"the same folder's tile over it", "/a/M001001b.stb", 830, 200, false},
      {"the east neighbour of another folder", "/b/M002001.stb", kTileMetres, 0, false},
      {"a strip of float rounding, under a pixel", "/b/M002001.stb", kTileMetres - 0.5 * pixel, 0,
       false},
      {"a strip two pixels wide", "/b/M002001.stb", kTileMetres - 2 * pixel, 0, true},
      {"two pixels wide, a pixel high only", "/b/M002002.stb", kTileMetres - 2 * pixel,
       -kTileMetres + 0.9 * pixel, false},
      {"a subfolder is another folder", "/a/old/M001001.stb", 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<STBRecord> records = {Tile("/a/M001001.stb", 304000, 2786000),
                                            Tile(c.path, 304000 + c.dx, 2786000 + c.dy)};
    const std::vector<int32_t> found = RecordsOverOtherFolders(records, 1);
    EXPECT_EQ(found, c.reported ? std::vector<int32_t>{1} : std::vector<int32_t>{});
  }
}

TEST(RecordsOverOtherFolders, NamesOnlyTheNewOnesAmongAWholeLibrary) {
  std::vector<STBRecord> records;
  for (int c = 0; c < 20; ++c) {
    for (int r = 0; r < 20; ++r) {
      records.push_back(Tile("/lib/M" + std::to_string(c) + "_" + std::to_string(r) + ".stb",
                             250000 + c * kTileMetres, 2700000 - r * kTileMetres));
    }
  }
  // A second edition of two tiles, shifted as a TWD67 copy would be, and
  // one of ground the library has not.
  records.push_back(Tile("/copy/A.stb", 250000 + 5 * kTileMetres + 830, 2700000 - 7 * kTileMetres + 200));
  records.push_back(Tile("/copy/B.stb", 250000 + 19 * kTileMetres + 830, 2700000 + 200));
  records.push_back(Tile("/copy/C.stb", 100000, 2500000));
  EXPECT_EQ(RecordsOverOtherFolders(records, 400), (std::vector<int32_t>{400, 401}));
  EXPECT_EQ(RecordsOverOtherFolders(records, 0).size(), 2u + 4 + 1)
      << "from the start, the library's tiles under the copies too";
}

// Random libraries of a few folders (a subfolder, one differing only in
// case, bare names of the current folder) over a small grid, some records of
// shapes no tile has, against the plain test of every pair.
TEST(RecordsOverOtherFolders, MatchesThePlainTestOfEveryPair) {
  std::mt19937 random(5);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const std::vector<std::string> folders = {"/a/", "/b/", "/a/old/", "/A/", ""};
  const auto tileLike = [](const STBRecord& r) {
    const float edges[] = {r.fLeft, r.fTop, r.fRight, r.fBottom};
    for (const float e : edges) {
      if (!std::isfinite(e)) return false;
    }
    return double{r.fRight} - r.fLeft <= 1.5 * kTileMetres &&
           double{r.fTop} - r.fBottom <= 1.5 * kTileMetres;
  };
  for (int round = 0; round < 200; ++round) {
    // Some rounds keep to one folder but for records no tile is like.
    const int folderCount = round % 4 == 0 ? 1 : static_cast<int>(folders.size());
    std::vector<STBRecord> records;
    for (int n = pick(40); n > 0; --n) {
      const std::string folder = folders[static_cast<size_t>(pick(folderCount))];
      STBRecord r = Tile(folder + "M" + std::to_string(pick(1000)) + ".stb",
                         250000 + pick(5) * kTileMetres + pick(3) * (pick(900) - 450),
                         2700000 - pick(5) * kTileMetres + pick(3) * (pick(900) - 450));
      switch (pick(12)) {
        case 0:
          r.fRight = r.fLeft + 2 * static_cast<float>(kTileMetres);
          break;
        case 1:
          r.fBottom = std::numeric_limits<float>::quiet_NaN();
          break;
        case 2:
          r.fRight = r.fLeft;
          break;
        default:
          break;
      }
      if (!tileLike(r)) std::snprintf(r.szPath, sizeof r.szPath, "/odd/%d.stb", pick(9));
      records.push_back(r);
    }
    const size_t first = records.empty() ? 0 : static_cast<size_t>(pick(static_cast<int>(records.size())));
    std::vector<int32_t> expected;
    for (size_t i = first; i < records.size(); ++i) {
      if (!tileLike(records[i])) continue;
      for (size_t j = 0; j < records.size(); ++j) {
        if (tileLike(records[j]) && SharesGround(records[i], records[j]) &&
            platform::FolderText(RecordPath(records[i])) !=
                platform::FolderText(RecordPath(records[j]))) {
          expected.push_back(static_cast<int32_t>(i));
          break;
        }
      }
    }
    ASSERT_EQ(RecordsOverOtherFolders(records, first), expected) << "round " << round;
  }
}

TEST(FindMixedGround, CountsThePixelsWhereFoldersOverlapAndNamesThem) {
  const std::vector<DrawnTile> tiles = {
      {{0, 0, 100, 100}, "/a/1.stb"},     {{100, 0, 200, 100}, "/a/2.stb"},
      {{50, 50, 150, 150}, "/b/1.stb"},   // over both of a's: 50×50 + 50×50
      {{199, 0, 300, 100}, "/c/1.stb"},   // a pixel's strip over a's second: no overlap
      {{0, 0, 100, 100}, "/a/1again.stb"},  // the same folder twice: no overlap
  };
  MixedGround mixed;
  ASSERT_TRUE(FindMixedGround(tiles, &mixed));
  EXPECT_EQ(mixed.pixels, 5000u);
  EXPECT_EQ(mixed.folders, (std::vector<std::string>{"/a/", "/b/"}));
  ASSERT_TRUE(FindMixedGround(std::span(tiles).first(2), &mixed));
  EXPECT_EQ(mixed.pixels, 0u);
  EXPECT_TRUE(mixed.folders.empty());
}

}  // namespace
