// The GPX reader on any bytes: it ends (points, then the end or one fault),
// and every point it gives is a real position with a bounded name.
#include <cmath>
#include <cstdint>
#include <string_view>

#include "geo/Gpx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  geo::GpxReader reader(std::string_view(reinterpret_cast<const char*>(data), size));
  geo::GpxPoint point;
  size_t points = 0;
  while (reader.Next(&point)) {
    ++points;
    if (!(std::fabs(point.latitude) <= 90.0) || !(std::fabs(point.longitude) <= 180.0)) {
      __builtin_trap();
    }
    if (point.name.size() > geo::GpxReader::kMaxName || point.line == 0 || point.column == 0) {
      __builtin_trap();
    }
  }
  // A document read to its end holds a point; a fault stays.
  if (reader.status().ok() && points == 0) __builtin_trap();
  if (reader.Next(&point)) __builtin_trap();
  return 0;
}
