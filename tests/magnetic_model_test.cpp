// The magnetic model against its makers' published test values, its
// refusals, and the dates it takes. An independent implementation judges it
// on random points too (magnetic_check.js, Linux only).
#include <gtest/gtest.h>

#include <cmath>

#include "geo/MagneticModel.h"

namespace {

using geo::GeoReason;
using geo::MagneticField;

// The published values for WMM2025, as printed: X..F to 0.1 nT, I and D to
// 0.01°.
struct Published {
  double year, heightKm, lat, lon;
  double x, y, z, h, f, i, d;
};
constexpr Published kPublished[] = {
    {2025.0, 0, 80, 0, 6521.6, 145.9, 54791.5, 6523.2, 55178.5, 83.21, 1.28},
    {2025.0, 0, 0, 120, 39677.8, -109.6, -10580.2, 39677.9, 41064.3, -14.93, -0.16},
    {2025.0, 0, -80, 240, 6117.5, 15751.9, -52022.5, 16898.1, 54698.2, -72.00, 68.78},
    {2025.0, 100, 80, 0, 6216.0, 92.4, 52598.8, 6216.7, 52964.9, 83.26, 0.85},
    {2025.0, 100, 0, 120, 37688.6, -96.2, -10152.1, 37688.7, 39032.1, -15.08, -0.15},
    {2025.0, 100, -80, 240, 5907.6, 14780.3, -49540.7, 15917.1, 52035.0, -72.19, 68.21},
    {2027.5, 0, 80, 0, 6500.8, 294.5, 54869.4, 6507.5, 55253.9, 83.24, 2.59},
    {2027.5, 0, 0, 120, 39701.6, -167.4, -10381.8, 39702.0, 41036.9, -14.65, -0.24},
    {2027.5, 0, -80, 240, 6200.7, 15730.3, -51783.7, 16908.3, 54474.2, -71.92, 68.49},
    {2027.5, 100, 80, 0, 6196.7, 233.8, 52670.5, 6201.1, 53034.3, 83.29, 2.16},
    {2027.5, 100, 0, 120, 37711.5, -148.7, -9969.8, 37711.8, 39007.4, -14.81, -0.23},
    {2027.5, 100, -80, 240, 5984.0, 14760.1, -49317.7, 15927.0, 51825.7, -72.10, 67.93},
};

TEST(MagneticModel, GivesEveryPublishedTestValue) {
  for (const Published& v : kPublished) {
    SCOPED_TRACE(testing::Message() << v.year << " " << v.heightKm << " km " << v.lat << " "
                                    << v.lon);
    MagneticField f;
    ASSERT_TRUE(geo::MagneticFieldAt({v.lat, v.lon}, v.heightKm, v.year, &f).ok());
    // Printed values are rounded: half a unit of the last place, and the
    // 0.01° and 0.1 nT asked on top.
    EXPECT_NEAR(f.x, v.x, 0.05 + 1e-9);
    EXPECT_NEAR(f.y, v.y, 0.05 + 1e-9);
    EXPECT_NEAR(f.z, v.z, 0.05 + 1e-9);
    EXPECT_NEAR(f.h, v.h, 0.05 + 1e-9);
    EXPECT_NEAR(f.f, v.f, 0.05 + 1e-9);
    EXPECT_NEAR(f.inclination, v.i, 0.005 + 1e-9);
    EXPECT_NEAR(f.declination, v.d, 0.005 + 1e-9);
  }
}

// The yearly changes are the derivatives of the field in time: the model
// is linear in t for X, Y and Z, so a year's difference must agree exactly,
// and for D and H to the curvature of a year.
TEST(MagneticModel, YearlyChangeIsTheFieldsDerivative) {
  const geo::LatLon points[] = {{23.47, 120.96}, {-33.9, 151.2}, {64.1, -21.9}, {89.99, 10.0}};
  for (const geo::LatLon& p : points) {
    MagneticField a, b, mid;
    ASSERT_TRUE(geo::MagneticFieldAt(p, 0.0, 2026.0, &a).ok());
    ASSERT_TRUE(geo::MagneticFieldAt(p, 0.0, 2027.0, &b).ok());
    ASSERT_TRUE(geo::MagneticFieldAt(p, 0.0, 2026.5, &mid).ok());
    EXPECT_NEAR(b.x - a.x, a.xPerYear, 1e-6);
    EXPECT_NEAR(b.y - a.y, a.yPerYear, 1e-6);
    EXPECT_NEAR(b.z - a.z, a.zPerYear, 1e-6);
    EXPECT_NEAR(b.declination - a.declination, mid.declinationPerYear, 1e-3);
    EXPECT_NEAR(b.h - a.h, mid.hPerYear, 0.05);
    EXPECT_NEAR(b.f - a.f, mid.fPerYear, 0.05);
    EXPECT_NEAR(b.inclination - a.inclination, mid.inclinationPerYear, 1e-3);
  }
}

TEST(MagneticModel, TaiwanDeclinationIsAboutFiveDegreesWest) {
  // Yushan and Taipei in 2026, as charts of the period give them.
  MagneticField yushan, taipei;
  ASSERT_TRUE(geo::MagneticFieldAt({23.47, 120.957}, 3.95, 2026.0, &yushan).ok());
  ASSERT_TRUE(geo::MagneticFieldAt({25.04, 121.56}, 0.0, 2026.0, &taipei).ok());
  EXPECT_NEAR(yushan.declination, -4.60, 0.1);
  EXPECT_NEAR(taipei.declination, -5.03, 0.1);
  EXPECT_EQ(taipei.zone, geo::CompassZone::kNormal);
}

TEST(MagneticModel, NamesTheBlackoutAndCautionZones) {
  // Near the north magnetic pole (about 85.8° N, 139° E in 2026) the
  // horizontal field vanishes; the geographic poles are defined too.
  MagneticField pole, edge, geographic;
  ASSERT_TRUE(geo::MagneticFieldAt({86.0, 140.0}, 0.0, 2026.0, &pole).ok());
  EXPECT_EQ(pole.zone, geo::CompassZone::kBlackout);
  EXPECT_LT(pole.h, geo::kBlackoutNanotesla);
  ASSERT_TRUE(geo::MagneticFieldAt({81.0, 140.0}, 0.0, 2026.0, &edge).ok());
  EXPECT_EQ(edge.zone, geo::CompassZone::kCaution);
  for (double lat : {90.0, -90.0}) {
    ASSERT_TRUE(geo::MagneticFieldAt({lat, 0.0}, 0.0, 2026.0, &geographic).ok());
    EXPECT_TRUE(std::isfinite(geographic.declination) && std::isfinite(geographic.x) &&
                std::isfinite(geographic.y))
        << lat;
  }
}

TEST(MagneticModel, RefusesWhatItIsNotMadeFor) {
  struct Case {
    double lat, lon, heightKm, year;
    GeoReason reason;
  };
  const Case cases[] = {
      {23.5, 121.0, 0.0, 2024.999, GeoReason::kModelPeriod},
      {23.5, 121.0, 0.0, 2030.001, GeoReason::kModelPeriod},
      {23.5, 121.0, 0.0, NAN, GeoReason::kModelPeriod},
      {23.5, 121.0, -1.001, 2026.0, GeoReason::kHeightRange},
      {23.5, 121.0, 850.001, 2026.0, GeoReason::kHeightRange},
      {23.5, 121.0, NAN, 2026.0, GeoReason::kHeightRange},
      {90.001, 121.0, 0.0, 2026.0, GeoReason::kLatitudeRange},
      {23.5, 360.5, 0.0, 2026.0, GeoReason::kLongitudeRange},
  };
  for (const Case& c : cases) {
    MagneticField f;
    f.declination = 99.0;
    EXPECT_EQ(geo::MagneticFieldAt({c.lat, c.lon}, c.heightKm, c.year, &f).reason, c.reason)
        << c.lat << " " << c.lon << " " << c.heightKm << " " << c.year;
    EXPECT_EQ(f.declination, 99.0);
  }
  // The period's own ends and the heights' are inside.
  MagneticField f;
  EXPECT_TRUE(geo::MagneticFieldAt({23.5, 121.0}, -1.0, 2025.0, &f).ok());
  EXPECT_TRUE(geo::MagneticFieldAt({23.5, 121.0}, 850.0, 2030.0, &f).ok());
}

TEST(MagneticModel, ReadsDatesAsTheSheetsWriteThem) {
  struct Case {
    const char* text;
    GeoReason reason;
    double year;
  };
  const Case cases[] = {
      {"2025-01-01", GeoReason::kNone, 2025.0},
      {"2025-07-02", GeoReason::kNone, 2025.0 + 182.0 / 365.0},
      {"2028-12-31", GeoReason::kNone, 2028.0 + 365.0 / 366.0},  // a leap year
      {"2028-02-29", GeoReason::kNone, 2028.0 + 59.0 / 366.0},
      {"2027-02-29", GeoReason::kDateInvalid, 0},
      {"2026-13-01", GeoReason::kDateInvalid, 0},
      {"2026-04-31", GeoReason::kDateInvalid, 0},
      {"2026-00-10", GeoReason::kDateInvalid, 0},
      {"2026-1-5", GeoReason::kDateUnreadable, 0},
      {"2026/01/05", GeoReason::kDateUnreadable, 0},
      {"2026-01-05x", GeoReason::kDateUnreadable, 0},
      {"", GeoReason::kDateUnreadable, 0},
  };
  for (const Case& c : cases) {
    double year = -1.0;
    EXPECT_EQ(geo::DecimalYearOfText(c.text, &year).reason, c.reason) << c.text;
    EXPECT_NEAR(year, c.reason == GeoReason::kNone ? c.year : -1.0, 1e-12) << c.text;
  }
}

}  // namespace
