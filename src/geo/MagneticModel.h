// The Earth's main magnetic field by the World Magnetic Model 2025 (degree
// and order 12, epoch 2025.0, valid 2025.0 to 2030.0), whose coefficients
// are compiled in from data/WMM2025.COF (docs/formats/wmm-cof.md).
//
// The computation, in double precision: the WGS84 geodetic point to
// geocentric spherical coordinates; the Gauss coefficients moved from the
// epoch to the date by their yearly change; the field of the potential
// through Schmidt semi-normalised associated Legendre functions; the vector
// rotated back to the geodetic north, east and down. The yearly changes of
// the field come from the same sums over the yearly changes of the
// coefficients. docs/coordinates.md#magnetic-north says what the figures
// mean on a sheet.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "geo/GeoStatus.h"
#include "geo/Taiwan.h"

namespace geo {

inline constexpr const char* kMagneticModelName = "WMM2025";
// The model's period, decimal years: from kMagneticFirstYear up to and
// including kMagneticLastYear.
inline constexpr double kMagneticFirstYear = 2025.0;
inline constexpr double kMagneticLastYear = 2030.0;
// The period's first and last day as a date is written, "2025-01-01" and
// "2030-01-01", for the texts that name it.
std::string MagneticFirstDay();
std::string MagneticLastDay();
// Heights above the WGS84 ellipsoid the model is made for, kilometres.
inline constexpr double kMagneticLowestKm = -1.0;
inline constexpr double kMagneticHighestKm = 850.0;
// Below these strengths of the horizontal field (nT) a compass is
// unreliable (the "blackout zone") or to be used with care (the caution
// zone), as the model's makers define them.
inline constexpr double kBlackoutNanotesla = 2000.0;
inline constexpr double kCautionNanotesla = 6000.0;

enum class CompassZone : uint8_t {
  kNormal,    // H at least 6000 nT
  kCaution,   // 2000 nT ≤ H < 6000 nT
  kBlackout,  // H < 2000 nT: the declination is not to be trusted
};

struct MagneticField {
  // The field, nT: north, east and down components, horizontal and total
  // strengths.
  double x, y, z, h, f;
  double inclination;  // degrees, positive downward
  double declination;  // degrees, positive when magnetic north lies east of true north
  // Their yearly changes (nT a year, degrees a year).
  double xPerYear, yPerYear, zPerYear, hPerYear, fPerYear;
  double inclinationPerYear, declinationPerYear;
  CompassZone zone;
};

// The field at a WGS84 (so TWD97) latitude and longitude, a height above
// the ellipsoid in kilometres, and a decimal year (DecimalYear). Refuses a
// latitude beyond ±90° (kLatitudeRange), a longitude beyond ±360°
// (kLongitudeRange), a height beyond −1 … 850 km (kHeightRange) and a year
// outside 2025.0 … 2030.0 (kModelPeriod). *out is written only on success.
GeoStatus MagneticFieldAt(const LatLon& point, double heightKm, double decimalYear,
                          MagneticField* out);

// A day of the Gregorian calendar as a decimal year: the year plus the
// days before this one over the days in the year (2025-01-01 is 2025.0,
// 2025-07-02 is 2025.4986). Refuses a month or day that does not exist
// (kDateInvalid); *out is written only on success.
GeoStatus DecimalYear(int year, int month, int day, double* out);

// "YYYY-MM-DD", as the sheets print dates and the command line takes them,
// to DecimalYear. Refuses any other form (kDateUnreadable) and a day that
// does not exist (kDateInvalid); *out is written only on success.
GeoStatus DecimalYearOfText(std::string_view text, double* out);

// The angle from grid north to magnetic north, degrees, positive when
// magnetic north lies east of grid north: the declination less the grid
// convergence (GridConvergence's sign).
inline double GridMagneticAngle(double declination, double convergence) {
  return declination - convergence;
}

// Magnetic north on a grid: the field at a grid point and the angles a
// compass needs there.
struct GridMagnetic {
  LatLon at;            // the point's WGS84 (TWD97) latitude and longitude
  MagneticField field;
  double convergence;   // degrees from true north to grid north (GridConvergence)
  double angle;         // GridMagneticAngle; it changes a year by field.declinationPerYear
};

// The field and angles at a point of the datum's grid in the zone. Refuses
// as ToLatLon and MagneticFieldAt do; *out is written only on success.
GeoStatus GridMagneticAt(const GridPoint& point, Datum datum, int zone, double heightKm,
                         double decimalYear, GridMagnetic* out);

// Degrees to mils, 6400 to the circle.
inline double DegreesToMils(double degrees) { return degrees * (6400.0 / 360.0); }

}  // namespace geo
