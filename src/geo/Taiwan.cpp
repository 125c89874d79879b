#include "geo/Taiwan.h"

#include <cmath>

#include "geo/TransverseMercator.h"

namespace geo {
namespace {

constexpr double kScale = 0.9999;
constexpr double kFalseEasting = 250000.0;

// The transformation's parameters: shift in metres, then the linear part.
constexpr double kShiftX = 807.8;
constexpr double kShiftY = -248.6;
constexpr double kA = 0.00001549;
constexpr double kB = 0.000006521;

const TransverseMercator& Projection(int zone) {
  static const TransverseMercator zone121(kGrs80, 121.0, kScale, kFalseEasting, 0.0);
  static const TransverseMercator zone119(kGrs80, 119.0, kScale, kFalseEasting, 0.0);
  return zone == kZone119 ? zone119 : zone121;
}

bool WithinZone(double longitude, int zone) {
  return std::fabs(longitude - Projection(zone).centralMeridian()) <= kZoneHalfWidth;
}

GeoStatus Refused(GeoReason reason) { return GeoStatus{reason}; }

}  // namespace

GridPoint Twd67ToTwd97(const GridPoint& p) {
  return {p.x + kShiftX + kA * p.x + kB * p.y, p.y + kShiftY + kA * p.y + kB * p.x};
}

GridPoint Twd97ToTwd67(const GridPoint& p) {
  // (X97 − shift) = M · X67 with M = [[1 + A, B], [B, 1 + A]]: solved by
  // M's inverse, exactly rather than by subtracting the shift and scale.
  const double u = p.x - kShiftX, v = p.y - kShiftY;
  const double d = (1.0 + kA) * (1.0 + kA) - kB * kB;
  return {((1.0 + kA) * u - kB * v) / d, ((1.0 + kA) * v - kB * u) / d};
}

bool WithinTwd67Extent(const LatLon& p) {
  return p.longitude >= 119.9 && p.longitude <= 122.1 && p.latitude >= 21.8 && p.latitude <= 25.4;
}

GeoStatus ToGrid(const LatLon& point, Datum datum, int zone, GridPoint* out) {
  if (datum == Datum::kTwd67 && zone != kZone121) return Refused(GeoReason::kTwd67Zone);
  if (!(std::fabs(point.latitude) <= 90.0)) return Refused(GeoReason::kLatitudeRange);
  if (!WithinZone(point.longitude, zone)) return Refused(GeoReason::kOutsideZone);
  GridPoint grid;
  Projection(zone).Forward(point.latitude, point.longitude, &grid.x, &grid.y);
  *out = datum == Datum::kTwd67 ? Twd97ToTwd67(grid) : grid;
  return {};
}

GeoStatus ToLatLon(const GridPoint& point, Datum datum, int zone, LatLon* out) {
  if (datum == Datum::kTwd67 && zone != kZone121) return Refused(GeoReason::kTwd67Zone);
  const GridPoint grid = datum == Datum::kTwd67 ? Twd67ToTwd97(point) : point;
  LatLon result;
  Projection(zone).Reverse(grid.x, grid.y, &result.latitude, &result.longitude);
  // A grid point beyond the projection's reach (past a pole, or where the
  // series no longer converges) does not come back to itself.
  GridPoint back{0.0, 0.0};
  if (std::isfinite(result.latitude) && WithinZone(result.longitude, zone)) {
    Projection(zone).Forward(result.latitude, result.longitude, &back.x, &back.y);
  }
  if (!WithinZone(result.longitude, zone) || !std::isfinite(result.latitude) ||
      !(std::fabs(back.x - grid.x) < 1e-3 && std::fabs(back.y - grid.y) < 1e-3)) {
    return Refused(GeoReason::kOutsideZone);
  }
  *out = result;
  return {};
}

}  // namespace geo
