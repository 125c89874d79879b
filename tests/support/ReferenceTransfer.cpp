// The plain transfer, kept as the yardstick for the real one.
#include "support/ReferenceTransfer.h"

#include <algorithm>
#include <cmath>

#include "compose/Compose.h"
#include "tiles/BitmapInfo.h"

namespace testsupport {

// The pixel rounding rule: widen to double, add 0.5, truncate toward zero.
// Saturated far outside any window, so that no quantity (however large the
// rectangle or odd the tile) converts out of range; NaN never reaches here.
static int64_t PixelOf(float q) {
  const double d = static_cast<double>(q) + 0.5;
  constexpr double kFar = 1e12;
  if (d >= kFar) return static_cast<int64_t>(kFar);
  if (d <= -kFar) return -static_cast<int64_t>(kFar);
  return static_cast<int64_t>(d);
}


int ReferenceCopyToMap(const CSTBFile& tile, uint8_t* canvas, int32_t x, int32_t y, int32_t w,
                       int32_t h, float east, float south) {
  if (!tile.m_pTileBits) return 0;
  const float fx = static_cast<float>(x);
  const float fy = static_cast<float>(y);
  const float fw = static_cast<float>(w);
  const float fh = static_cast<float>(h);
  const float tx = tile.m_fLeft;
  const float ty = tile.m_fTop;
  const float tileW = east - tx;
  const float tileH = ty - south;
  // A tile whose extent is empty or not finite (a file replaced since the
  // scan, a corrupt catalogue) has no window; neither has an empty rectangle.
  const int32_t canvasW = InfoWidth(canvas);
  const int32_t canvasH = InfoHeight(canvas);
  if (!(tileW > 0.0f && std::isfinite(tileW) && tileH > 0.0f && std::isfinite(tileH)) || w <= 0 ||
      h <= 0 || canvasW < 0 || canvasH < 0) {
    return 1;
  }

  const float left = std::max(fx, tx);
  const float top = std::min(fy, ty);
  const float right = std::min(fx + fw, east);
  const float bottom = std::max(fy - fh, south);
  const float size = static_cast<float>(kMosaicSize);

  // The window never reaches outside the mosaic; clamping only guards
  // against rounding at the extremes of float range.
  const int64_t sx0 = std::max<int64_t>(0, PixelOf((left - tx) * size / tileW));
  const int64_t sx1 = std::min<int64_t>(kMosaicSize, PixelOf((right - tx) * size / tileW));
  const int64_t sy0 = std::max<int64_t>(0, PixelOf((ty - top) * size / tileH));
  const int64_t sy1 = std::min<int64_t>(kMosaicSize, PixelOf((ty - bottom) * size / tileH));
  const int64_t dx0 = PixelOf((left - fx) * static_cast<float>(canvasW) / fw);
  const int64_t dy0 = PixelOf((fy - top) * static_cast<float>(canvasH) / fh);

  platform::Block mosaic;
  if (!tile.BuildMosaic(&mosaic)) return 0;
  const uint8_t* src = mosaic.get() + tile.m_nInfoSize;
  uint8_t* dst = canvas + tile.m_nInfoSize;
  const int64_t srcStride = RowStride(kMosaicSize);
  const int64_t dstStride = RowStride(canvasW);

  for (int64_t sy = sy0; sy < sy1; ++sy) {
    const int64_t dy = dy0 + (sy - sy0);
    if (dy >= canvasH) break;
    if (dy < 0) continue;
    const uint8_t* srcRow = src + (kMosaicSize - 1 - sy) * srcStride;
    uint8_t* dstRow = dst + (canvasH - 1 - dy) * dstStride;
    for (int64_t sx = sx0; sx < sx1; ++sx) {
      const int64_t dx = dx0 + (sx - sx0);
      if (dx < 0 || dx >= canvasW) continue;
      const int nibble = (sx % 2 == 0) ? srcRow[sx / 2] >> 4 : srcRow[sx / 2] & 15;
      dstRow[dx / 2] =
          static_cast<uint8_t>(dstRow[dx / 2] | ((dx % 2 == 0) ? nibble << 4 : nibble));
    }
  }
  return 1;
}

int ReferenceGenerateMap(CTileCatalogue& catalogue, const char* pszPath, int32_t x, int32_t y,
                         int32_t w, int32_t h) {
  return GenerateMapWith(catalogue, pszPath, x, y, w, h, ReferenceCopyToMap);
}

}  // namespace testsupport
