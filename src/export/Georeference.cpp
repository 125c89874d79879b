// Georeference texts: docs/formats/auxxml.md, docs/formats/ozimap.md,
// docs/formats/kmz.md.
#include "export/Georeference.h"

#include <cmath>
#include <cstdio>

#include "platform/Path.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;

// A fixed number of decimals, as OziExplorer's own files have them.
std::string Fixed(double v, int decimals) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
  return buffer;
}

struct Xyz {
  double x, y, z;
};

// Earth-centred coordinates of a point on the ellipsoid's surface.
Xyz Centred(const geo::LatLon& p, double a, double inverseFlattening) {
  const double f = 1.0 / inverseFlattening, e2 = f * (2.0 - f);
  const double phi = p.latitude * kDegree, lambda = p.longitude * kDegree;
  const double n = a / std::sqrt(1.0 - e2 * std::sin(phi) * std::sin(phi));
  return {n * std::cos(phi) * std::cos(lambda), n * std::cos(phi) * std::sin(lambda),
          n * (1.0 - e2) * std::sin(phi)};
}

bool Refuse(Reason* reason) {
  if (reason) *reason = Reason::kSheetOffGrid;
  return false;
}

// The grid point in TWD97's terms (the TWD67 grid through the
// four-parameter transformation).
geo::GridPoint Twd97Grid(const GroundFrame& frame, const geo::GridPoint& p) {
  return frame.datum == geo::Datum::kTwd67 ? geo::Twd67ToTwd97(p) : p;
}

// Degrees as OziExplorer writes them: whole degrees and decimal minutes.
void DegreesMinutes(double v, int* degrees, double* minutes) {
  const double a = std::fabs(v);
  *degrees = static_cast<int>(a);
  *minutes = (a - *degrees) * 60.0;
  // 59.99999… printed with four decimals would read 60.0000.
  if (*minutes >= 59.99995) {
    *degrees += 1;
    *minutes = 0.0;
  }
}

}  // namespace

geo::GridPoint PixelCorner(const GroundFrame& frame, double px, double py) {
  const WorldFile& w = frame.world;
  return {w.centreX + (px - 0.5) * w.pixelWidth, w.centreY - (py - 0.5) * w.pixelHeight};
}

std::string AuxXmlPath(std::string_view mapPath) { return std::string(mapPath) + ".aux.xml"; }

std::string OziMapPath(std::string_view mapPath) {
  const std::string_view name = platform::FileNameOf(mapPath);
  const size_t dot = name.rfind('.');
  const size_t keep = mapPath.size() - name.size() + (dot == std::string_view::npos || dot == 0
                                                          ? name.size()
                                                          : dot);
  return std::string(mapPath.substr(0, keep)) + ".map";
}

