// Prints the magnetic model's field for each line "LAT LON HEIGHT_KM YEAR"
// of standard input, for magnetic_check.js: "D I X Y Z H F", or "refused".
#include <cstdio>

#include "geo/MagneticModel.h"

int main() {
  double lat, lon, height, year;
  while (std::scanf("%lf %lf %lf %lf", &lat, &lon, &height, &year) == 4) {
    geo::MagneticField f;
    if (!geo::MagneticFieldAt({lat, lon}, height, year, &f).ok()) {
      std::printf("refused\n");
      continue;
    }
    std::printf("%.6f %.6f %.4f %.4f %.4f %.4f %.4f\n", f.declination, f.inclination, f.x, f.y,
                f.z, f.h, f.f);
  }
  return 0;
}
