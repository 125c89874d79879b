/*
 * Turns a tile's 4-bit pixels into RGB images by way of running sums. SumLevels adds up the
 * channels level by level and hands each level's sums to a callback, which passes the ones it
 * wants to WriteMeans for division and rounding. BuildLevel asks for one level and copies level 0
 * straight through the palette; BuildCacheBlock takes several levels from a single pass.
 */
#include "view/Levels.h"

#include "view/OverviewCache.h"
#include "view/PixelBuffer.h"

namespace view {
namespace {

// Calls out(k, side, sums) for k = 1 … last with the level's per-channel
// sums (three a pixel, rows north first): level 1 from each byte's two
// pixels on two rows, each next level from four of the one before. A mean
// is rounded only where it is written, so every level is exact.
template <typename Out>
void SumLevels(const CSTBFile& tile, int32_t last, Out out) {
  const Palette pal = PaletteOf(tile.InfoHeader());
  // Both pixels of a byte fall in the same level 1 pixel, so their sum can be looked up once per
  // byte value instead of being unpacked each time.
  uint32_t pair[256][3];
  for (int v = 0; v < 256; ++v) {
    const uint32_t a = pal.colour[v >> 4], b = pal.colour[v & 15];
    pair[v][0] = RedOf(a) + RedOf(b);
    pair[v][1] = GreenOf(a) + GreenOf(b);
    pair[v][2] = BlueOf(a) + BlueOf(b);
  }
  int32_t side = kMosaicSize / 2;
  std::vector<uint32_t> sums(3u * side * side, 0), next;
  for (int32_t row = 0; row < kMosaicSize; ++row) {
    // Rows 2n and 2n + 1 add into the same row of sums, which makes four tile pixels to each level
    // 1 pixel.
    uint32_t* s = sums.data() + 3u * (row / 2) * side;
    for (int32_t c = 0; c < kSubTilesAcross; ++c) {
      const uint8_t* src = tile.PictureRow(c, row);
      for (int32_t b = 0; b < kSubTileRowBytes; ++b, s += 3) {
        s[0] += pair[src[b]][0];
        s[1] += pair[src[b]][1];
        s[2] += pair[src[b]][2];
      }
    }
  }
  for (int32_t k = 1;; ++k) {
    out(k, side, sums);
    if (k == last) return;
    const int32_t half = side / 2;
    next.assign(3u * half * half, 0);
    for (int32_t y = 0; y < side; ++y) {
      const uint32_t* s = sums.data() + 3u * size_t(y) * side;
      uint32_t* d = next.data() + 3u * size_t(y / 2) * half;
      for (int32_t x = 0; x < side; ++x, s += 3) {
        uint32_t* t = d + 3 * (x / 2);
        t[0] += s[0];
        t[1] += s[1];
        t[2] += s[2];
      }
    }
    // The swap keeps both buffers for reuse, so the sums a callback receives hold only for the
    // length of that call.
    sums.swap(next);
    side = half;
  }
}

void WriteMeans(int32_t k, int32_t side, const std::vector<uint32_t>& sums, uint8_t* dest) {
  // A level k pixel sums 4^k tile pixels, and adding n / 2 first rounds half up: at k = 3, a sum
  // of 1000 gives (1000 + 32) / 64 = 16. At level 6 the largest sum is 4096 × 255, well within 32
  // bits.
  const uint32_t n = 1u << (2 * k);
  for (size_t i = 0; i < 3u * side * side; ++i) dest[i] = static_cast<uint8_t>((sums[i] + n / 2) / n);
}

}  // namespace

Palette PaletteOf(const uint8_t* info) {
  Palette p;
  const uint8_t* q = info + 40;  // RGBQUAD: blue, green, red, reserved
  for (int i = 0; i < 16; ++i) p.colour[i] = Rgb(q[4 * i + 2], q[4 * i + 1], q[4 * i]);
  return p;
}

void BuildLevel(const CSTBFile& tile, int32_t level, std::vector<uint8_t>* image) {
  // Level 0 has to be dealt with here: SumLevels starts at k = 1 and stops only when k equals the
  // level asked for.
  if (level == 0) {
    const Palette pal = PaletteOf(tile.InfoHeader());
    image->resize(3u * kMosaicSize * kMosaicSize);
    uint8_t* out = image->data();
    for (int32_t row = 0; row < kMosaicSize; ++row) {
      for (int32_t c = 0; c < kSubTilesAcross; ++c) {
        const uint8_t* src = tile.PictureRow(c, row);
        for (int32_t b = 0; b < kSubTileRowBytes; ++b) {
          for (uint32_t px : {pal.colour[src[b] >> 4], pal.colour[src[b] & 15]}) {
            *out++ = static_cast<uint8_t>(RedOf(px));
            *out++ = static_cast<uint8_t>(GreenOf(px));
            *out++ = static_cast<uint8_t>(BlueOf(px));
          }
        }
      }
    }
    return;
  }
  SumLevels(tile, level, [&](int32_t k, int32_t side, const std::vector<uint32_t>& sums) {
    if (k != level) return;
    image->resize(3u * side * side);
    WriteMeans(k, side, sums, image->data());
  });
}

void BuildCacheBlock(const CSTBFile& tile, uint8_t* block) {
  SumLevels(tile, kCacheLastLevel, [&](int32_t k, int32_t side, const std::vector<uint32_t>& sums) {
    // Levels 1 and 2 are computed only as steps towards level 3. Level 4, for example, goes in at
    // byte 49152, after the 3 × 128 × 128 bytes of level 3.
    if (k >= kCacheFirstLevel) WriteMeans(k, side, sums, block + LevelOffset(k));
  });
}

}  // namespace view
