#include "geo/MagneticModel.h"

#include <cmath>

namespace geo {
namespace {

struct Coefficient {
  int n, m;
  double g, h;                 // nT at the epoch
  double gPerYear, hPerYear;   // nT a year
};
// kModelEpoch, kModelFileName and kCoefficients, from data/WMM2025.COF.
#include "Wmm2025Coefficients.inc"

constexpr int kDegree = 12;
constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree2Radian = kPi / 180.0;
// The model's reference radius and the WGS84 ellipsoid, kilometres.
constexpr double kReferenceRadiusKm = 6371.2;
constexpr double kWgs84AKm = 6378.137;
constexpr double kWgs84F = 1.0 / 298.257223563;
constexpr double kWgs84E2 = kWgs84F * (2.0 - kWgs84F);

// Coefficients by degree n and order m.
struct Gauss {
  double g[kDegree + 1][kDegree + 1] = {};
  double h[kDegree + 1][kDegree + 1] = {};
};

// The Schmidt semi-normalised associated Legendre functions P(n, m) of
// cos θ (θ the geocentric colatitude), their derivatives by θ, and, for
// m ≥ 1, P(n, m) / sin θ, which stays finite at the poles where the east
// component would otherwise divide by zero. Each by the usual recurrences
// in n, which never divide by sin θ.
struct Legendre {
  double p[kDegree + 1][kDegree + 1] = {};
  double dp[kDegree + 1][kDegree + 1] = {};
  double q[kDegree + 1][kDegree + 1] = {};