bool AuxXmlText(const GroundFrame& frame, std::string* out, Reason* reason) {
  geo::PublishedGrid grid;
  if (!geo::PublishedGridOf(frame.datum, frame.zone, &grid).ok()) return Refuse(reason);
  std::string wkt = grid.wkt;
  if (frame.datum == geo::Datum::kTwd67) {
    // The shift of the earth-centred axes that takes the map's centre, on
    // TWD67's own ellipsoid, to where our conversion puts it on WGS84.
    const geo::GridPoint centre = PixelCorner(frame, frame.width / 2.0, frame.height / 2.0);
    geo::LatLon own, wgs84;
    if (!geo::ToDatumLatLon(centre, frame.datum, frame.zone, &own).ok() ||
        !geo::ToLatLon(centre, frame.datum, frame.zone, &wgs84).ok()) {
      return Refuse(reason);
    }
    const Xyz from = Centred(own, 6378160.0, 298.25);
    const Xyz to = Centred(wgs84, 6378137.0, 298.257223563);
    // The published system names TWD67 by its code; with a shift of our
    // own, the codes would claim a definition that is not this one.
    const std::string towgs84 = "TOWGS84[" + Fixed(to.x - from.x, 3) + "," +
                                Fixed(to.y - from.y, 3) + "," + Fixed(to.z - from.z, 3) +
                                ",0,0,0,0]";
    const std::string spheroidEnd = R"(AUTHORITY["EPSG","7050"]])";
    const size_t at = wkt.find(spheroidEnd);
    if (at == std::string::npos) return Refuse(reason);
    wkt.insert(at + spheroidEnd.size(), "," + towgs84);
    for (const char* code : {R"(,AUTHORITY["EPSG","1025"])", R"(,AUTHORITY["EPSG","3821"])",
                             R"(,AUTHORITY["EPSG","3828"])"}) {
      const size_t c = wkt.find(code);
      if (c != std::string::npos) wkt.erase(c, std::string_view(code).size());
    }
  }
  std::string xml = "<PAMDataset>\n  <SRS dataAxisToSRSAxisMapping=\"1,2\">";
  for (const char c : wkt) {
    if (c == '"') {
      xml += "&quot;";
    } else if (c == '&') {
      xml += "&amp;";
    } else if (c == '<') {
      xml += "&lt;";
    } else {
      xml += c;
    }
  }
  xml += "</SRS>\n</PAMDataset>\n";
  *out = std::move(xml);
  return true;
}

bool OziMapText(const GroundFrame& frame, std::string_view imageName, std::string_view title,
                std::string* out, Reason* reason) {
  // The corner pixels clockwise from the north-west, each calibrated at
  // its own north-west corner: OziExplorer numbers pixels 0 to width − 1,
  // and GDAL reads a point's pixel figures as a position whose integers
  // fall on pixel corners, so both place every pixel alike.
  const double right = frame.width - 1, bottom = frame.height - 1;
  const double px[4] = {0, right, right, 0};
  const double py[4] = {0, 0, bottom, bottom};
  std::string points, mmpxy, mmpll;
  for (int i = 0; i < 30; ++i) {
    char line[256];
    if (i >= 4) {
      std::snprintf(line, sizeof line,
                    "Point%02d,xy,     ,     ,in, deg,    ,        ,N,    ,        ,W, grid,   ,"
                    "           ,           ,N\r\n",
                    i + 1);
      points += line;
      continue;
    }
    const geo::GridPoint g = PixelCorner(frame, px[i], py[i]);
    geo::LatLon ll;
    if (!geo::ToLatLon(g, frame.datum, frame.zone, &ll).ok()) return Refuse(reason);
    const geo::GridPoint g97 = Twd97Grid(frame, g);
    int latD = 0, lonD = 0;
    double latM = 0, lonM = 0;
    DegreesMinutes(ll.latitude, &latD, &latM);
    DegreesMinutes(ll.longitude, &lonD, &lonM);
    std::snprintf(line, sizeof line,
                  "Point%02d,xy,%5.0f,%5.0f,in, deg,%4d,%8.4f,%c,%4d,%8.4f,%c, grid,   ,%11.1f,"
                  "%11.1f,N\r\n",
                  i + 1, px[i], py[i], latD, latM, ll.latitude < 0 ? 'S' : 'N', lonD, lonM,
                  ll.longitude < 0 ? 'W' : 'E', g97.x, g97.y);
    points += line;
    std::snprintf(line, sizeof line, "MMPXY,%d,%.0f,%.0f\r\n", i + 1, px[i], py[i]);
    mmpxy += line;
    mmpll += "MMPLL," + std::to_string(i + 1) + "," + Fixed(ll.longitude, 8) + "," +
             Fixed(ll.latitude, 8) + "\r\n";
  }
  // Titles and names are one field of a comma-separated line each.
  auto field = [](std::string_view s) {
    std::string t(s);
    for (char& c : t) {
      if (c == '\r' || c == '\n' || c == ',') c = ' ';
    }
    return t;
  };
  const int centralMeridian = frame.zone;
  std::string text = "OziExplorer Map Data File Version 2.2\r\n";
  text += field(title) + "\r\n";
  text += field(imageName) + "\r\n";
  text += "1 ,Map Code,\r\n";
  text += "WGS 84,WGS 84,   0.0000,   0.0000,WGS 84\r\n";
  text += "Reserved 1\r\nReserved 2\r\n";
  text += "Magnetic Variation,,,E\r\n";
  text += "Map Projection,Transverse Mercator,PolyCal,No,AutoCalOnly,No,BSBUseWPX,No\r\n";
  text += points;
  // TM2 on WGS84: the TWD97 grid, in which the points' grid figures are.
  text += "Projection Setup,     0.000000000," + Fixed(centralMeridian, 9) +
          ",     0.999900000,       250000.00,            0.00,,,,,\r\n";
  text += "Map Feature = MF ; Map Comment = MC     These follow if they exist\r\n";
  text += "Track File = TF      These follow if they exist\r\n";
  text += "Moving Map Parameters = MM?    These follow if they exist\r\n";
  text += "MM0,Yes\r\nMMPNUM,4\r\n" + mmpxy + mmpll;
  text += "MM1B," + Fixed(frame.world.pixelWidth, 6) + "\r\n";
  text += "MOP,Map Open Position,0,0\r\n";
  text += "IWH,Map Image Width/Height," + std::to_string(frame.width) + "," +
          std::to_string(frame.height) + "\r\n";
  *out = std::move(text);
  return true;
}

