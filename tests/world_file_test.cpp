// The world file beside a map: its name, its six lines, and the promise it
// makes: every tile pixel lies within one pixel of where it says.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "compose/Compose.h"
#include "output/WriteMap.h"
#include "compose/TransferWindow.h"
#include "output/WorldFile.h"
#include "support/CatalogueSupport.h"
#include "support/TileBuilder.h"

namespace {

constexpr double kNominalPixel = 3251.0 / 1024;

TEST(WorldFilePath, ReplacesTheMapsExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"out.bmp", "out.bpw"},     {"maps/3042K27862K.BMP", "maps/3042K27862K.bpw"},
      {"a.b/map", "a.b/map.bpw"}, {"C:\\maps\\x.y.bmp", "C:\\maps\\x.y.bpw"},
      {"maps/.bmp", "maps/.bpw"}, {"out.png", "out.pgw"},     {"M.PNG", "M.pgw"},
  };
  for (const auto& [map, world] : cases) EXPECT_EQ(WorldFilePath(map), world) << map;
}

TEST(WorldFile, TheWorkedExample) {
  const WorldFile world =
      MapWorldFile({304000, 2786000, 2000, 2000}, 629, 629, kNominalPixel, kNominalPixel);
  EXPECT_EQ(WorldFileText(world),
            "3.1748046875\n0\n0\n-3.1748046875\n304003.111328125\n2785996.888671875\n");
}

// Tiles on the nominal grid, random rectangles from a few metres to 200 km:
// for each tile the map meets, the offset between where its pixels land and
// where the world file puts that canvas pixel is the same for all of its
// pixels, and less than one pixel either way.
TEST(WorldFile, EveryTilePixelLiesWithinOnePixel) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int32_t> corner(-20000, 20000);
  std::uniform_int_distribution<int32_t> size(4, 200000);
  const double gridX = 295347, gridY = 2794653;  // the demo library's grid
  double worst = 0;
  for (int i = 0; i < 2000; ++i) {
    const int32_t x = 300000 + corner(rng), y = 2790000 + corner(rng);
    const int32_t w = size(rng), h = i % 3 ? size(rng) : w;
    int32_t cw = 0, ch = 0;
    ASSERT_EQ(MapCanvasSize(w, h, &cw, &ch), 1);
    const WorldFile world = MapWorldFile({x, y, w, h}, cw, ch, kNominalPixel, kNominalPixel);
    // Only the tiles along the map's edges and across its middle: the offset
    // is largest at the east and south edges and smallest at the west and north.
    const int64_t c0 = static_cast<int64_t>(std::floor((x - gridX) / 3251));
    const int64_t c1 = static_cast<int64_t>(std::floor((x + w - gridX) / 3251));
    const int64_t r0 = static_cast<int64_t>(std::floor((gridY - y) / 3251));
    const int64_t r1 = static_cast<int64_t>(std::floor((gridY - (y - h)) / 3251));
    for (int64_t c : {c0, (c0 + c1) / 2, c1}) {
      for (int64_t r : {r0, (r0 + r1) / 2, r1}) {
        const double left = gridX + 3251.0 * static_cast<double>(c);
        const double top = gridY - 3251.0 * static_cast<double>(r);
        TransferWindow win;
        if (!ComputeTransferWindow(static_cast<float>(left), static_cast<float>(top),
                                   static_cast<float>(left + 3251), static_cast<float>(top - 3251),
                                   cw, ch, x, y, w, h, &win)) {
          continue;
        }
        // Picture column sx (centre left + (sx + 1/2) pixels) lands on
        // canvas column dx0 + sx - sx0, whose centre the world file puts at
        // centreX + (dx0 + sx - sx0) pixels.
        const double offX = world.centreX + static_cast<double>(win.dx0 - win.sx0) * kNominalPixel -
                            (left + kNominalPixel / 2);
        const double offY = world.centreY - static_cast<double>(win.dy0 - win.sy0) * kNominalPixel -
                            (top - kNominalPixel / 2);
        worst = std::max({worst, std::abs(offX), std::abs(offY)});
        ASSERT_LT(std::abs(offX), kNominalPixel)
            << "tile column " << c << " of " << x << ", " << y << ", " << w << " x " << h;
        ASSERT_LT(std::abs(offY), kNominalPixel)
            << "tile row " << r << " of " << x << ", " << y << ", " << w << " x " << h;
      }
    }
  }
  EXPECT_GT(worst, 0.5 * kNominalPixel) << "the test reached the rounding's own half pixel";
}

// WriteMap with the world file: both files, and the text for the first
// tile's own scale.
TEST(WorldFile, IsWrittenBesideTheMapAtTheTilesScale) {
  testsupport::TempDir dir;
  testsupport::TileParams params;
  params.left = 302000;
  params.top = 2787000;
  const std::string path = testsupport::WriteTile(dir.path(), "M100100.stb", params);
  STBRecord record = testsupport::MakeRecord(path, params.left, params.top);
  // A tile catalogued 3200 m wide and 3072 m tall: its pixels are 3.125 m
  // by 3 m.
  record.fRight = params.left + 3200;
  record.fBottom = params.top - 3072;
  CTileCatalogue catalogue(nullptr, "");
  testsupport::SetRecords(catalogue, {record});
  MapOptions options;
  options.worldFile = true;
  const std::string map = dir / "map.bmp";
  ASSERT_TRUE(WriteMap(catalogue, {304000, 2786000, 1000, 1000}, map.c_str(), options).Written());
  EXPECT_EQ(std::filesystem::file_size(map), 14u + 104 + 160 * 314);
  // 314 pixels of 3.125 m span 981.25 m of the 1000: X + (1000 - 313 × 3.125) / 2;
  // 314 of 3 m span 942 m: Y - (1000 - 313 × 3) / 2.
  const std::string world = dir / "map.bpw";
  const auto bytes = testsupport::ReadBytes(world);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "3.125\n0\n0\n-3\n304010.9375\n2785969.5\n");
}

}  // namespace
