// The transfer against the plain nibble-by-nibble walk over the assembled
// picture: both must leave exactly the same bytes in the canvas, padding
// included, over random rectangles on a jittered library.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "compose/Compose.h"
#include "support/ReferenceTransfer.h"
#include "support/TileBuilder.h"
#include "support/WholeCanvas.h"
#include "tiles/BitmapInfo.h"
#include "tiles/STBFile.h"

namespace {

using testsupport::TileParams;

struct PlacedTile {
  std::unique_ptr<CSTBFile> file;
  float east;
  float south;
};

// A 3 × 3 library whose corners wander a few metres (and fractions of a
// metre) off the 3251 m grid, so that windows overlap, leave gaps and meet
// the canvas at every parity. Each tile's pixels are random.
class TransferComparison : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testsupport::TempDir;
    tiles_ = new std::vector<PlacedTile>;
    std::mt19937 rng(20261216);
    std::uniform_real_distribution<float> jitter(-6.0f, 6.0f);
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) {
        TileParams params;
        params.left = kWest + 3251.0f * static_cast<float>(c) + jitter(rng);
        params.top = kNorth - 3251.0f * static_cast<float>(r) + jitter(rng);
        const uint32_t seed = rng();
        params.pixel = [seed](int x, int y) {
          uint32_t v = seed ^ (static_cast<uint32_t>(x) * 2654435761u) ^
                       (static_cast<uint32_t>(y) * 40503u);
          v ^= v >> 13;
          v *= 0x5bd1e995u;
          return static_cast<int>((v >> 15) & 15);
        };
        std::string name = std::to_string(r * 3 + c);
        name += ".stb";
        const std::string path = testsupport::WriteTile(dir_->path(), name, params);
        PlacedTile placed{std::make_unique<CSTBFile>(), params.left + 3251.0f + jitter(rng),
                          params.top - 3251.0f + jitter(rng)};
        ASSERT_EQ(placed.file->Load(path.c_str(), 0), 1);
        tiles_->push_back(std::move(placed));
      }
    }
  }
  static void TearDownTestSuite() {
    delete tiles_;
    delete dir_;
  }

  // Runs one rectangle through both transfers on canvases of the given size
  // and reports the first differing byte, if any.
  static void Compare(int32_t x, int32_t y, int32_t w, int32_t h, int32_t canvasW,
                      int32_t canvasH) {
    const CSTBFile& first = *tiles_->front().file;
    platform::Block fast, plain;
    uint32_t headerSize = 0, pixelSize = 0;
    ASSERT_EQ(testsupport::CreateCanvas(first, canvasW, canvasH, &fast, &headerSize, &pixelSize), 1);
    ASSERT_EQ(testsupport::CreateCanvas(first, canvasW, canvasH, &plain, &headerSize, &pixelSize), 1);
    // Garbage in the padding and a non-zero start show that nothing outside
    // the written pixels changes and that writes combine by OR.
    std::mt19937 fill(static_cast<uint32_t>(x ^ y ^ w));
    for (uint32_t i = 0; i < pixelSize; ++i) {
      const uint8_t b = (fill() % 4 == 0) ? static_cast<uint8_t>(fill()) : 0;
      fast.get()[headerSize + i] = b;
      plain.get()[headerSize + i] = b;
    }
    for (const PlacedTile& t : *tiles_) {
      // Tiles apart from the rectangle give nothing either way; those that
      // touch it along an edge are still compared.
      if (static_cast<float>(x) > t.east || static_cast<float>(x) + static_cast<float>(w) < t.file->Left() ||
          static_cast<float>(y) < t.south || static_cast<float>(y) - static_cast<float>(h) > t.file->Top()) {
        continue;
      }
      ASSERT_EQ(testsupport::CopyToMap(*t.file, fast.get(), x, y, w, h, t.east, t.south), 1);
      ASSERT_EQ(testsupport::ReferenceCopyToMap(*t.file, plain.get(), x, y, w, h, t.east, t.south),
                1);
    }
    const uint8_t* a = fast.get() + headerSize;
    const uint8_t* b = plain.get() + headerSize;
    if (std::memcmp(a, b, pixelSize) != 0) {
      uint32_t i = 0;
      while (a[i] == b[i]) ++i;
      FAIL() << "rectangle " << x << ", " << y << ", " << w << " x " << h << " on a " << canvasW
             << " x " << canvasH << " canvas differs at pixel byte " << i;
    }
  }

  static constexpr float kWest = 300000.0f;
  static constexpr float kNorth = 2790000.0f;
  static inline testsupport::TempDir* dir_ = nullptr;
  static inline std::vector<PlacedTile>* tiles_ = nullptr;
};

