// Taiwan's two national grids and the GPS's latitude and longitude.
//
// The grid is "TM2": transverse Mercator on GRS80, central meridian 121° E
// (zone 121, the main island) or 119° E (zone 119, Penghu, Kinmen, Matsu),
// scale 0.9999, false easting 250 000 m, no false northing. TWD97 is that
// grid on its own datum, which agrees with WGS84 within a metre: a GPS's
// latitude and longitude are taken as TWD97's. TWD67's grid coordinates
// follow from TWD97's by the four-parameter plane transformation used for
// the main island (about 1–2 m accurate there):
//   X97 = X67 + 807.8 + A·X67 + B·Y67,  Y97 = Y67 − 248.6 + A·Y67 + B·X67
//   A = 0.00001549, B = 0.000006521
// and back by the exact inverse of that linear map. docs/coordinates.md
// says more. Latitudes and longitudes are degrees, south and west negative.
#pragma once

#include <string_view>

#include "geo/GeoStatus.h"

namespace geo {

enum class Datum : uint8_t { kTwd97, kTwd67 };

// "twd97" or "twd67", as people and the settings write them (any case).
// On failure *datum is untouched.
bool DatumByName(std::string_view name, Datum* datum);
// "TWD97" or "TWD67", as texts name the datum.
const char* DatumName(Datum datum);

inline constexpr int kZone121 = 121;  // the default
inline constexpr int kZone119 = 119;
// How far from a zone's central meridian a point may lie, in degrees.
inline constexpr double kZoneHalfWidth = 3.0;

struct GridPoint {
  double x;  // metres east
  double y;  // metres north
};

struct LatLon {
  double latitude;
  double longitude;
};

// TWD97 (and so WGS84) latitude and longitude to the grid of the datum and
// zone (121 or 119). Refuses a latitude beyond ±90° (kLatitudeRange), a
// point more than 3° from the central meridian (kOutsideZone) and TWD67 in
// zone 119 (kTwd67Zone). *out is written only on success.
GeoStatus ToGrid(const LatLon& point, Datum datum, int zone, GridPoint* out);

// The grid point back to TWD97 latitude and longitude, with the same
// refusals (a grid point whose longitude lies more than 3° from the central
// meridian: kOutsideZone). *out is written only on success.
GeoStatus ToLatLon(const GridPoint& point, Datum datum, int zone, LatLon* out);

// The four-parameter transformation and its exact inverse, zone 121.
GridPoint Twd67ToTwd97(const GridPoint& twd67);
GridPoint Twd97ToTwd67(const GridPoint& twd97);

// Whether the point lies within the extent where the TWD67 transformation
// holds (about 119.9°–122.1° E, 21.8°–25.4° N); beyond it a TWD67 result is
// still given, and the caller warns.
bool WithinTwd67Extent(const LatLon& point);

// The grid as the EPSG registry publishes it, for files that carry their
// coordinate system. Its geographic system is the datum's own: TWD97 on
// GRS80, TWD67 on GRS 1967 Modified (a = 6 378 160 m, 1/f = 298.25).
struct PublishedGrid {
  int epsg;           // 3826 TWD97 zone 121, 3825 TWD97 zone 119, 3828 TWD67 zone 121
  const char* words;  // "TWD97 / TM2 121°E" (UTF-8)
  const char* wkt;    // OGC WKT 1, as PROJ's database gives it
};

// The published grid of the datum and zone. Refuses TWD67 in zone 119
// (kTwd67Zone); *out is written only on success.
GeoStatus PublishedGridOf(Datum datum, int zone, PublishedGrid* out);

// A grid point's latitude and longitude on its datum's own geographic
// system, as the published grid defines it: ToLatLon's for TWD97; for TWD67
// the inverse of TM2 on GRS 1967 Modified, which is not what a GPS shows
// (ToLatLon gives that). Same refusals as ToLatLon.
GeoStatus ToDatumLatLon(const GridPoint& point, Datum datum, int zone, LatLon* out);

// The grid convergence at a grid point, degrees: the angle from true north
// to grid north, positive when grid north lies east of true north (east of
// the central meridian, in the north). Same refusals as ToLatLon.
GeoStatus GridConvergence(const GridPoint& point, Datum datum, int zone, double* degrees);

}  // namespace geo
