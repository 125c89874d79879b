// Points as written, on any bytes: a reading is finite and within range, a
// refusal names a column within the text.
#include <cmath>
#include <cstdint>
#include <string_view>

#include "geo/PointText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  geo::WrittenPoint point;
  const geo::GeoStatus status = geo::ParsePoint(text, &point);
  if (status.ok()) {
    if (!std::isfinite(point.first) || !std::isfinite(point.second)) __builtin_trap();
    if (!point.plainPair && !(std::fabs(point.first) <= 90.0 && std::fabs(point.second) <= 180.0)) {
      __builtin_trap();
    }
  } else if (status.column == 0 || status.column > size + 1) {
    __builtin_trap();
  }
  return 0;
}
