// A map's rectangle from a track: its box, and the stray points named.
#include "geo/MapPlace.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using geo::GridPoint;
using geo::TrackExtent;

// Points along a line from (x0, y0), 10 m apart eastward, n of them.
void AddLine(TrackExtent* track, double x0, double y0, int n) {
  for (int i = 0; i < n; ++i) track->Add({x0 + 10.0 * i, y0}, {25, 121 + i * 1e-4});
}

TEST(TrackExtent, NamesAFarPointOnlyWhenItWidensTheBox) {
  const struct Case {
    const char* what;
    std::vector<GridPoint> extra;  // after a 2 km line from (300000, 2780000)
    std::vector<uint32_t> strays;  // their numbers
  } cases[] = {
      {"80 km south", {{301000, 2700000}}, {201}},
      {"9.9 km east of the line's end", {{301990 + 9900, 2780000}}, {}},
      {"10.1 km east", {{301990 + 10100, 2780000}}, {201}},
      {"two together, 80 km off", {{301000, 2700000}, {301005, 2700000}}, {}},
      // 20 km from the line, but inside the box the two far corners span.
      {"inside the box", {{320000, 2800000}, {320030, 2800000}, {310000, 2790000}}, {}},
      {"one off each side", {{200000, 2780000}, {400000, 2780000}}, {201, 202}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TrackExtent track;
    AddLine(&track, 300000, 2780000, 200);
    for (const GridPoint& p : c.extra) track.Add(p, {24, 121});
    std::vector<uint32_t> numbers;
    for (const geo::StrayPoint& s : track.Strays()) {
      numbers.push_back(s.number);
      EXPECT_GT(s.metres, geo::kStrayMetres);
      EXPECT_EQ(s.written.latitude, 24);
    }
    EXPECT_EQ(numbers, c.strays);
  }
}

TEST(TrackExtent, MeasuresTheStrayFromTheNearestPoint) {
  TrackExtent track;
  AddLine(&track, 300000, 2780000, 200);
  track.Add({301990, 2700000}, {24, 121});  // 80 km south of the line's east end
  const std::vector<geo::StrayPoint> strays = track.Strays();
  ASSERT_EQ(strays.size(), 1u);
  EXPECT_NEAR(strays[0].metres, 80000, 142);
}

TEST(TrackRectangle, HoldsEveryPointAndTheMarginInWholeMetres) {
  TrackExtent track;
  track.Add({300000.2, 2780000.7}, {0, 0});
  track.Add({301500.5, 2779000.1}, {0, 0});
  MapRect rect;
  ASSERT_EQ(geo::TrackRectangle(track, 500, &rect), 1);
  EXPECT_EQ(rect, (MapRect{299500, 2780501, 302001 - 299500, 2780501 - 2778500}));
  // Edges that fit 32 bits but a width that does not.
  TrackExtent wide;
  wide.Add({-1.5e9, 0}, {0, 0});
  wide.Add({1.5e9, 0}, {0, 0});
  EXPECT_EQ(geo::TrackRectangle(wide, 0, &rect), 0);
  EXPECT_EQ(geo::TrackRectangle(TrackExtent{}, 0, &rect), 0);
}

// A point as written, on the library's grid: what both front ends place.
TEST(PlaceOnGrid, TakesTheGridPairAsItIsAndLatitudeLongitudeByTheDatum) {
  const geo::Datum twd97 = geo::Datum::kTwd97;
  const struct {
    const char* text;
    const geo::Datum* datum;
    geo::GeoReason reason;
    bool fromLatLon;
  } cases[] = {
      {"304000 2786000", nullptr, geo::GeoReason::kNone, false},
      {"25.1826 121.5412", &twd97, geo::GeoReason::kNone, true},
      {"N25 10.950 E121 32.467", &twd97, geo::GeoReason::kNone, true},
      {"25.1826 121.5412", nullptr, geo::GeoReason::kDatumUnknown, false},
      {"121.5412 25.1826", &twd97, geo::GeoReason::kPointLongitudeFirst, false},
      {"2786000 304000", nullptr, geo::GeoReason::kPointGridYFirst, false},
      {"25.1 130.5", &twd97, geo::GeoReason::kOutsideZone, false},
  };
  for (const auto& c : cases) {
    geo::WrittenPoint written;
    ASSERT_TRUE(geo::ParsePoint(c.text, &written).ok()) << c.text;
    GridPoint at{-1, -1};
    bool fromLatLon = false;
    const geo::GeoStatus status = geo::PlaceOnGrid(written, c.datum, geo::kZone121, &at, &fromLatLon);
    EXPECT_EQ(status.reason, c.reason) << c.text;
    EXPECT_EQ(fromLatLon, c.fromLatLon) << c.text;
    if (!status.ok()) {
      EXPECT_EQ(at.x, -1) << c.text;
    } else if (!c.fromLatLon) {
      EXPECT_EQ(at.x, written.first);
      EXPECT_EQ(at.y, written.second);
    } else {
      EXPECT_NEAR(at.x, 304000, 1500) << c.text;  // the Qixing Shan corner, about
      EXPECT_NEAR(at.y, 2786000, 1500) << c.text;
    }
  }
}

}  // namespace