void MetresPerDegree(double latitude, double* north, double* east) {
  constexpr double a = 6378137.0, f = 1.0 / 298.257223563, e2 = f * (2.0 - f);
  const double s = std::sin(latitude * kDegree);
  const double w = std::sqrt(1.0 - e2 * s * s);
  *north = a * (1.0 - e2) / (w * w * w) * kDegree;
  *east = a / w * std::cos(latitude * kDegree) * kDegree;
}

bool PixelBox(const GroundFrame& frame, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
              LatLonBox* out, Reason* reason) {
  const double cx = (static_cast<double>(x0) + static_cast<double>(x1)) / 2.0;
  const double cy = (static_cast<double>(y0) + static_cast<double>(y1)) / 2.0;
  const geo::GridPoint centreGrid = PixelCorner(frame, cx, cy);
  geo::LatLon centre;
  double convergence = 0;
  if (!geo::ToLatLon(centreGrid, frame.datum, frame.zone, &centre).ok() ||
      !geo::GridConvergence(centreGrid, frame.datum, frame.zone, &convergence).ok()) {
    return Refuse(reason);
  }
  // Grid north lies the convergence east of true north: the image is turned
  // that far clockwise, which KML counts as negative.
  const double rotation = -convergence;
  double mNorth = 0, mEast = 0;
  MetresPerDegree(centre.latitude, &mNorth, &mEast);
  const double c = std::cos(rotation * kDegree), s = std::sin(rotation * kDegree);
  double halfWidth = 0, halfHeight = 0;
  const double xs[2] = {static_cast<double>(x0), static_cast<double>(x1)};
  const double ys[2] = {static_cast<double>(y0), static_cast<double>(y1)};
  for (const double px : xs) {
    for (const double py : ys) {
      geo::LatLon corner;
      if (!geo::ToLatLon(PixelCorner(frame, px, py), frame.datum, frame.zone, &corner).ok()) {
        return Refuse(reason);
      }
      const double e = (corner.longitude - centre.longitude) * mEast;
      const double n = (corner.latitude - centre.latitude) * mNorth;
      // Back along the turn: the corner in the box's own axes.
      halfWidth += std::fabs(e * c + n * s) / 4.0;
      halfHeight += std::fabs(-e * s + n * c) / 4.0;
    }
  }
  *out = {centre.latitude + halfHeight / mNorth, centre.latitude - halfHeight / mNorth,
          centre.longitude + halfWidth / mEast, centre.longitude - halfWidth / mEast, rotation};
  return true;
}
