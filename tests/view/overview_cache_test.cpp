// The overview cache: which rule refuses a damaged file, and what a picture
// makes of a cache that is good, stale, damaged or missing: the same
// picture every time, the file's tiles taken only while they are as they
// were.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>

#include "support/DemoTiles.h"
#include "support/TileBuilder.h"
#include "view/OverviewCache.h"
#include "view/Picture.h"

namespace {

using testsupport::TempDir;
using view::CacheEntry;
using view::CacheFault;

// A cache of one ready tile and one that did not load, its blocks zero.
std::vector<uint8_t> SmallCache() {
  std::vector<CacheEntry> entries(2);
  entries[0].path = "/tiles/M093143.stb";
  entries[0].ready = true;
  entries[0].stamp = {524400, 1767225600000000000};
  entries[0].left = 301000.0f;
  entries[0].top = 2788000.0f;
  entries[1].path = "/tiles/M094143.stb";
  entries[1].reason = Reason::kTileTooShort;
  std::vector<uint8_t> bytes = view::CacheIndexBytes(&entries);
  bytes.resize(bytes.size() + view::kCacheBlockBytes, 0);
  return bytes;
}

int Parse(const std::vector<uint8_t>& bytes, CacheFault* fault, std::vector<CacheEntry>* out = nullptr) {
  std::vector<CacheEntry> entries;
  return view::ParseCacheIndex(bytes, bytes.size(), out ? out : &entries, fault);
}

TEST(OverviewCacheIndex, ReadsBackWhatWasWritten) {
  std::vector<CacheEntry> entries;
  CacheFault fault = CacheFault::kNone;
  ASSERT_EQ(Parse(SmallCache(), &fault, &entries), 1);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].path, "/tiles/M093143.stb");
  EXPECT_TRUE(entries[0].ready);
  EXPECT_EQ(entries[0].stamp, (view::FileStampValue{524400, 1767225600000000000}));
  EXPECT_EQ(entries[0].left, 301000.0f);
  EXPECT_EQ(entries[0].blockOffset, 32u + 2 * 28 + 2 * 18);
  EXPECT_FALSE(entries[1].ready);
  EXPECT_EQ(entries[1].reason, Reason::kTileTooShort);
}

TEST(OverviewCacheIndex, EachDamageIsRefusedByItsRule) {
  const std::vector<uint8_t> good = SmallCache();
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    CacheFault fault;
  } cases[] = {
      {"cut inside the header", [](auto& b) { b.resize(20); }, CacheFault::kTruncated},
      {"another file", [](auto& b) { b[0] = 'X'; }, CacheFault::kMagic},
      {"another version", [](auto& b) { b[8] = 2; }, CacheFault::kVersion},
      {"other levels", [](auto& b) { b[12] = 2; }, CacheFault::kVersion},
      {"more entries than the file holds", [](auto& b) { b[22] = 0x10; }, CacheFault::kCount},
      {"an empty path", [](auto& b) { b[32] = 0; b[33] = 0; }, CacheFault::kEntry},
      {"a path too long", [](auto& b) { b[33] = 0x10; }, CacheFault::kEntry},
      {"an unknown state", [](auto& b) { b[34] = 7; }, CacheFault::kEntry},
      {"a ready entry with a reason", [](auto& b) { b[35] = 3; }, CacheFault::kEntry},
      {"a block cut short", [](auto& b) { b.pop_back(); }, CacheFault::kLength},
      {"a byte after the last block", [](auto& b) { b.push_back(0); }, CacheFault::kLength},
      {"an index length past the file", [](auto& b) { b[30] = 1; }, CacheFault::kLength},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    c.damage(bytes);
    CacheFault fault = CacheFault::kNone;
    std::vector<CacheEntry> untouched(1);
    EXPECT_EQ(Parse(bytes, &fault, &untouched), 0) << c.what;
    EXPECT_EQ(fault, c.fault) << c.what;
    EXPECT_EQ(untouched.size(), 1u) << c.what;
  }
}

// The demo's four tiles with a cache file, and pictures of them.
class CachedPicture : public ::testing::Test {
 protected:
  void SetUp() override { records_ = testsupport::WriteDemoTiles(dir_); }

