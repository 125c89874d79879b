// Ground without a tile and tiles that cannot be read: neutral ground and
// hatching, near and far, and the reason a hover shows.
#include <gtest/gtest.h>

#include <cmath>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "support/DemoTiles.h"
#include "support/TileBuilder.h"
#include "view/Picture.h"

namespace {

using testsupport::TempDir;

bool Hatched(uint32_t p) { return p == view::kHatchColour || p == view::kUnreadableColour; }

// The view of the library at `factor` times the native scale from the
// north-west corner (whole metres) over width × height metres, read as it
// is needed, without outlines or a scale bar.
view::Viewport ViewAt(double west, double north, double factor, double width, double height) {
  const double mpp = factor * view::kNativeMetresPerPixel;
  return view::Viewport::FromCorner(std::floor(west), std::floor(north), mpp,
                                    static_cast<int32_t>(width / mpp), static_cast<int32_t>(height / mpp));
}
int RenderWaiting(view::CLibraryPicture& picture, const view::Viewport& v, view::PixelBuffer* out,
                  view::RenderReport* report = nullptr) {
  view::RenderOptions options;
  options.wait = true;
  options.outlines = options.scaleBar = false;
  return picture.Render(v, options, out, report);
}

TEST(Holes, UnreadableTilesAreHatchedWithTheirReasonAndEmptyGroundIsNeutral) {
  TempDir dir;
  const std::vector<STBRecord> records = testsupport::WriteDemoTiles(dir);
  // records: 0 north-west, 1 south-west, 2 north-east, 3 south-east.
  std::filesystem::remove(testsupport::FromUtf8(records[1].szPath));
  std::filesystem::resize_file(testsupport::FromUtf8(records[3].szPath), 1000);
  view::CLibraryPicture picture(records, "");
  ASSERT_TRUE(picture.StartOverviews({0, 0}));
  picture.WaitForOverviews();

  struct Case {
    int tile;
    view::TileState state;
    Reason reason;
  } cases[] = {
      {0, view::TileState::kReady, Reason::kNone},
      {1, view::TileState::kUnreadable, Reason::kFileUnreadable},
      {3, view::TileState::kUnreadable, Reason::kTileTooShort},
  };
  for (const Case& c : cases) {
    const STBRecord& r = records[c.tile];
    view::TileInfo info;
    ASSERT_TRUE(picture.TileAt({r.fLeft + 100.0, r.fTop - 100.0}, &info));
    EXPECT_EQ(info.index, c.tile);
    EXPECT_EQ(info.state, c.state) << c.tile;
    EXPECT_EQ(info.reason, c.reason) << c.tile;
  }
  view::TileInfo none;
  EXPECT_FALSE(picture.TileAt({records[0].fLeft - 10.0, records[0].fTop}, &none));

  // Near (native) and far (1/8, from the overviews): sample the middle of
  // each tile and the ground west of the library.
  for (double factor : {1.0, 8.0}) {
    const double mpp = factor * view::kNativeMetresPerPixel;
    const double west = records[0].fLeft - 1000.0, north = records[0].fTop;
    const view::Viewport v = ViewAt(west, north, factor, 8000, 6600);
    view::PixelBuffer out;
    view::RenderReport report;
    ASSERT_EQ(RenderWaiting(picture, v, &out, &report), 1);
    EXPECT_TRUE(report.complete);
    auto at = [&](double gx, double gy) {
      const view::ScreenPoint p = v.ToScreen({gx, gy});
      return out.At(static_cast<int32_t>(p.x), static_cast<int32_t>(p.y));
    };
    auto middle = [&](int tile) {
      const STBRecord& r = records[tile];
      return at(0.5 * (r.fLeft + r.fRight) + 3, 0.5 * (r.fTop + r.fBottom));
    };
    EXPECT_FALSE(Hatched(middle(0))) << factor;
    EXPECT_NE(middle(0), view::kNoTileColour) << factor;
    EXPECT_TRUE(Hatched(middle(1))) << factor;
    EXPECT_TRUE(Hatched(middle(3))) << factor;
    EXPECT_EQ(at(west + 200, north - 2000), view::kNoTileColour) << factor;
    // The stripes run across the tile: both colours show in it.
    int stripes = 0, between = 0;
    const STBRecord& r = records[1];
    for (double x = r.fLeft + 200; x < r.fRight - 200; x += mpp) {
      const uint32_t p = at(x, 0.5 * (r.fTop + r.fBottom));
      stripes += p == view::kHatchColour;
      between += p == view::kUnreadableColour;
    }
    EXPECT_GT(stripes, 0) << factor;
    EXPECT_GT(between, stripes) << factor;
  }
}

// The demo tiles, their picture shown with its overviews built.
class Shown : public ::testing::Test {
 protected:
  void SetUp() override {
    records = testsupport::WriteDemoTiles(dir);
    picture = std::make_unique<view::CLibraryPicture>(records, "");
    ASSERT_TRUE(picture->StartOverviews({0, 0}));
    picture->WaitForOverviews();
  }
  TempDir dir;
  std::vector<STBRecord> records;
  std::unique_ptr<view::CLibraryPicture> picture;
};

// A folder renamed away while the picture is shown (the tiles on a share
// that went): near and far its tiles turn hatched with their reason and the
// progress counts them, and they come back with the folder.
TEST_F(Shown, AFolderThatGoesIsHatchedUntilItIsBack) {
  view::CLibraryPicture& picture = *this->picture;
  // The middle of the north-west tile, near (native) and far (1/8).
  const STBRecord& r = records[0];
  auto middle = [&](double factor) {
    const view::Viewport v = ViewAt(r.fLeft, r.fTop, factor, 3000, 3000);
    view::PixelBuffer out;
    EXPECT_EQ(RenderWaiting(picture, v, &out), 1);
    return out.At(v.width / 2, v.height / 2);
  };
  auto state = [&] {
    view::TileInfo info;
    EXPECT_TRUE(picture.TileAt({r.fLeft + 100.0, r.fTop - 100.0}, &info));
    return std::make_pair(info.state, info.reason);
  };
  EXPECT_EQ(picture.Progress().unreadable, 0);

  const std::filesystem::path away = dir.path().string() + ".gone";
  std::filesystem::rename(dir.path(), away);
  const uint64_t before = picture.Generation();
  picture.CheckFolders();
  EXPECT_GT(picture.Generation(), before);
  EXPECT_EQ(picture.Progress().unreadable, 4);
  EXPECT_EQ(state(), std::make_pair(view::TileState::kUnreadable, Reason::kFileUnreadable));
  for (double factor : {1.0, 8.0}) EXPECT_TRUE(Hatched(middle(factor))) << factor;

  std::filesystem::rename(away, dir.path());
  picture.CheckFolders();
  EXPECT_EQ(picture.Progress().unreadable, 0);
  EXPECT_EQ(state(), std::make_pair(view::TileState::kReady, Reason::kNone));
  for (double factor : {1.0, 8.0}) {
    EXPECT_FALSE(Hatched(middle(factor))) << factor;
    EXPECT_NE(middle(factor), view::kNoTileColour) << factor;
  }
}

// The window's way, never waiting: a tile's file replaced, then removed,
// while it is shown is drawn as the file now is once the reader thread
// looked at it again (the window's own thread asks the file system nothing).
TEST_F(Shown, AFileReplacedOrRemovedIsDrawnAsItIsNow) {
  view::CLibraryPicture& picture = *this->picture;
  const STBRecord& r = records[0];
  const view::Viewport v = ViewAt(r.fLeft, r.fTop, 1.0, 3000, 3000);
  // Renders as the window does, again each time something new was made,
  // until a whole frame's middle is accepted.
  auto eventually = [&](auto accept) {
    view::RenderOptions options;
    options.outlines = options.scaleBar = false;
    for (int round = 0; round < 200; ++round) {
      const uint64_t seen = picture.Generation();
      view::PixelBuffer out;
      view::RenderReport report;
      if (picture.Render(v, options, &out, &report) != 1) return false;
      if (report.complete && accept(out.At(v.width / 2, v.height / 2))) return true;
      for (int waited = 0; picture.Generation() == seen; ++waited) {
        if (waited == 5000) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    return false;
  };
  EXPECT_TRUE(eventually([](uint32_t p) { return !Hatched(p) && p != view::kNoTileColour; }));

  testsupport::TileParams plain;
  plain.left = r.fLeft;
  plain.top = r.fTop;
  plain.pixel = [](int, int) { return 7; };
  const std::filesystem::path file = testsupport::FromUtf8(r.szPath);
  testsupport::WriteTile(file.parent_path(), testsupport::ToUtf8(file.filename()), plain);
  EXPECT_TRUE(eventually([&](uint32_t p) { return p == (0xFF000000u | plain.palette[7]); }));

  std::filesystem::remove(file);
  EXPECT_TRUE(eventually(Hatched));
}

}  // namespace

