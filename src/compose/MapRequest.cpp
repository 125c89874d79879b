#include "compose/MapRequest.h"

#include "compose/Compose.h"

int KilometresToMetres(int32_t km, int32_t* metres, Reason* reason) {
  if (km < -kMaxKilometres || km > kMaxKilometres) {
    if (reason) *reason = Reason::kKilometresTooLarge;
    return 0;
  }
  const int64_t m = int64_t{km} * 1000;
  *metres = static_cast<int32_t>(m);
  return 1;
}

int LargestMapHeight(int32_t w, int32_t* metres) {
  int32_t width = 0, height = 0;
  if (!MapCanvasSize(w, 0, &width, &height)) return 0;
  // The limits only tighten as the height grows, so the answer is found by
  // halving, asking MapCanvasSize itself rather than a copy of its rules.
  int32_t fits = 0, fails = INT32_MAX;
  while (fails - fits > 1) {
    const int32_t mid = fits + (fails - fits) / 2;
    if (MapCanvasSize(w, mid, &width, &height)) {
      fits = mid;
    } else {
      fails = mid;
    }
  }
  *metres = fits;
  return 1;
}