  // The whole library 1/8 and 1/32 of native, from a picture that reads
  // (and writes) the cache file.
  std::vector<view::PixelBuffer> Pictures(view::OverviewProgress* progress) {
    view::CLibraryPicture picture(records_, cache_);
    EXPECT_TRUE(picture.StartOverviews({0, 0}));
    picture.WaitForOverviews();
    *progress = picture.Progress();
    std::vector<view::PixelBuffer> out;
    for (double factor : {8.0, 32.0, 13.7}) {
      const view::Viewport v = view::FitBox(picture.Extent(), 300, 200);
      view::Viewport z = v;
      z.metresPerPixel = factor * view::kNativeMetresPerPixel;
      view::RenderOptions options;
      options.outlines = options.scaleBar = false;
      view::RenderReport report;
      out.emplace_back();
      EXPECT_EQ(picture.Render(z, options, &out.back(), &report), 1);
      EXPECT_TRUE(report.complete);
    }
    return out;
  }

  TempDir dir_;
  std::vector<STBRecord> records_;
  std::string cache_ = dir_ / "cache/overviews.bin";
};

TEST_F(CachedPicture, AGoodCacheGivesEveryTileAndTheSamePicture) {
  view::OverviewProgress first, second;
  const auto built = Pictures(&first);
  EXPECT_EQ(first.fromCache, 0);
  ASSERT_TRUE(std::filesystem::exists(testsupport::FromUtf8(cache_)));
  const auto reread = Pictures(&second);
  EXPECT_EQ(second.fromCache, 4);
  EXPECT_TRUE(second.finished);
  for (size_t i = 0; i < built.size(); ++i) EXPECT_EQ(built[i].pixels, reread[i].pixels) << i;
}

TEST_F(CachedPicture, ADamagedCacheIsBuiltAgainUnseen) {
  view::OverviewProgress progress;
  const auto built = Pictures(&progress);
  const auto path = testsupport::FromUtf8(cache_);
  for (auto cut : {std::filesystem::file_size(path) - 1000, uintmax_t{100}, uintmax_t{0}}) {
    std::filesystem::resize_file(path, cut);
    const auto again = Pictures(&progress);
    EXPECT_EQ(progress.fromCache, 0) << cut;
    for (size_t i = 0; i < built.size(); ++i) EXPECT_EQ(built[i].pixels, again[i].pixels) << cut;
    // Written whole again.
    EXPECT_EQ(std::filesystem::file_size(path),
              view::kCacheHeaderBytes + 4 * (28 + std::strlen(records_[0].szPath)) +
                  4 * view::kCacheBlockBytes);
  }
}

TEST_F(CachedPicture, ATileChangedSinceIsReadAgainAndShownAsItIsNow) {
  view::OverviewProgress progress;
  const auto before = Pictures(&progress);
  // Tile 0 takes the next tile's picture (and a later time).
  const auto tile = testsupport::FromUtf8(records_[0].szPath);
  std::vector<uint8_t> bytes = testsupport::ReadBytes(testsupport::FromUtf8(records_[1].szPath));
  std::memcpy(bytes.data(), testsupport::ReadBytes(tile).data(), 8);  // its own corner
  testsupport::WriteBytes(tile, bytes);
  std::filesystem::last_write_time(tile, std::filesystem::last_write_time(tile) + std::chrono::seconds(5));
  const auto after = Pictures(&progress);
  EXPECT_EQ(progress.fromCache, 3);
  EXPECT_NE(before[0].pixels, after[0].pixels);
  // What a picture without any cache shows.
  cache_.clear();
  const auto fresh = Pictures(&progress);
  for (size_t i = 0; i < fresh.size(); ++i) EXPECT_EQ(fresh[i].pixels, after[i].pixels) << i;
}

// tessary-cli's way: no workers, the tiles in view built as they are
// drawn, and the cache rewritten with them afterwards.
TEST_F(CachedPicture, ARenderThatWaitedSavesWhatItBuilt) {
  {
    view::CLibraryPicture picture(records_, cache_);
    // The western two of the four tiles, 1/8 of native.
    const float west = records_[0].fLeft, north = records_[0].fTop;
    const view::Viewport v = view::Viewport::FromCorner(west, north, 8 * view::kNativeMetresPerPixel, 100, 250);
    view::RenderOptions options;
    options.wait = true;
    view::PixelBuffer out;
    ASSERT_EQ(picture.Render(v, options, &out), 1);
    picture.SaveOverviews();
  }
  view::OverviewProgress progress;
  Pictures(&progress);
  EXPECT_EQ(progress.fromCache, 2);
  Pictures(&progress);
  EXPECT_EQ(progress.fromCache, 4);
}

}  // namespace
