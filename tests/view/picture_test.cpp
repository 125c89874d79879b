// The library's picture against the map of the same rectangle: exactly its
// colours at the native scale, their means when zoomed out, and how ground
// without a readable tile is marked.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <random>
#include <thread>

#include "platform/Bytes.h"
#include "support/CatalogueSupport.h"
#include "support/DemoTiles.h"
#include "support/TileBuilder.h"
#include "tiles/BitmapInfo.h"
#include "view/Picture.h"

namespace {

using testsupport::TempDir;
using view::CLibraryPicture;
using view::PixelBuffer;
using view::Viewport;

// The colour of map pixel (x, y) of a bitmap file's bytes, 0xFFRRGGBB.
uint32_t MapColour(const std::vector<uint8_t>& bmp, int32_t x, int32_t y) {
  const int32_t width = static_cast<int32_t>(platform::LoadLE32(bmp.data() + 18));
  const int32_t height = static_cast<int32_t>(platform::LoadLE32(bmp.data() + 22));
  const int index = testsupport::PixelAt(bmp.data() + 14 + kInfoSize, width, height, x, y);
  const uint8_t* q = bmp.data() + 14 + 40 + 4 * index;
  return view::Rgb(q[2], q[1], q[0]);
}

// Metres of a map `pixels` wide whose canvas is exactly that wide.
int32_t MetresFor(int32_t pixels) { return (pixels * 3251 + 1023) / 1024; }

PixelBuffer Render(CLibraryPicture& picture, const Viewport& v) {
  PixelBuffer out;
  view::RenderOptions options;
  options.outlines = false;
  options.scaleBar = false;
  options.wait = true;
  EXPECT_EQ(picture.Render(v, options, &out), 1);
  return out;
}

TEST(LibraryPicture, NativeScaleIsTheMapPixelForPixel) {
  TempDir dir;
  const std::vector<STBRecord> records = testsupport::WriteDemoTiles(dir);
  CLibraryPicture picture(records, "");
  std::mt19937 random(26);
  const view::GroundBox all = picture.Extent();
  for (int round = 0; round < 12; ++round) {
    // Corners inside the four tiles and beyond their edges, any size.
    const int32_t x = static_cast<int32_t>(all.west) - 500 + static_cast<int32_t>(random() % 6000);
    const int32_t y = static_cast<int32_t>(all.north) + 500 - static_cast<int32_t>(random() % 6000);
    const int32_t wp = 1 + static_cast<int32_t>(random() % 700), hp = 1 + static_cast<int32_t>(random() % 500);
    const std::vector<uint8_t> bmp =
        testsupport::ComposedMap(records, dir / "map.bmp", x, y, MetresFor(wp), MetresFor(hp));
    const PixelBuffer got = Render(picture, Viewport::FromCorner(x, y, view::kNativeMetresPerPixel, wp, hp));
    ASSERT_EQ(got.width, wp);
    ASSERT_EQ(got.height, hp);
    int64_t covered = 0;
    for (int32_t j = 0; j < hp; ++j) {
      for (int32_t i = 0; i < wp; ++i) {
        const double gx = x + (i + 0.5) * view::kNativeMetresPerPixel;
        const double gy = y - (j + 0.5) * view::kNativeMetresPerPixel;
        const bool onTile = gx >= all.west && gx < all.east && gy > all.south && gy <= all.north;
        if (bmp.empty() || !onTile) {
          // Beyond the library (and a pixel away from its edge, where the
          // transfer may still reach): the neutral ground.
          if (gx < all.west - 4 || gx > all.east + 4 || gy < all.south - 4 || gy > all.north + 4) {
            ASSERT_EQ(got.At(i, j), view::kNoTileColour) << i << "," << j;
          }
          continue;
        }
        ASSERT_EQ(got.At(i, j), MapColour(bmp, i, j)) << "round " << round << " at " << i << "," << j;
        ++covered;
      }
    }
  }
}

// Zoomed out by 2, 4, 8 and 16 from a tile's corner, each pixel is the
// mean of the 2^k × 2^k map pixels it covers, from the tiles or from the
// overviews the workers built.
TEST(LibraryPicture, ZoomedOutPixelsAreMeansOfTheMap) {
  TempDir dir;
  const std::vector<STBRecord> records = testsupport::WriteDemoTiles(dir);
  CLibraryPicture picture(records, "");
  ASSERT_TRUE(picture.StartOverviews({0, 0}));
  picture.WaitForOverviews();
  EXPECT_TRUE(picture.Progress().finished);
  EXPECT_EQ(picture.Progress().done, 4);
  const view::GroundBox all = picture.Extent();
  // Within one tile, clear of the seams where neighbours' columns overlap.
  const int32_t x = static_cast<int32_t>(all.west), y = static_cast<int32_t>(all.north);
  const PixelBuffer native = Render(picture, Viewport::FromCorner(x, y, view::kNativeMetresPerPixel, 1024, 1024));
  for (int32_t factor : {2, 4, 8, 16}) {
    const int32_t side = 1024 / factor;
    const Viewport v = Viewport::FromCorner(x, y, factor * view::kNativeMetresPerPixel, side, side);
    view::RenderReport report;
    PixelBuffer got;
    view::RenderOptions options;
    options.outlines = options.scaleBar = false;
    // Levels below the cache's are read off this thread: the picture is
    // drawn from the overviews meanwhile, and whole once the reader is done.
    for (int round = 0;; ++round) {
      const uint64_t seen = picture.Generation();
      ASSERT_EQ(picture.Render(v, options, &got, &report), 1);
      if (report.complete) break;
      ASSERT_LT(round, 200) << "never complete";
      while (picture.Generation() == seen) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    int worst = 0;
    for (int32_t j = 0; j < side; ++j) {
      for (int32_t i = 0; i < side; ++i) {
        uint32_t sum[3] = {0, 0, 0};
        for (int32_t b = 0; b < factor; ++b)
          for (int32_t a = 0; a < factor; ++a) {
            const uint32_t p = native.At(i * factor + a, j * factor + b);
            sum[0] += view::RedOf(p);
            sum[1] += view::GreenOf(p);
            sum[2] += view::BlueOf(p);
          }
        const uint32_t n = static_cast<uint32_t>(factor * factor);
        const uint32_t p = got.At(i, j);
        worst = std::max({worst, std::abs(int(view::RedOf(p)) - int((sum[0] + n / 2) / n)),
                          std::abs(int(view::GreenOf(p)) - int((sum[1] + n / 2) / n)),
                          std::abs(int(view::BlueOf(p)) - int((sum[2] + n / 2) / n))});
      }
    }
    EXPECT_LE(worst, 1) << "zoomed out " << factor << " times";
  }
}

// The window's way at the native scale: tiles not read yet are drawn from
// the overviews while the reader fetches them, then the map's pixels.
TEST(LibraryPicture, NativeViewsNeverWaitForTheirTiles) {
  TempDir dir;
  const std::vector<STBRecord> records = testsupport::WriteDemoTiles(dir);
  CLibraryPicture picture(records, "");
  ASSERT_TRUE(picture.StartOverviews({0, 0}));
  picture.WaitForOverviews();
  const Viewport v = Viewport::FromCorner(303001, 2787001, view::kNativeMetresPerPixel, 400, 300);
  const PixelBuffer exact = Render(picture, v);
  CLibraryPicture fresh(records, "");
  ASSERT_TRUE(fresh.StartOverviews({0, 0}));
  fresh.WaitForOverviews();
  view::RenderOptions options;
  options.outlines = options.scaleBar = false;
  PixelBuffer got;
  view::RenderReport report;
  int incomplete = 0;
  for (int round = 0;; ++round) {
    const uint64_t seen = fresh.Generation();
    ASSERT_EQ(fresh.Render(v, options, &got, &report), 1);
    if (report.complete) break;
    ++incomplete;
    ASSERT_LT(round, 200) << "never complete";
    while (fresh.Generation() == seen) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_GE(incomplete, 1);
  EXPECT_EQ(got.pixels, exact.pixels);
}

// Views the picture refuses, and the smallest and largest it draws.
TEST(LibraryPicture, OutputsFromOnePixelTo8KAndViewsItRefuses) {
  TempDir dir;
  const std::vector<STBRecord> records = testsupport::WriteDemoTiles(dir);
  CLibraryPicture picture(records, "");
  const view::GroundBox all = picture.Extent();
  for (double factor : {0.25, 1.0, 3.0, 40.0}) {
    for (auto [w, h] : {std::pair{1, 1}, std::pair{7680, 4320}}) {
      if (w > 1 && (factor == 0.25 || factor == 3.0)) continue;  // 8K: native and far suffice
      const Viewport v = Viewport::FromCorner(all.west, all.north, factor * view::kNativeMetresPerPixel, w, h);
      const PixelBuffer got = Render(picture, v);
      EXPECT_EQ(got.width, w);
      EXPECT_EQ(got.pixels.size(), size_t(w) * h);
      EXPECT_NE(got.At(0, 0), view::kNoTileColour) << factor;  // the library's corner tile
    }
  }
  PixelBuffer untouched;
  untouched.width = 3;
  const double nan = std::nan("");
  for (const Viewport& bad : {Viewport::FromCorner(0, 0, 1, 0, 10), Viewport::FromCorner(0, 0, 1, 10, 20000),
                              Viewport::FromCorner(nan, 0, 1, 10, 10), Viewport::FromCorner(0, 0, 0.01, 10, 10),
                              Viewport::FromCorner(0, 0, 2e6, 10, 10)}) {
    EXPECT_EQ(picture.Render(bad, {}, &untouched), 0);
    EXPECT_EQ(untouched.width, 3);
  }
}

}  // namespace

TEST(FramePoll, DrawsAgainOnWhatIsNewAndSlowsOnceAllIsDrawn) {
  view::FramePoll poll;
  view::OverviewProgress p;
  EXPECT_EQ(poll.IntervalMs(), view::kBusyPollMs);
  EXPECT_TRUE(poll.Changed(p, 1));   // the workers made something
  EXPECT_FALSE(poll.Changed(p, 1));  // nothing new since
  p.finished = true;
  EXPECT_FALSE(poll.Changed(p, 1));
  EXPECT_EQ(poll.IntervalMs(), view::kIdlePollMs);
  poll.Drawn(false);  // a frame still waits for tiles
  EXPECT_EQ(poll.IntervalMs(), view::kBusyPollMs);
  poll.Drawn(true);
  EXPECT_EQ(poll.IntervalMs(), view::kIdlePollMs);
  p.unreadable = 3;  // a folder went
  EXPECT_TRUE(poll.Changed(p, 1));
  p.unreadable = 0;  // and came back
  EXPECT_TRUE(poll.Changed(p, 1));
  poll.NewPicture();  // a new picture's first generation is news, polled often
  EXPECT_EQ(poll.IntervalMs(), view::kBusyPollMs);
  EXPECT_TRUE(poll.Changed(p, 1));
}
