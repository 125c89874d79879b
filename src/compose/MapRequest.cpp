#include "compose/MapRequest.h"

int KilometresToMetres(int32_t km, int32_t* metres) {
  const int64_t m = int64_t{km} * 1000;
  if (m < INT32_MIN || m > INT32_MAX) return 0;
  *metres = static_cast<int32_t>(m);
  return 1;
}