// Rectangles as the map asks for them: the canvas the size limits give.
TEST_F(TransferComparison, RandomMapRectanglesMatchThePlainWalk) {
  std::mt19937 rng(1);
  std::uniform_int_distribution<int32_t> corner(-500, 3 * 3251 + 500);
  std::uniform_int_distribution<int32_t> small(1, 40);
  std::uniform_int_distribution<int32_t> large(1, 2600);
  for (int i = 0; i < 1000 && !HasFatalFailure(); ++i) {
    const int32_t x = static_cast<int32_t>(kWest) + corner(rng);
    const int32_t y = static_cast<int32_t>(kNorth) - corner(rng);
    const int32_t w = (i % 5 == 0) ? small(rng) : large(rng);
    const int32_t h = (i % 7 == 0) ? small(rng) : large(rng);
    int32_t cw = 0, ch = 0;
    ASSERT_EQ(MapCanvasSize(w, h, &cw, &ch), 1);
    Compare(x, y, w, h, cw, ch);
  }
}

// Canvases a few pixels off the map's own size, so that windows start before
// the canvas, end past it and cross its edges at every parity.
TEST_F(TransferComparison, CanvasesOffTheMapScaleMatchThePlainWalk) {
  std::mt19937 rng(2);
  std::uniform_int_distribution<int32_t> corner(-200, 3 * 3251 + 200);
  std::uniform_int_distribution<int32_t> size(1, 1800);
  std::uniform_int_distribution<int32_t> off(-9, 9);
  for (int i = 0; i < 1000 && !HasFatalFailure(); ++i) {
    const int32_t w = size(rng);
    const int32_t h = size(rng);
    int32_t cw = 0, ch = 0;
    ASSERT_EQ(MapCanvasSize(w, h, &cw, &ch), 1);
    Compare(static_cast<int32_t>(kWest) + corner(rng), static_cast<int32_t>(kNorth) - corner(rng),
            w, h, std::max(0, cw + off(rng)), std::max(0, ch + off(rng)));
  }
}

// Whole-library rectangles at every corner parity, and the degenerate ones.
TEST_F(TransferComparison, EdgeRectanglesMatchThePlainWalk) {
  const int32_t x0 = static_cast<int32_t>(kWest);
  const int32_t y0 = static_cast<int32_t>(kNorth);
  for (int32_t dx = -1; dx <= 2; ++dx) {
    for (int32_t dy = -1; dy <= 2; ++dy) {
      int32_t cw = 0, ch = 0;
      ASSERT_EQ(MapCanvasSize(9760, 9760, &cw, &ch), 1);
      Compare(x0 + dx, y0 + dy, 9760, 9760, cw, ch);
    }
  }
  for (const auto& [w, h] : std::vector<std::pair<int32_t, int32_t>>{{0, 500}, {500, 0}, {-3, 5}, {1, 1}, {3, 3}}) {
    int32_t cw = 0, ch = 0;
    if (!MapCanvasSize(w, h, &cw, &ch)) cw = ch = 7;
    Compare(x0 + 3251, y0 - 3251, w, h, cw, ch);
  }
}

}  // namespace
