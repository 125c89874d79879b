// Taiwan's grids, points as people write them and the GPX reader, without
// any outside reference: these run in the Windows build too.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "geo/Gpx.h"
#include "geo/PointText.h"
#include "geo/Taiwan.h"
#include "support/TileBuilder.h"

namespace {

using geo::Datum;
using geo::GeoReason;
using geo::GeoStatus;

// The error is measured between two grid points, g and the one reached again through latitude and
// longitude. That keeps it in metres, where a difference in degrees of longitude would mean less
// and less ground towards the poles.
TEST(Grid, RoundTripsWithinAMicrometre) {
  std::mt19937_64 random(17);
  struct System {
    Datum datum;
    int zone;
  };
  // TWD67 appears with zone 121 only, because ToGrid refuses it in zone 119.
  for (const System s : {System{Datum::kTwd97, 121}, System{Datum::kTwd97, 119},
                         System{Datum::kTwd67, 121}}) {
    double worst = 0.0;
    for (int i = 0; i < 10000; ++i) {
      const double cm = s.zone;
      // Braces fix the order of the two draws, latitude first, so the seed gives the same points
      // with each compiler that shares the distribution. As arguments of a function call they
      // could be drawn in either order.
      const geo::LatLon p{std::uniform_real_distribution<>(-80.0, 80.0)(random),
                          std::uniform_real_distribution<>(cm - 3.0, cm + 3.0)(random)};
      geo::GridPoint g, back;
      geo::LatLon q;
      ASSERT_TRUE(geo::ToGrid(p, s.datum, s.zone, &g).ok());
      ASSERT_TRUE(geo::ToLatLon(g, s.datum, s.zone, &q).ok()) << p.latitude << " " << p.longitude;
      ASSERT_TRUE(geo::ToGrid(q, s.datum, s.zone, &back).ok());
      worst = std::fmax(worst, std::hypot(back.x - g.x, back.y - g.y));
    }
    EXPECT_LT(worst, 1e-6) << "zone " << s.zone;
  }
}

// Points whose grid positions follow from published facts: the central
// meridian is x = 250 000 m, the equator y = 0, and the pole lies k₀ times
// GRS80's meridian quadrant, 10 001 965.7293 m (Moritz, "Geodetic
// Reference System 1980"), north.
TEST(Grid, PublishedPoints) {
  struct Case {
    geo::LatLon p;
    int zone;
    // A y of NAN means that the row makes no claim about y.
    double x, y, tolerance;
  };
  // On the central meridian x is the false easting whatever the latitude, which the row at 23.5
  // degrees checks alone. The pole's y is 0.9999 * 10001965.7293, about 10000965.5327, and its
  // tolerance of 1e-4 matches the four decimals of the quadrant.
  const Case cases[] = {
      {{0.0, 121.0}, 121, 250000.0, 0.0, 1e-9},
      {{0.0, 119.0}, 119, 250000.0, 0.0, 1e-9},
      {{23.5, 121.0}, 121, 250000.0, NAN, 1e-9},
      {{90.0, 121.0}, 121, 250000.0, 0.9999 * 10001965.7293, 1e-4},
  };
  for (const Case& c : cases) {
    geo::GridPoint g;
    ASSERT_TRUE(geo::ToGrid(c.p, Datum::kTwd97, c.zone, &g).ok());
    EXPECT_NEAR(g.x, c.x, c.tolerance);
    // NAN is near nothing, itself included, so without this test the row at 23.5 degrees would
    // fail.
    if (!std::isnan(c.y)) {
      EXPECT_NEAR(g.y, c.y, c.tolerance);
    }
  }
}

TEST(Grid, FourParameterTransformationAndItsInverse) {
  // The forward formula by hand, and the inverse taking it back exactly.
  const geo::GridPoint p67{300000.0, 2700000.0};
  const geo::GridPoint p97 = geo::Twd67ToTwd97(p67);
  // With these numbers x gains 807.8 + 4.647 + 17.6067 and becomes 300830.0537; y changes by
  // -248.6 + 41.823 + 1.9563 and becomes 2699795.1793. The small cross term has the same sign in
  // both lines.
  EXPECT_NEAR(p97.x, 300000.0 + 807.8 + 0.00001549 * 300000.0 + 0.000006521 * 2700000.0, 1e-9);
  EXPECT_NEAR(p97.y, 2700000.0 - 248.6 + 0.00001549 * 2700000.0 + 0.000006521 * 300000.0, 1e-9);
  const geo::GridPoint back = geo::Twd97ToTwd67(p97);
  EXPECT_NEAR(back.x, p67.x, 1e-8);
  EXPECT_NEAR(back.y, p67.y, 1e-8);
}

TEST(Grid, RefusesWhatTheProjectionIsNotMeantFor) {
  struct Case {
    geo::LatLon p;
    Datum datum;
    int zone;
    GeoReason reason;
  };
  // The first three rows lie 3.01 degrees from their central meridian; 122.01 would be fine in
  // zone 121 but not in 119. NAN needs a row of its own because comparisons with it are false, so
  // a check for too small or too large would let it through. The last row is within its zone and
  // is refused for its datum.
  const Case cases[] = {
      {{25.0, 124.01}, Datum::kTwd97, 121, GeoReason::kOutsideZone},
      {{25.0, 117.99}, Datum::kTwd97, 121, GeoReason::kOutsideZone},
      {{25.0, 122.01}, Datum::kTwd97, 119, GeoReason::kOutsideZone},
      {{90.5, 121.0}, Datum::kTwd97, 121, GeoReason::kLatitudeRange},
      {{NAN, 121.0}, Datum::kTwd97, 121, GeoReason::kLatitudeRange},
      {{24.4, 118.4}, Datum::kTwd67, 119, GeoReason::kTwd67Zone},
  };
  for (const Case& c : cases) {
    // A value no conversion here would give, so that a refused call can be seen to leave its
    // output alone.
    geo::GridPoint g{-1.0, -1.0};
    EXPECT_EQ(geo::ToGrid(c.p, c.datum, c.zone, &g).reason, c.reason) << c.p.longitude;
    EXPECT_EQ(g.x, -1.0);  // untouched
  }
  // The limit itself belongs to the zone: 124 is exactly 3 degrees from 121.
  geo::GridPoint exactlyThree;
  EXPECT_TRUE(geo::ToGrid({25.0, 124.0}, Datum::kTwd97, 121, &exactlyThree).ok());
  // Grid points beyond the zone or past the pole.
  geo::LatLon q;
  // In turn: 450 km west of the central meridian, where 3 degrees at that latitude is only about
  // 300 km; a y a hundred times the distance to the pole; a value whose square overflows to
  // infinity; and NAN. All give the same reason, and none may come back as a plausible position.
  for (const geo::GridPoint g : {geo::GridPoint{-200000.0, 2700000.0},
                                 geo::GridPoint{250000.0, 1e9}, geo::GridPoint{1e300, 0.0},
                                 geo::GridPoint{NAN, 0.0}}) {
    EXPECT_EQ(geo::ToLatLon(g, Datum::kTwd97, 121, &q).reason, GeoReason::kOutsideZone) << g.x;
  }
  EXPECT_TRUE(geo::WithinTwd67Extent({23.5, 121.0}));
  EXPECT_FALSE(geo::WithinTwd67Extent({24.43, 118.32}));  // Kinmen
}

TEST(PointText, ReadsTheFormsPeopleWrite) {
  struct Case {
    const char* text;
    bool plain;
    double first, second;
  };
  // The same point as the decimal rows: 10/60 + 57.36/3600 = 0.1826 and 32/60 + 28.32/3600 =
  // 0.5412. Rows in different notations can therefore share their expected values.
  const double lat = 25.0 + 10.0 / 60 + 57.36 / 3600, lon = 121.0 + 32.0 / 60 + 28.32 / 3600;
  // A pair is plain when it has numbers, signs and separators only; one letter or degree mark ends
  // that, since the numbers can then no longer be grid metres. Full-width digits alone keep it
  // plain. With letters the result is latitude first whichever was written first, as the row
  // starting with E shows, and S and W turn into a minus.
  const Case cases[] = {
      {"304000 2786000", true, 304000, 2786000},
      {"304000,2786000", true, 304000, 2786000},
      {"  -12.5 ,  7  ", true, -12.5, 7},
      {"25.1826, 121.5412", true, 25.1826, 121.5412},
      {"25.1826N 121.5412E", false, 25.1826, 121.5412},
      {"25.1826 N 121.5412 E", false, 25.1826, 121.5412},
      {"N25.1826 E121.5412", false, 25.1826, 121.5412},
      {"E121.5412 N25.1826", false, 25.1826, 121.5412},
      {"33.86S 151.21E", false, -33.86, 151.21},
      {"s33.86 w70.5", false, -33.86, -70.5},
      {"25.1826N121.5412E", false, 25.1826, 121.5412},
      {"25°10.956'N 121°32.472'E", false, 25.1826, 121.5412},
      {"25°10'57.36\"N 121°32'28.32\"E", false, lat, lon},
      {"25° 10' 57.36\" N, 121° 32' 28.32\" E", false, lat, lon},
      {"25d10'57.36\" 121d32'28.32\"", false, lat, lon},
      {"25d10'57.36'' 121d32'28.32''", false, lat, lon},
      {"-25°10'57.36\" -121°32'28.32\"", false, -lat, -lon},
      {"25.1826° 121.5412°", false, 25.1826, 121.5412},
      {"25°10′57.36″N 121°32′28.32″E", false, lat, lon},
      {"25º10’57.36”N 121º32’28.32”E", false, lat, lon},
      {"２５°１０＇５７．３６＂Ｎ　１２１°３２＇２８．３２＂Ｅ", false, lat, lon},
      {"２５．１８２６，１２１．５４１２", true, 25.1826, 121.5412},
      {"25度10分57.36秒N 121度32分28.32秒E", false, lat, lon},
      // As GPS units show them: hemisphere, degrees, minutes without marks.
      {"N25 10.950 E121 32.467", false, 25 + 10.950 / 60, 121 + 32.467 / 60},
      {"N25 10.950, E121 32.467", false, 25 + 10.950 / 60, 121 + 32.467 / 60},
      {"S33 51.600 W070 30", false, -(33 + 51.6 / 60), -70.5},
      {"25 10.950N 121 32.467E", false, 25 + 10.950 / 60, 121 + 32.467 / 60},
      {"N25 10 57.36 E121 32 28.32", false, lat, lon},
      {"E121 32.467 N25 10.950", false, 25 + 10.950 / 60, 121 + 32.467 / 60},
      {"北緯25度10分57.36秒 東經121度32分28.32秒", false, lat, lon},
      {"北纬25.1826 东经121.5412", false, 25.1826, 121.5412},
      {"南緯33.86 西經70.5", false, -33.86, -70.5},
  };
  for (const Case& c : cases) {
    geo::WrittenPoint p;
    const GeoStatus s = geo::ParsePoint(c.text, &p);
    // Stops at the first form that is not read, since p holds nothing worth comparing after a
    // refusal.
    ASSERT_TRUE(s.ok()) << c.text << ": reason " << int(s.reason) << " at " << s.column;
    EXPECT_EQ(p.plainPair, c.plain) << c.text;
    EXPECT_NEAR(p.first, c.first, 1e-9) << c.text;
    EXPECT_NEAR(p.second, c.second, 1e-9) << c.text;
  }
}

TEST(PointText, RefusesWithTheColumn) {
  struct Case {
    const char* text;
    GeoReason reason;
    // Counted from 1, in characters.
    uint32_t column;
  };
  // A fault at the end of the text is placed one past it: three spaces give column 4. A value out
  // of range is placed where its number starts, so 60 in 25°60' gives 4, while a clash of
  // hemispheres is placed at the second letter. In "25,18 121,54" the first comma already parts
  // the pair, 25 and 18, so the 121 at column 7 is left over.
  const Case cases[] = {
      {"", GeoReason::kPointEmpty, 1},
      {"   ", GeoReason::kPointEmpty, 4},
      {"25.18", GeoReason::kPointIncomplete, 6},
      {"25.18,", GeoReason::kPointIncomplete, 7},
      {"25.18x 121", GeoReason::kPointUnreadable, 6},
      {"25.18 121.5.4", GeoReason::kPointTrailing, 12},
      {"25.18 121 7", GeoReason::kPointTrailing, 11},
      {"25,18 121,54", GeoReason::kPointTrailing, 7},
      {"１２x 121", GeoReason::kPointUnreadable, 3},  // columns count characters, not bytes
      {"25.18N 121.54", GeoReason::kPointMixedForms, 8},
      {"-25.18N 121.54E", GeoReason::kPointSignAndLetter, 7},
      {"25.18N 21.54S", GeoReason::kPointHemispheres, 13},
      {"25.5°10' 121°", GeoReason::kPointFraction, 6},
      {"25°60' 121°", GeoReason::kPointMinutes, 4},
      {"25°10'60\" 121°", GeoReason::kPointSeconds, 7},
      {"91°N 121°E", GeoReason::kLatitudeRange, 1},
      {"25°N 181°E", GeoReason::kLongitudeRange, 6},
      {"25'N 121E", GeoReason::kPointUnreadable, 3},
      {"25 10 57", GeoReason::kPointTrailing, 7},
      {"\xff 121", GeoReason::kPointUnreadable, 1},
      {"25.18 121 漢", GeoReason::kPointUnreadable, 11},
      {". 121", GeoReason::kPointUnreadable, 1},
      // Unmarked minutes only where a letter says what they are, under 60.
      {"N25 60.5 E121 32", GeoReason::kPointTrailing, 11},
      {"N25.5 10 E121", GeoReason::kPointTrailing, 11},
      {"北緯25 南緯21", GeoReason::kPointHemispheres, 6},
      {"北緯25 東緯121", GeoReason::kPointUnreadable, 6},
      {"北25 東121", GeoReason::kPointUnreadable, 1},
      {"121°32' 25°10'", GeoReason::kPointLongitudeFirst, 1},
      {"121.5412° 25.1826°", GeoReason::kPointLongitudeFirst, 1},
  };
  for (const Case& c : cases) {
    geo::WrittenPoint p;
    // Marks the output, to show that a refusal writes nothing to it.
    p.first = -7;
    const GeoStatus s = geo::ParsePoint(c.text, &p);
    EXPECT_EQ(s.reason, c.reason) << c.text;
    EXPECT_EQ(s.column, c.column) << c.text;
    EXPECT_EQ(p.first, -7) << c.text;  // untouched
  }
}

// A plain pair that cannot be read as written, but can the other way round.
TEST(PointText, PlainPairsTheWrongWayRoundAreNamed) {
  struct Case {
    const char* text;
    GeoReason reason;
  };
  // 121.5412 cannot be a latitude but 25.1826 can, so the swapped pair makes sense and the order
  // is named. The grid rows work alike, with a y in the first place. The last row has letters that
  // settle the order, so there is nothing to judge.
  const Case cases[] = {
      {"121.5412 25.1826", GeoReason::kPointLongitudeFirst},
      {"-121.5 -25.2", GeoReason::kPointLongitudeFirst},
      {"2786000 304000", GeoReason::kPointGridYFirst},
      {"2786000, -12000", GeoReason::kPointGridYFirst},
      {"304000 2786000", GeoReason::kNone},
      {"25.1826 121.5412", GeoReason::kNone},
      {"181 25", GeoReason::kNone},  // neither way latitude and longitude: a grid pair
      {"N25 E121", GeoReason::kNone},
  };
  for (const Case& c : cases) {
    geo::WrittenPoint p;
    // Parsing accepts these pairs in either order; only the separate call to PlainPairOrder judges
    // the order, so a caller has to make both.
    ASSERT_TRUE(geo::ParsePoint(c.text, &p).ok()) << c.text;
    const GeoStatus s = geo::PlainPairOrder(p);
    EXPECT_EQ(s.reason, c.reason) << c.text;
    // A complaint points at the first number, and its absence leaves the column at 0, which no
    // real column has.
    EXPECT_EQ(s.column, c.reason == GeoReason::kNone ? 0u : p.firstColumn) << c.text;
  }
}

// Next returns false both at the end of the points and on a fault, so the caller must look at the
// reader's status afterwards. The reader is taken by reference for that reason. Points read before
// a fault are still returned.
std::vector<geo::GpxPoint> ReadAll(geo::GpxReader& reader) {
  std::vector<geo::GpxPoint> points;
  geo::GpxPoint p;
  while (reader.Next(&p)) points.push_back(p);
  return points;
}

// The map window's read-out writes tenths of a second, convert milliseconds.
TEST(PointText, WritesDegreesMinutesSeconds) {
  struct Case {
    double degrees;
    bool latitude;
    int decimals;
    // The literals are split after \xB0 because a hex escape takes in every hex digit that
    // follows, and the minutes would become part of it.
    const char* text;
  } cases[] = {
      {25.1826, true, 1, "25\xC2\xB0" "10'57.4\"N"},
      {121.5412, false, 1, "121\xC2\xB0" "32'28.3\"E"},
      {-0.5, true, 1, "0\xC2\xB0" "30'00.0\"S"},
      {23.99999999, false, 1, "24\xC2\xB0" "00'00.0\"E"},  // 59.99..." carries
      {25.1826, true, 3, "25\xC2\xB0" "10'57.360\"N"},
      {-121.5412, false, 3, "121\xC2\xB0" "32'28.320\"W"},
      {25.0000001, true, 3, "25\xC2\xB0" "00'00.000\"N"},
      {25.1826, true, 0, "25\xC2\xB0" "10'57\"N"},
  };
  // The sign moves into the letter, so -0.5 reads 0°30' S with no minus. Rounding applies to the
  // seconds at the wanted number of decimals: 57.36 becomes 57.4 with one and 57 with none.
  for (const Case& c : cases) {
    EXPECT_EQ(geo::FormatDms(c.degrees, c.latitude, c.decimals), c.text) << c.degrees;
  }
}

TEST(Gpx, ReadsTracksRoutesAndWaypoints) {
  // The text gathers what a reader may stumble over: a byte order mark, both kinds of line end,
  // comments before and after the root, either quote character, attributes in either order, spaces
  // and a plus sign in numbers, and elements of a foreign namespace that are called wpt and trkpt.
  const std::string text =
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\r\n"
      "<!-- made by hand -->\r\n"
      "<?xml-stylesheet href=\"a.xsl\"?>\n"
      "<gpx version=\"1.1\" creator=\"t\" xmlns=\"http://www.topografix.com/GPX/1/1\"\n"
      "     xmlns:x=\"http://example.com/x\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
      " <metadata><name>not a point</name><bounds minlat=\"1\" minlon=\"2\" maxlat=\"3\" maxlon=\"4\"/></metadata>\n"
      " <wpt lat=\"25.1\" lon=\"121.5\"><ele>12</ele><name>A &amp; B &#x5C71;&#23665;</name><name>second</name></wpt>\n"
      " <wpt lon='121.6' lat=' 25.2 '><name><![CDATA[<camp> ]] site]]></name></wpt>\n"
      " <rte><name>route</name><rtept lat=\"-1.5\" lon=\"+2\"/><rtept lat=\"1\" lon=\"2.\"></rtept></rte>\n"
      " <trk><name>track</name><trkseg>\n"
      "  <trkpt lat=\"25.3\" lon=\"121.7\"><ele>3</ele><time>2024-01-01T00:00:00Z</time>\n"
      "   <extensions><x:trkpt lat=\"9\" lon=\"9\"/></extensions></trkpt>\n"
      " </trkseg></trk>\n"
      " <extensions><x:wpt lat=\"8\" lon=\"8\"/></extensions>\n"
      "</gpx>\n<!-- after -->\n";
  geo::GpxReader reader(text);
  const std::vector<geo::GpxPoint> points = ReadAll(reader);
  ASSERT_TRUE(reader.status().ok()) << int(reader.status().reason) << " at "
                                    << reader.status().line << ":" << reader.status().column;
  // Two waypoints, two route points and one track point. The bounds are no point, and the x:
  // elements do not count, as their prefix stands for another namespace.
  ASSERT_EQ(points.size(), 5u);
  using K = geo::GpxPoint::Kind;
  EXPECT_EQ(points[0].kind, K::kWaypoint);
  // The hexadecimal 5C71 and the decimal 23665 are the same character, hence the doubled one. The
  // second name element does not replace or extend the first.
  EXPECT_EQ(points[0].name, "A & B 山山");
  // A carriage return with its line feed ends one line, not two. The column is that of the opening
  // bracket, after one space.
  EXPECT_EQ(points[0].line, 7u);
  EXPECT_EQ(points[0].column, 2u);
  // Inside CDATA angle brackets are plain text, and a ]] without its > does not end the section.
  EXPECT_EQ(points[1].name, "<camp> ]] site");
  EXPECT_DOUBLE_EQ(points[1].latitude, 25.2);
  EXPECT_EQ(points[2].kind, K::kRoute);
  EXPECT_DOUBLE_EQ(points[2].latitude, -1.5);
  EXPECT_DOUBLE_EQ(points[2].longitude, 2.0);
  EXPECT_EQ(points[3].kind, K::kRoute);
  EXPECT_EQ(points[4].kind, K::kTrack);
  EXPECT_DOUBLE_EQ(points[4].longitude, 121.7);
  // The track's own name must not pass to its points.
  EXPECT_EQ(points[4].name, "");
  // Which line each point belongs to: the route is the first, the segment
  // the second; waypoints belong to none.
  EXPECT_EQ(points[0].segment, 0u);
  EXPECT_EQ(points[2].segment, 1u);
  EXPECT_EQ(points[3].segment, 1u);
  EXPECT_EQ(points[4].segment, 2u);
}

TEST(Gpx, ReadsVersion10AndNoNamespace) {
  for (const char* root : {"<gpx version=\"1.0\" xmlns=\"http://www.topografix.com/GPX/1/0\">",
                           "<gpx version=\"1.0\">",
                           "<g:gpx xmlns:g=\"http://www.topografix.com/GPX/1/1\">"}) {
    std::string text = std::string(root) + "<wpt lat=\"1\" lon=\"2\"/></gpx>";
    // With a prefixed root the child and the end tag need the prefix too: an unprefixed wpt would
    // be in no namespace and the end tag would not match. The second and third characters tell
    // "<g:gpx" from "<gpx".
    if (text[1] == 'g' && text[2] == ':') text = std::string(root) + "<g:wpt lat=\"1\" lon=\"2\"/></g:gpx>";
    geo::GpxReader reader(text);
    EXPECT_EQ(ReadAll(reader).size(), 1u) << root;
    EXPECT_TRUE(reader.status().ok()) << root << " " << int(reader.status().reason);
  }
}

TEST(Gpx, RefusesWithReasonAndPlace) {
  const std::string head = "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\">\n";
  struct Case {
    std::string text;
    GeoReason reason;
    uint32_t line, column;
  };
  // An unknown entity is placed at its ampersand: the wpt tag takes 21 characters and the name tag
  // 6, so it is at 28. A bad coordinate is placed at the start of its element and a repeated
  // attribute at its second name. When the text runs out the place is the last character read, 22
  // for a lone wpt; empty text has none, so line and column stay 0.
  const Case cases[] = {
      {"", GeoReason::kXmlTruncated, 0, 0},
      {"hello", GeoReason::kXmlSyntax, 1, 1},
      {"<?xml version=\"1.0\"?>\n<!DOCTYPE gpx [<!ENTITY a \"b\">]><gpx/>", GeoReason::kXmlDoctype, 2, 1},
      {head + "<wpt lat=\"1\" lon=\"2\"><name>&xxe;</name></wpt></gpx>", GeoReason::kXmlEntity, 2, 28},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><gpx/>", GeoReason::kXmlEncoding, 1, 21},
      {head + "<wpt lat=\"1\" lon=\"2\"></trkpt></gpx>", GeoReason::kXmlMismatchedTag, 2, 22},
      {head + "<wpt lat=\"1\" lon=\"2\"/>", GeoReason::kXmlTruncated, 2, 22},
      {head + "<wpt lat=\"1\" lon=\"2\"><name>ab", GeoReason::kXmlTruncated, 2, 29},
      {head + "</gpx>", GeoReason::kGpxNoPoints, 2, 6},
      {"<kml><wpt lat=\"1\" lon=\"2\"/></kml>", GeoReason::kGpxNotGpx, 1, 1},
      {"<gpx xmlns=\"http://example.com\"><wpt lat=\"1\" lon=\"2\"/></gpx>", GeoReason::kGpxNotGpx, 1, 1},
      {head + "<wpt lat=\"1\"/></gpx>", GeoReason::kGpxCoordinate, 2, 1},
      {head + "<wpt lat=\"91\" lon=\"2\"/></gpx>", GeoReason::kGpxCoordinate, 2, 1},
      {head + "<wpt lat=\"1e1\" lon=\"2\"/></gpx>", GeoReason::kGpxCoordinate, 2, 1},
      {head + "<wpt lat=\"1\" lat=\"2\" lon=\"2\"/></gpx>", GeoReason::kXmlSyntax, 2, 14},
      {head + "<wpt lat=\"1\"lon=\"2\"/></gpx>", GeoReason::kXmlSyntax, 2, 13},
      {head + "<wpt lat=1 lon=\"2\"/></gpx>", GeoReason::kXmlSyntax, 2, 10},
      {head + "<wpt lat=\"1\" lon=\"2\"><name>a\xC3</name></wpt></gpx>", GeoReason::kXmlCharacter, 2, 29},
      {head + "<wpt lat=\"1\" lon=\"2\"><name>a\x01</name></wpt></gpx>", GeoReason::kXmlCharacter, 2, 29},
      {head + "<wpt lat=\"1\" lon=\"2\"><name>&#0;</name></wpt></gpx>", GeoReason::kXmlCharacter, 2, 31},
      {head + "<p:wpt lat=\"1\" lon=\"2\"/></gpx>", GeoReason::kXmlSyntax, 2, 1},
      {head + "<wpt lat=\"1\" lon=\"2\"/></gpx><gpx/>", GeoReason::kXmlSyntax, 2, 29},
      {head + "<wpt lat=\"1\" lon=\"2\"/></gpx>x", GeoReason::kXmlSyntax, 2, 29},
      {head + "<!-- a -- b --><wpt lat=\"1\" lon=\"2\"/></gpx>", GeoReason::kXmlSyntax, 2, 10},
      {head + "a ]]> b<wpt lat=\"1\" lon=\"2\"/></gpx>", GeoReason::kXmlSyntax, 2, 5},
      {"<?xml version=\"1.0\"?><?xml version=\"1.0\"?><gpx/>", GeoReason::kXmlSyntax, 1, 22},
      {std::string(300, '<').insert(0, head), GeoReason::kXmlSyntax, 2, 2},
      // Characters XML allows in a name but not at its start, or nowhere in one.
      {head + "<wpt lat=\"1\" lon=\"2\"/><\xCD\xBEx/></gpx>", GeoReason::kXmlSyntax, 2, 24},
      {head + "<wpt lat=\"1\" lon=\"2\"/><\xEF\xB7\x90x/></gpx>", GeoReason::kXmlSyntax, 2, 24},
      {head + "<wpt lat=\"1\" lon=\"2\"/><\xEF\xB7\xAFx/></gpx>", GeoReason::kXmlSyntax, 2, 24},
      {head + "<wpt lat=\"1\" lon=\"2\"/><\xF3\xB0\x80\x80x/></gpx>", GeoReason::kXmlSyntax, 2, 24},
      {head + "<wpt lat=\"1\" lon=\"2\"/><x\xF4\x8F\xBF\xBD/></gpx>", GeoReason::kXmlSyntax, 2, 25},
  };
  for (const Case& c : cases) {
    geo::GpxReader reader(c.text);
    // The points are dropped, as some cases hold a good one before the fault; reading on to the
    // end is what brings the fault out.
    ReadAll(reader);
    const GeoStatus& s = reader.status();
    EXPECT_EQ(s.reason, c.reason) << c.text;
    EXPECT_EQ(s.line, c.line) << c.text;
    EXPECT_EQ(s.column, c.column) << c.text;
  }
  // Nesting beyond the limit is refused, not followed.
  std::string deep = head;
  // The head has already opened gpx, so kMaxDepth more elements make one level too many.
  for (size_t i = 0; i < geo::GpxReader::kMaxDepth; ++i) deep += "<e>";
  geo::GpxReader reader(deep);
  ReadAll(reader);
  EXPECT_EQ(reader.status().reason, GeoReason::kXmlTooDeep);
}

TEST(Gpx, ReadsAFileInPiecesAcrossItsBuffer) {
  testsupport::TempDir dir;
  const std::string path = dir / "track.gpx";
  {
    // Binary mode keeps each newline one byte on Windows too. The block around the stream closes
    // it, and so flushes it, before the reader opens the file.
    std::ofstream out(path, std::ios::binary);
    out << "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><trkseg>\n";
    for (int i = 0; i < 20000; ++i) {
      // A stream prints six significant digits by default, and these latitudes need no more: the
      // last is 23.9999. That is why the comparison below can be as tight as 1e-9.
      out << "<trkpt lat=\"" << 22.0 + i * 1e-4 << "\" lon=\"121.0\"><name>p" << i
          << "</name></trkpt>\n";
    }
    out << "</trkseg></trk></gpx>\n";
  }
  // A const char* is taken as the name of a file, while the std::string of the other tests is the
  // GPX text itself. Without c_str() the path would be parsed as XML.
  geo::GpxReader reader(path.c_str());
  const std::vector<geo::GpxPoint> points = ReadAll(reader);
  ASSERT_TRUE(reader.status().ok()) << int(reader.status().reason);
  ASSERT_EQ(points.size(), 20000u);
  EXPECT_EQ(points.back().name, "p19999");
  EXPECT_EQ(points.back().line, 20001u);
  EXPECT_NEAR(points.back().latitude, 22.0 + 19999 * 1e-4, 1e-9);

  // Constructing a reader reports nothing; a file that cannot be opened shows as a first Next that
  // returns false, with the reason in the status.
  geo::GpxReader missing((dir / "none.gpx").c_str());
  geo::GpxPoint p;
  EXPECT_FALSE(missing.Next(&p));
  EXPECT_EQ(missing.status().reason, GeoReason::kFileUnreadable);
}

}  // namespace
