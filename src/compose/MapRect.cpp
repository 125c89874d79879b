/*
 * Turns sizes given in kilometres into a metre rectangle and decides which rectangles can become a
 * bitmap. MapCanvasSize alone applies the size limits; the searches for a largest side probe it
 * repeatedly. SuggestedSize tries those searches in turn and has an answer for any input, so it
 * reports no failure.
 */
#include "compose/MapRect.h"

#include "tiles/BitmapInfo.h"
#include "tiles/STBFile.h"

int KilometresToMetres(int32_t km, int32_t* metres, Reason* reason) {
  if (km < -kMaxKilometres || km > kMaxKilometres) {
    if (reason) *reason = Reason::kKilometresTooLarge;
    return 0;
  }
  const int64_t m = int64_t{km} * 1000;
  *metres = static_cast<int32_t>(m);
  return 1;
}

int MapRectFromKilometres(int32_t x, int32_t y, int32_t wKm, int32_t hKm, MapRect* rect,
                          Reason* reason) {
  int32_t w = 0, h = 0;
  // Converting into locals first leaves *rect untouched if the height fails after the width
  // succeeded.
  if (!KilometresToMetres(wKm, &w, reason) || !KilometresToMetres(hKm, &h, reason)) return 0;
  *rect = MapRect{x, y, w, h};
  return 1;
}

int MapCanvasSize(int32_t w, int32_t h, int32_t* pnWidth, int32_t* pnHeight) {
  if (w < 0 || h < 0) return 0;
  // The limit applies before the division, so a side ends at 2097151 m: one metre more gives
  // 2097152 × 1024 = 2^31.
  const int64_t scaledW = int64_t{w} * kMosaicSize;
  const int64_t scaledH = int64_t{h} * kMosaicSize;
  if (scaledW > INT32_MAX || scaledH > INT32_MAX) return 0;
  const int64_t width = scaledW / kTileMetres;
  const int64_t height = scaledH / kTileMetres;
  // At most about 660,000 × 660,000 pixels here, so the product fits 64 bits.
  if (kFileHeaderSize + kInfoSize + RowStride(width) * height > UINT32_MAX) return 0;
  *pnWidth = static_cast<int32_t>(width);
  *pnHeight = static_cast<int32_t>(height);
  return 1;
}

int MapRect::CanvasSize(int32_t* pnWidth, int32_t* pnHeight) const {
  return MapCanvasSize(w, h, pnWidth, pnHeight);
}

namespace {

// The largest n for which fits(n) holds, fits(0) holding. The limits only
// tighten as a side grows, so it is found by halving, asking MapCanvasSize
// itself rather than a copy of its rules.
template <typename Fits>
int32_t Largest(Fits fits) {
  int32_t yes = 0, no = INT32_MAX;
  // Here yes fits and no does not; INT32_MAX is never probed, as its product with 1024 is always
  // too large.
  while (no - yes > 1) {
    const int32_t mid = yes + (no - yes) / 2;
    if (fits(mid)) {
      yes = mid;
    } else {
      no = mid;
    }
  }
  return yes;
}

}  // namespace

int LargestMapHeight(int32_t w, int32_t* metres) {
  int32_t width = 0, height = 0;
  // Height 0 is the loosest case, and passing it gives Largest the fits(0) it relies on.
  if (!MapCanvasSize(w, 0, &width, &height)) return 0;
  *metres = Largest([&](int32_t h) { return MapCanvasSize(w, h, &width, &height) == 1; });
  return 1;
}

SizeThatFits SuggestedSize(int32_t w, int32_t h) {
  SizeThatFits fits;
  if (LargestMapHeight(w, &fits.metres)) {
    fits.keeps = SizeThatFits::Keeps::kWidth;
  } else if (LargestMapWidth(h, &fits.metres)) {
    fits.keeps = SizeThatFits::Keeps::kHeight;
  } else {
    // With height 0 no pixel rows count towards the file length, so this cannot fail and gives
    // 2097151.
    LargestMapWidth(0, &fits.metres);
  }
  return fits;
}

int LargestMapWidth(int32_t h, int32_t* metres) {
  int32_t width = 0, height = 0;
  if (!MapCanvasSize(0, h, &width, &height)) return 0;
  *metres = Largest([&](int32_t w) { return MapCanvasSize(w, h, &width, &height) == 1; });
  return 1;
}
