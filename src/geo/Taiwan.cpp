/*
 * Turns latitude and longitude into TM2 grid metres and back, projecting on GRS80 and reaching
 * TWD67 by a linear map between the two grids. ToGrid projects first and transforms after;
 * ToLatLon undoes these in the opposite order, then projects its answer forward again to see that
 * it returns to the same point. ToDatumLatLon and GridConvergence both begin with ToLatLon and
 * pass its refusals on. The projections are built on first use and shared afterwards, so no call
 * has to precede another.
 */
#include "geo/Taiwan.h"

#include <cmath>
#include <string>

#include "geo/TransverseMercator.h"
#include "platform/Text.h"

namespace geo {
namespace {

// The scale and false easting also stand as text in the WKT strings below, so a change here has to
// be made there too.
constexpr double kScale = 0.9999;
constexpr double kFalseEasting = 250000.0;

// The transformation's parameters: shift in metres, then the linear part.
constexpr double kShiftX = 807.8;
constexpr double kShiftY = -248.6;
constexpr double kA = 0.00001549;
constexpr double kB = 0.000006521;

// Any zone other than 119 gets the projection of zone 121, without a refusal.
const TransverseMercator& Projection(int zone) {
  static const TransverseMercator zone121(kGrs80, 121.0, kScale, kFalseEasting, 0.0);
  static const TransverseMercator zone119(kGrs80, 119.0, kScale, kFalseEasting, 0.0);
  return zone == kZone119 ? zone119 : zone121;
}

// The limits are inclusive, 118° to 124° for zone 121, and a NaN longitude counts as outside.
// Longitudes are not wrapped: -239° is refused although it is the same meridian as 121°.
bool WithinZone(double longitude, int zone) {
  return std::fabs(longitude - Projection(zone).centralMeridian()) <= kZoneHalfWidth;
}

GeoStatus Refused(GeoReason reason) { return GeoStatus{reason}; }

// TWD67's own ellipsoid, under its published grid.
constexpr Ellipsoid kGrs67Modified{6378160.0, 298.25};

// Generated once with PROJ 9.1's projinfo (-o WKT1_GDAL); the ellipsoid and
// projection parameters are the ones above.
constexpr PublishedGrid kPublished[] = {
    {3826, "TWD97 / TM2 121\xC2\xB0" "E",
        R"(PROJCS["TWD97 / TM2 zone 121",GEOGCS["TWD97",DATUM["Taiwan_Datum_1997",SPHEROID["GRS 1980",6378137,298.257222101,AUTHORITY["EPSG","7019"]],AUTHORITY["EPSG","1026"]],PRIMEM["Greenwich",0,AUTHORITY["EPSG","8901"]],UNIT["degree",0.0174532925199433,AUTHORITY["EPSG","9122"]],AUTHORITY["EPSG","3824"]])"
        R"(,PROJECTION["Transverse_Mercator"],PARAMETER["latitude_of_origin",0],PARAMETER["central_meridian",121],PARAMETER["scale_factor",0.9999],PARAMETER["false_easting",250000],PARAMETER["false_northing",0],UNIT["metre",1,AUTHORITY["EPSG","9001"]],AXIS["Easting",EAST],AXIS["Northing",NORTH],AUTHORITY["EPSG","3826"]])"},
    {3825, "TWD97 / TM2 119\xC2\xB0" "E",
        R"(PROJCS["TWD97 / TM2 zone 119",GEOGCS["TWD97",DATUM["Taiwan_Datum_1997",SPHEROID["GRS 1980",6378137,298.257222101,AUTHORITY["EPSG","7019"]],AUTHORITY["EPSG","1026"]],PRIMEM["Greenwich",0,AUTHORITY["EPSG","8901"]],UNIT["degree",0.0174532925199433,AUTHORITY["EPSG","9122"]],AUTHORITY["EPSG","3824"]])"
        R"(,PROJECTION["Transverse_Mercator"],PARAMETER["latitude_of_origin",0],PARAMETER["central_meridian",119],PARAMETER["scale_factor",0.9999],PARAMETER["false_easting",250000],PARAMETER["false_northing",0],UNIT["metre",1,AUTHORITY["EPSG","9001"]],AXIS["Easting",EAST],AXIS["Northing",NORTH],AUTHORITY["EPSG","3825"]])"},
    {3828, "TWD67 / TM2 121\xC2\xB0" "E",
        R"(PROJCS["TWD67 / TM2 zone 121",GEOGCS["TWD67",DATUM["Taiwan_Datum_1967",SPHEROID["GRS 1967 Modified",6378160,298.25,AUTHORITY["EPSG","7050"]],AUTHORITY["EPSG","1025"]],PRIMEM["Greenwich",0,AUTHORITY["EPSG","8901"]],UNIT["degree",0.0174532925199433,AUTHORITY["EPSG","9122"]],AUTHORITY["EPSG","3821"]])"
        R"(,PROJECTION["Transverse_Mercator"],PARAMETER["latitude_of_origin",0],PARAMETER["central_meridian",121],PARAMETER["scale_factor",0.9999],PARAMETER["false_easting",250000],PARAMETER["false_northing",0],UNIT["metre",1,AUTHORITY["EPSG","9001"]],AXIS["Easting",EAST],AXIS["Northing",NORTH],AUTHORITY["EPSG","3828"]])"},
};

}  // namespace

// For example (250000, 2700000) gains 807.8 + 3.87 + 17.61 in x and -248.6 + 41.82 + 1.63 in y,
// giving about (250829.28, 2699794.85).
GridPoint Twd67ToTwd97(const GridPoint& p) {
  return {p.x + kShiftX + kA * p.x + kB * p.y, p.y + kShiftY + kA * p.y + kB * p.x};
}

GridPoint Twd97ToTwd67(const GridPoint& p) {
  // (X97 − shift) = M · X67 with M = [[1 + A, B], [B, 1 + A]]: solved by
  // M's inverse, exactly rather than by subtracting the shift and scale.
  const double u = p.x - kShiftX, v = p.y - kShiftY;
  // The determinant of M, about 1.00003, so the divisions below cannot meet a zero.
  const double d = (1.0 + kA) * (1.0 + kA) - kB * kB;
  return {((1.0 + kA) * u - kB * v) / d, ((1.0 + kA) * v - kB * u) / d};
}

bool WithinTwd67Extent(const LatLon& p) {
  return p.longitude >= 119.9 && p.longitude <= 122.1 && p.latitude >= 21.8 && p.latitude <= 25.4;
}

GeoStatus ToGrid(const LatLon& point, Datum datum, int zone, GridPoint* out) {
  if (datum == Datum::kTwd67 && zone != kZone121) return Refused(GeoReason::kTwd67Zone);
  // Written as a negated comparison so that a NaN latitude is refused as well.
  if (!(std::fabs(point.latitude) <= 90.0)) return Refused(GeoReason::kLatitudeRange);
  if (!WithinZone(point.longitude, zone)) return Refused(GeoReason::kOutsideZone);
  GridPoint grid;
  // Forward checks no range itself, so the refusals above have to come before it.
  Projection(zone).Forward(point.latitude, point.longitude, &grid.x, &grid.y);
  *out = datum == Datum::kTwd67 ? Twd97ToTwd67(grid) : grid;
  return {};
}

GeoStatus ToLatLon(const GridPoint& point, Datum datum, int zone, LatLon* out) {
  if (datum == Datum::kTwd67 && zone != kZone121) return Refused(GeoReason::kTwd67Zone);
  // The shared projection yields TWD97 positions, so TWD67 metres are moved to TWD97 before the
  // inverse, and the round trip below is compared in TWD97 metres.
  const GridPoint grid = datum == Datum::kTwd67 ? Twd67ToTwd97(point) : point;
  LatLon result;
  Projection(zone).Reverse(grid.x, grid.y, &result.latitude, &result.longitude);
  // A grid point beyond the projection's reach (past a pole, or where the
  // series no longer converges) does not come back to itself.
  GridPoint back{0.0, 0.0};
  // A result that is not finite or lies outside the zone is not projected again; back then stays
  // at zero and the first two tests below refuse the point.
  if (std::isfinite(result.latitude) && WithinZone(result.longitude, zone)) {
    Projection(zone).Forward(result.latitude, result.longitude, &back.x, &back.y);
  }
  // The round trip must close within 1 mm on each axis. The negation makes a NaN difference a
  // refusal too.
  if (!WithinZone(result.longitude, zone) || !std::isfinite(result.latitude) ||
      !(std::fabs(back.x - grid.x) < 1e-3 && std::fabs(back.y - grid.y) < 1e-3)) {
    return Refused(GeoReason::kOutsideZone);
  }
  *out = result;
  return {};
}

// The indices follow the order of kPublished: 0 and 1 are TWD97 in zones 121 and 119, 2 is TWD67.
// Reordering the table would hand out the wrong grid.
GeoStatus PublishedGridOf(Datum datum, int zone, PublishedGrid* out) {
  if (datum == Datum::kTwd67 && zone != kZone121) return Refused(GeoReason::kTwd67Zone);
  *out = datum == Datum::kTwd67 ? kPublished[2] : zone == kZone119 ? kPublished[1] : kPublished[0];
  return {};
}

GeoStatus ToDatumLatLon(const GridPoint& point, Datum datum, int zone, LatLon* out) {
  LatLon checked;
  // For TWD67 this position is discarded; the call is made for its refusals, since the Reverse
  // below has no check of its own.
  const GeoStatus status = ToLatLon(point, datum, zone, &checked);
  if (!status.ok() || datum == Datum::kTwd97) {
    if (status.ok()) *out = checked;
    return status;
  }
  static const TransverseMercator twd67(kGrs67Modified, 121.0, kScale, kFalseEasting, 0.0);
  // Takes the TWD67 metres as given, not shifted to TWD97, because this projection is on TWD67's
  // own ellipsoid. The fixed 121° is enough, as zone 119 has been refused by now.
  twd67.Reverse(point.x, point.y, &out->latitude, &out->longitude);
  return {};
}

GeoStatus GridConvergence(const GridPoint& point, Datum datum, int zone, double* degrees) {
  LatLon at;
  GeoStatus status = ToLatLon(point, datum, zone, &at);
  if (!status.ok()) return status;
  // The grid's direction of a short step north along the meridian.
  constexpr double kStep = 1e-4;  // degrees, about 11 m
  GridPoint from, to;
  status = ToGrid(at, datum, zone, &from);
  // East of the central meridian in the north, a step north drifts towards that meridian, so x
  // falls and the negated angle is positive: -0.08 m in x over 11.07 m in y gives about 0.41°.
  if (status.ok()) status = ToGrid({at.latitude + kStep, at.longitude}, datum, zone, &to);
  if (!status.ok()) return status;
  *degrees = -std::atan2(to.x - from.x, to.y - from.y) * 180.0 / 3.14159265358979323846;
  return {};
}

bool DatumByName(std::string_view name, Datum* datum) {
  if (platform::EqualsNoCase(name, "twd97")) {
    *datum = Datum::kTwd97;
  } else if (platform::EqualsNoCase(name, "twd67")) {
    *datum = Datum::kTwd67;
  } else {
    return false;
  }
  return true;
}

const char* DatumName(Datum datum) { return datum == Datum::kTwd67 ? "TWD67" : "TWD97"; }

}  // namespace geo
