// Prints what the GPX reader finds in each file named, for gpx_check.py:
// one line per point ("wpt|rtept|trkpt LAT LON NAME-AS-HEX"), then "end",
// or a line naming the fault: ERROR (XML), NOTGPX, COORD or NOPOINTS.
#include <cstdio>
#include <string>

#include "geo/Gpx.h"

int main(int argc, char** argv) {
  using geo::GeoReason;
  for (int i = 1; i < argc; ++i) {
    std::printf("file %s\n", argv[i]);
    geo::GpxReader reader(argv[i]);
    geo::GpxPoint p;
    while (reader.Next(&p)) {
      const char* kind = p.kind == geo::GpxPoint::Kind::kWaypoint ? "wpt"
                         : p.kind == geo::GpxPoint::Kind::kRoute  ? "rtept"
                                                                  : "trkpt";
      std::string hex;
      for (const unsigned char c : p.name) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", c);
        hex += two;
      }
      std::printf("%s %.17g %.17g %s\n", kind, p.latitude, p.longitude, hex.c_str());
    }
    switch (reader.status().reason) {
      case GeoReason::kNone:
        std::printf("end\n");
        break;
      case GeoReason::kGpxNotGpx:
        std::printf("NOTGPX\n");
        break;
      case GeoReason::kGpxCoordinate:
        std::printf("COORD\n");
        break;
      case GeoReason::kGpxNoPoints:
        std::printf("NOPOINTS\n");
        break;
      case GeoReason::kFileUnreadable:
        std::printf("UNREADABLE\n");
        break;
      default:
        std::printf("ERROR %d at %u:%u\n", static_cast<int>(reader.status().reason),
                    reader.status().line, reader.status().column);
        break;
    }
  }
  return 0;
}