  Legendre(double cosT, double sinT) {
    p[0][0] = 1.0;
    for (int n = 1; n <= kDegree; ++n) {
      // The sectoral term: P(1, 1) = sin θ; then P(n, n) from P(n-1, n-1).
      if (n == 1) {
        p[1][1] = sinT, dp[1][1] = cosT, q[1][1] = 1.0;
      } else {
        const double k = std::sqrt((2.0 * n - 1.0) / (2.0 * n));
        p[n][n] = k * sinT * p[n - 1][n - 1];
        dp[n][n] = k * (sinT * dp[n - 1][n - 1] + cosT * p[n - 1][n - 1]);
        q[n][n] = k * sinT * q[n - 1][n - 1];
      }
      // The others from the two degrees below (P(n-2, n-1) is 0, and so is
      // its factor).
      for (int m = 0; m < n; ++m) {
        const double d = std::sqrt(static_cast<double>(n * n - m * m));
        const double a = (2.0 * n - 1.0) / d;
        const double b = std::sqrt(static_cast<double>((n - 1) * (n - 1) - m * m)) / d;
        const bool two = m <= n - 2;
        p[n][m] = a * cosT * p[n - 1][m] - (two ? b * p[n - 2][m] : 0.0);
        dp[n][m] = a * (cosT * dp[n - 1][m] - sinT * p[n - 1][m]) - (two ? b * dp[n - 2][m] : 0.0);
        if (m >= 1) q[n][m] = a * cosT * q[n - 1][m] - (two ? b * q[n - 2][m] : 0.0);
      }
    }
  }
};

struct Vector {
  double north, east, down;
};

// The field of one set of coefficients in the geocentric frame: ratio is
// the reference radius over the point's distance, longitude in radians.
Vector SphericalField(const Gauss& c, const Legendre& legendre, double ratio, double longitude) {
  Vector v{0.0, 0.0, 0.0};
  double power = ratio * ratio;  // ratio^(n+2), from n = 0
  for (int n = 1; n <= kDegree; ++n) {
    power *= ratio;
    for (int m = 0; m <= n; ++m) {
      const double cm = std::cos(m * longitude), sm = std::sin(m * longitude);
      const double along = c.g[n][m] * cm + c.h[n][m] * sm;
      v.north += power * along * legendre.dp[n][m];
      if (m >= 1) v.east += power * m * (c.g[n][m] * sm - c.h[n][m] * cm) * legendre.q[n][m];
      v.down -= (n + 1) * power * along * legendre.p[n][m];
    }
  }
  return v;
}

// From the geocentric frame to the geodetic one: a turn by the angle
// between the two latitudes about the east axis.
Vector ToGeodetic(const Vector& v, double psi) {
  return {v.north * std::cos(psi) - v.down * std::sin(psi), v.east,
          v.north * std::sin(psi) + v.down * std::cos(psi)};
}

double Degrees(double radians) { return radians / kDegree2Radian; }

bool LeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

}  // namespace

GeoStatus MagneticFieldAt(const LatLon& point, double heightKm, double decimalYear,
                          MagneticField* out) {
  if (!(std::fabs(point.latitude) <= 90.0)) return {GeoReason::kLatitudeRange};
  if (!(std::fabs(point.longitude) <= 360.0)) return {GeoReason::kLongitudeRange};
  if (!(heightKm >= kMagneticLowestKm && heightKm <= kMagneticHighestKm)) {
    return {GeoReason::kHeightRange};
  }
  if (!(decimalYear >= kMagneticFirstYear && decimalYear <= kMagneticLastYear)) {
    return {GeoReason::kModelPeriod};
  }

  // Geodetic to geocentric: p from the axis, z along it, r from the centre.
  const double lat = point.latitude * kDegree2Radian, lon = point.longitude * kDegree2Radian;
  const double sinLat = std::sin(lat), cosLat = std::cos(lat);
  const double rc = kWgs84AKm / std::sqrt(1.0 - kWgs84E2 * sinLat * sinLat);
  const double p = (rc + heightKm) * cosLat;
  const double z = (rc * (1.0 - kWgs84E2) + heightKm) * sinLat;
  const double r = std::hypot(p, z);
  const double geocentricLat = std::atan2(z, p);
  // cos θ and sin θ of the geocentric colatitude θ.
  const Legendre legendre(z / r, p / r);

  const double t = decimalYear - kModelEpoch;
  Gauss now, change;
  for (const Coefficient& k : kCoefficients) {
    now.g[k.n][k.m] = k.g + t * k.gPerYear;
    now.h[k.n][k.m] = k.h + t * k.hPerYear;
    change.g[k.n][k.m] = k.gPerYear;
    change.h[k.n][k.m] = k.hPerYear;
  }
  const double ratio = kReferenceRadiusKm / r, psi = geocentricLat - lat;
  const Vector b = ToGeodetic(SphericalField(now, legendre, ratio, lon), psi);
  const Vector db = ToGeodetic(SphericalField(change, legendre, ratio, lon), psi);

  MagneticField f;
  f.x = b.north, f.y = b.east, f.z = b.down;
  f.h = std::hypot(f.x, f.y);
  f.f = std::hypot(f.h, f.z);
  f.inclination = Degrees(std::atan2(f.z, f.h));
  f.declination = Degrees(std::atan2(f.y, f.x));
  f.xPerYear = db.north, f.yPerYear = db.east, f.zPerYear = db.down;
  // The strengths and angles change as their formulas' derivatives say.
  const bool horizontal = f.h > 0.0;
  f.hPerYear = horizontal ? (f.x * f.xPerYear + f.y * f.yPerYear) / f.h : 0.0;
  f.fPerYear = f.f > 0.0 ? (f.x * f.xPerYear + f.y * f.yPerYear + f.z * f.zPerYear) / f.f : 0.0;
  f.inclinationPerYear =
      f.f > 0.0 ? Degrees((f.h * f.zPerYear - f.z * f.hPerYear) / (f.f * f.f)) : 0.0;
  f.declinationPerYear =
      horizontal ? Degrees((f.x * f.yPerYear - f.y * f.xPerYear) / (f.h * f.h)) : 0.0;
  f.zone = f.h < kBlackoutNanotesla  ? CompassZone::kBlackout
           : f.h < kCautionNanotesla ? CompassZone::kCaution
                                     : CompassZone::kNormal;
  *out = f;
  return {};
}

GeoStatus GridMagneticAt(const GridPoint& point, Datum datum, int zone, double heightKm,
                         double decimalYear, GridMagnetic* out) {
  GridMagnetic g;
  GeoStatus status = ToLatLon(point, datum, zone, &g.at);
  if (status.ok()) status = GridConvergence(point, datum, zone, &g.convergence);
  if (status.ok()) status = MagneticFieldAt(g.at, heightKm, decimalYear, &g.field);
  if (!status.ok()) return status;
  g.angle = GridMagneticAngle(g.field.declination, g.convergence);
  *out = g;
  return {};
}

GeoStatus DecimalYear(int year, int month, int day, double* out) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) {
    return {GeoReason::kDateInvalid};
  }
  const bool leap = LeapYear(year);
  if (day > kDays[month - 1] + (month == 2 && leap)) return {GeoReason::kDateInvalid};
  int before = day - 1;
  for (int i = 0; i < month - 1; ++i) before += kDays[i] + (i == 1 && leap);
  *out = year + before / (leap ? 366.0 : 365.0);
  return {};
}

GeoStatus DecimalYearOfText(std::string_view text, double* out) {
  int fields[3] = {0, 0, 0};
  static constexpr int kWidths[] = {4, 2, 2};
  size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (at >= text.size() || text[at] != '-') {
        return {GeoReason::kDateUnreadable, Reason::kNone, 0, static_cast<uint32_t>(at + 1)};
      }
      ++at;
    }
    for (int k = 0; k < kWidths[i]; ++k, ++at) {
      if (at >= text.size() || text[at] < '0' || text[at] > '9') {
        return {GeoReason::kDateUnreadable, Reason::kNone, 0, static_cast<uint32_t>(at + 1)};
      }
      fields[i] = fields[i] * 10 + (text[at] - '0');
    }
  }
  if (at != text.size()) {
    return {GeoReason::kDateUnreadable, Reason::kNone, 0, static_cast<uint32_t>(at + 1)};
  }
  return DecimalYear(fields[0], fields[1], fields[2], out);
}

std::string MagneticFirstDay() {
  return std::to_string(static_cast<int>(kMagneticFirstYear)) + "-01-01";
}

std::string MagneticLastDay() {
  return std::to_string(static_cast<int>(kMagneticLastYear)) + "-01-01";
}

}  // namespace geo
