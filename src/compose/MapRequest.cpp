#include "compose/MapRequest.h"

int KilometresToMetres(int32_t km, int32_t* metres, Reason* reason) {
  if (km < -kMaxKilometres || km > kMaxKilometres) {
    if (reason) *reason = Reason::kKilometresTooLarge;
    return 0;
  }
  const int64_t m = int64_t{km} * 1000;
  *metres = static_cast<int32_t>(m);
  return 1;
}
