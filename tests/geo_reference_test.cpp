// The grids against PROJ: 10,000 random points per datum and zone, forward
// and inverse, and the TWD67 transformation against PROJ's affine step.
#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <random>
#include <string>

#include "geo/Taiwan.h"
#include "print/Overlay.h"

namespace {

using geo::Datum;

constexpr double kDegreeMetres = 111320.0;  // a degree of latitude, near enough for a residual

// A PROJ pipeline from longitude/latitude in degrees (or grid metres) to
// grid metres, run forward or inverse.
class Pipeline {
 public:
  explicit Pipeline(const std::string& definition)
      : context_(proj_context_create()), pj_(proj_create(context_, definition.c_str())) {}
  ~Pipeline() {
    proj_destroy(pj_);
    proj_context_destroy(context_);
  }
  bool ok() const { return pj_ != nullptr; }
  PJ_COORD Run(PJ_DIRECTION direction, double a, double b) const {
    return proj_trans(pj_, direction, proj_coord(a, b, 0, 0));
  }

 private:
  PJ_CONTEXT* context_;
  PJ* pj_;
};

std::string Tm2(int zone) {
  return "+proj=tmerc +algo=poder_engsager +ellps=GRS80 +lat_0=0 +lon_0=" + std::to_string(zone) +
         " +k=0.9999 +x_0=250000 +y_0=0";
}
// TWD67's grid from TWD97's: the inverse of the four-parameter map.
const char* const kAffine67To97 =
    "+proj=affine +xoff=807.8 +yoff=-248.6 +s11=1.00001549 +s12=0.000006521 +s21=0.000006521 "
    "+s22=1.00001549";

struct System {
  Datum datum;
  int zone;
  std::string pipeline;
};

TEST(GridAgainstProj, RandomPointsWithinThreeDegrees) {
  const System systems[] = {
      {Datum::kTwd97, 121, "+proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad +step " + Tm2(121)},
      {Datum::kTwd97, 119, "+proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad +step " + Tm2(119)},
      {Datum::kTwd67, 121, "+proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad +step " +
                               Tm2(121) + " +step +inv " + kAffine67To97},
  };
  std::mt19937_64 random(1997);
  for (const System& s : systems) {
    const Pipeline proj(s.pipeline);
    ASSERT_TRUE(proj.ok()) << s.pipeline;
    double worstForward = 0.0, worstInverse = 0.0;
    for (int i = 0; i < 10000; ++i) {
      const double latitude = std::uniform_real_distribution<>(-80.0, 80.0)(random);
      const double longitude = std::uniform_real_distribution<>(s.zone - 3.0, s.zone + 3.0)(random);
      geo::GridPoint ours;
      ASSERT_TRUE(geo::ToGrid({latitude, longitude}, s.datum, s.zone, &ours).ok());
      const PJ_COORD theirs = proj.Run(PJ_FWD, longitude, latitude);
      worstForward = std::fmax(worstForward, std::hypot(ours.x - theirs.xy.x, ours.y - theirs.xy.y));

      // The inverse from PROJ's grid point, compared on the ground.
      geo::LatLon back;
      ASSERT_TRUE(geo::ToLatLon({theirs.xy.x, theirs.xy.y}, s.datum, s.zone, &back).ok());
      const PJ_COORD ll = proj.Run(PJ_INV, theirs.xy.x, theirs.xy.y);
      const double dy = (back.latitude - ll.lp.phi) * kDegreeMetres;
      const double dx = (back.longitude - ll.lp.lam) * kDegreeMetres * std::cos(latitude * M_PI / 180);
      worstInverse = std::fmax(worstInverse, std::hypot(dx, dy));
    }
    EXPECT_LT(worstForward, 1e-3) << s.pipeline;
    EXPECT_LT(worstInverse, 1e-3) << s.pipeline;
    std::printf("zone %d %s: worst forward %.3g m, inverse %.3g m\n", s.zone,
                s.datum == Datum::kTwd67 ? "TWD67" : "TWD97", worstForward, worstInverse);
  }
}

TEST(GridAgainstProj, FourParameterTransformationMatchesTheAffineStep) {
  const Pipeline affine(kAffine67To97);
  ASSERT_TRUE(affine.ok());
  std::mt19937_64 random(67);
  double worst = 0.0;
  for (int i = 0; i < 10000; ++i) {
    const geo::GridPoint p67{std::uniform_real_distribution<>(140000.0, 360000.0)(random),
                             std::uniform_real_distribution<>(2420000.0, 2800000.0)(random)};
    const geo::GridPoint p97 = geo::Twd67ToTwd97(p67);
    const PJ_COORD fwd = affine.Run(PJ_FWD, p67.x, p67.y);
    worst = std::fmax(worst, std::hypot(p97.x - fwd.xy.x, p97.y - fwd.xy.y));
    const geo::GridPoint back = geo::Twd97ToTwd67(p97);
    const PJ_COORD inv = affine.Run(PJ_INV, p97.x, p97.y);
    worst = std::fmax(worst, std::hypot(back.x - inv.xy.x, back.y - inv.xy.y));
  }
  EXPECT_LT(worst, 1e-6);
  std::printf("four-parameter transformation: worst %.3g m\n", worst);
}

// PROJ's registry definitions of the two TWD97 grids, by their codes.
TEST(GridAgainstProj, RegistryDefinitions) {
  for (const int zone : {121, 119}) {
    PJ_CONTEXT* context = proj_context_create();
    const std::string code = zone == 121 ? "EPSG:3826" : "EPSG:3825";
    PJ* pj = proj_create_crs_to_crs(context, "EPSG:4326", code.c_str(), nullptr);
    ASSERT_NE(pj, nullptr) << code;
    PJ* normal = proj_normalize_for_visualization(context, pj);
    const double latitude = zone == 121 ? 24.0 : 24.4, longitude = zone + 0.7;
    const PJ_COORD theirs = proj_trans(normal, PJ_FWD, proj_coord(longitude, latitude, 0, 0));
    geo::GridPoint ours;
    ASSERT_TRUE(geo::ToGrid({latitude, longitude}, Datum::kTwd97, zone, &ours).ok());
    EXPECT_LT(std::hypot(ours.x - theirs.xy.x, ours.y - theirs.xy.y), 1e-3) << code;
    proj_destroy(normal);
    proj_destroy(pj);
    proj_context_destroy(context);
  }
}

// The published grids as PROJ's database defines them: the WKT we carry
// names the same system as the EPSG code, and a frame corner's latitude and
// longitude on the datum's own geographic system (the georeference of a
// sheet) and the grid convergence (its north arrow) agree with PROJ's.
TEST(PublishedGridAgainstProj, WktLatitudeLongitudeAndConvergence) {
  struct Case {
    Datum datum;
    int zone;
    int epsg, geographic;
    geo::GridPoint at;
  };
  const Case cases[] = {
      {Datum::kTwd97, 121, 3826, 3824, {304000, 2787000}},
      {Datum::kTwd97, 121, 3826, 3824, {180000, 2450000}},
      {Datum::kTwd97, 119, 3825, 3824, {180000, 2700000}},
      {Datum::kTwd67, 121, 3828, 3821, {303170, 2787250}},
      {Datum::kTwd67, 121, 3828, 3821, {320000, 2500000}},
  };
  PJ_CONTEXT* context = proj_context_create();
  for (const Case& c : cases) {
    const std::string epsg = "EPSG:" + std::to_string(c.epsg);
    geo::PublishedGrid published;
    ASSERT_TRUE(geo::PublishedGridOf(c.datum, c.zone, &published).ok()) << epsg;
    EXPECT_EQ(published.epsg, c.epsg);
    PJ* fromWkt = proj_create(context, published.wkt);
    PJ* fromCode = proj_create(context, epsg.c_str());
    ASSERT_NE(fromWkt, nullptr) << epsg;
    EXPECT_TRUE(proj_is_equivalent_to(fromWkt, fromCode, PJ_COMP_EQUIVALENT)) << epsg;

    // Grid to the datum's latitude/longitude, degrees in latitude-first order.
    PJ* toGeographic = proj_create_crs_to_crs(
        context, epsg.c_str(), ("EPSG:" + std::to_string(c.geographic)).c_str(), nullptr);
    ASSERT_NE(toGeographic, nullptr);
    const PJ_COORD theirs = proj_trans(toGeographic, PJ_FWD, proj_coord(c.at.x, c.at.y, 0, 0));
    geo::LatLon ours;
    ASSERT_TRUE(geo::ToDatumLatLon(c.at, c.datum, c.zone, &ours).ok()) << epsg;
    EXPECT_NEAR(ours.latitude, theirs.v[0], 1e-8) << epsg;   // about a millimetre
    EXPECT_NEAR(ours.longitude, theirs.v[1], 1e-8) << epsg;

    // PROJ's meridian convergence is the same angle with the same sign; on
    // TWD67 the four-parameter map's rotation (B, about 1.3") adds to ours.
    PJ* projection = proj_create(context, Tm2(c.zone).c_str());
    geo::LatLon gps;
    ASSERT_TRUE(geo::ToLatLon(c.at, c.datum, c.zone, &gps).ok());
    const PJ_FACTORS factors =
        proj_factors(projection, proj_coord(proj_torad(gps.longitude), proj_torad(gps.latitude), 0, 0));
    double convergence = 0;
    ASSERT_TRUE(geo::GridConvergence(c.at, c.datum, c.zone, &convergence).ok());
    EXPECT_NEAR(convergence, proj_todeg(factors.meridian_convergence),
                c.datum == Datum::kTwd67 ? 1e-3 : 1e-6)
        << epsg;
    proj_destroy(projection);
    proj_destroy(toGeographic);
    proj_destroy(fromCode);
    proj_destroy(fromWkt);
  }
  proj_context_destroy(context);
}

// A sheet's ticks along its frame: each lies where PROJ puts its whole
// minute of latitude or longitude, and none is missing between the frame's
// corners.
TEST(FrameTicksAgainstProj, EveryWholeMinuteWherePROJPutsIt) {
  const System systems[] = {
      {Datum::kTwd97, 121, "+proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad +step " + Tm2(121)},
      {Datum::kTwd67, 121, "+proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad +step " +
                               Tm2(121) + " +step +inv " + kAffine67To97},
  };
  // The demo library's 4 km × 5 km sheet, and one in the south-west.
  const print::Ground grounds[] = {{304000, 2787000, 1259 * 3251.0 / 1024, 1574 * 3251.0 / 1024},
                                   {180000, 2460000, 10000, 7000}};
  for (const System& s : systems) {
    const Pipeline proj(s.pipeline);
    ASSERT_TRUE(proj.ok());
    for (const print::Ground& g : grounds) {
      print::PrintOptions options;
      options.datumKnown = true;
      options.datum = s.datum;
      options.zone = s.zone;
      ASSERT_EQ(print::CheckOverlay(g, options), 1);
      using Edge = print::FrameTick::Edge;
      // Minutes PROJ finds between each edge's ends: its ticks' count.
      auto minutes = [&](Edge edge) {
        const bool alongY = edge == Edge::kWest || edge == Edge::kEast;
        const double fixed = edge == Edge::kWest ? g.x : edge == Edge::kEast ? g.x + g.width
                           : edge == Edge::kSouth ? g.y - g.height : g.y;
        const PJ_COORD a = alongY ? proj.Run(PJ_INV, fixed, g.y - g.height) : proj.Run(PJ_INV, g.x, fixed);
        const PJ_COORD b = alongY ? proj.Run(PJ_INV, fixed, g.y) : proj.Run(PJ_INV, g.x + g.width, fixed);
        const double low = alongY ? a.lp.phi : a.lp.lam, high = alongY ? b.lp.phi : b.lp.lam;
        return static_cast<int>(std::floor(high * 60) - std::ceil(low * 60) + 1);
      };
      int count[4] = {};
      for (const print::FrameTick& t : print::FrameTicks(g, options)) {
        ++count[static_cast<int>(t.edge)];
        const PJ_COORD ll = proj.Run(PJ_INV, t.at.x, t.at.y);
        const bool latitude = t.edge == Edge::kWest || t.edge == Edge::kEast;
        // Within a millimetre on the ground.
        EXPECT_NEAR(latitude ? ll.lp.phi : ll.lp.lam, t.minutes / 60.0, 1e-8)
            << s.pipeline << " edge " << static_cast<int>(t.edge) << " minute " << t.minutes;
      }
      for (const Edge edge : {Edge::kWest, Edge::kEast, Edge::kSouth, Edge::kNorth}) {
        EXPECT_EQ(count[static_cast<int>(edge)], minutes(edge)) << static_cast<int>(edge);
        EXPECT_GT(count[static_cast<int>(edge)], 0);
      }
    }
  }
}

}  // namespace
