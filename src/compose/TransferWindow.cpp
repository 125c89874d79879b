#include "compose/TransferWindow.h"

#include <algorithm>
#include <cmath>

#include "tiles/STBFile.h"

namespace {

// The pixel rounding rule: widen to double, add 0.5, truncate toward zero.
// Saturated far outside any window, so that no quantity (however large the
// rectangle or odd the tile) converts out of range; NaN never reaches here.
int64_t PixelOf(float q) {
  const double d = static_cast<double>(q) + 0.5;
  constexpr double kFar = 1e12;
  if (d >= kFar) return static_cast<int64_t>(kFar);
  if (d <= -kFar) return -static_cast<int64_t>(kFar);
  return static_cast<int64_t>(d);
}

}  // namespace

bool ComputeTransferWindow(float tileLeft, float tileTop, float east, float south, int32_t canvasW,
                           int32_t canvasH, int32_t x, int32_t y, int32_t w, int32_t h,
                           TransferWindow* out) {
  const float fx = static_cast<float>(x);
  const float fy = static_cast<float>(y);
  const float fw = static_cast<float>(w);
  const float fh = static_cast<float>(h);
  const float tx = tileLeft;
  const float ty = tileTop;
  const float tileW = east - tx;
  const float tileH = ty - south;
  // A tile whose extent is empty or not finite (a file replaced since the
  // scan, a corrupt catalogue) has no window; neither has an empty rectangle.
  if (!(tileW > 0.0f && std::isfinite(tileW) && tileH > 0.0f && std::isfinite(tileH)) || w <= 0 ||
      h <= 0 || canvasW < 0 || canvasH < 0) {
    return false;
  }

  const float left = std::max(fx, tx);
  const float top = std::min(fy, ty);
  const float right = std::min(fx + fw, east);
  const float bottom = std::max(fy - fh, south);
  const float size = static_cast<float>(kMosaicSize);

  // The window never reaches outside the picture; clamping only guards
  // against rounding at the extremes of float range.
  const int64_t sx0 = std::max<int64_t>(0, PixelOf((left - tx) * size / tileW));
  const int64_t sx1 = std::min<int64_t>(kMosaicSize, PixelOf((right - tx) * size / tileW));
  const int64_t sy0 = std::max<int64_t>(0, PixelOf((ty - top) * size / tileH));
  const int64_t sy1 = std::min<int64_t>(kMosaicSize, PixelOf((ty - bottom) * size / tileH));
  const int64_t dx0 = PixelOf((left - fx) * static_cast<float>(canvasW) / fw);
  const int64_t dy0 = PixelOf((fy - top) * static_cast<float>(canvasH) / fh);
  if (sx0 >= sx1 || sy0 >= sy1) return false;
  *out = TransferWindow{sx0, sx1, sy0, sy1, dx0, dy0, canvasW, canvasH};
  return true;
}
