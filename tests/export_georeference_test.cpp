// The files that tell other programs where a map lies, judged by GDAL: a
// bitmap with its world file and OUT.aux.xml, and OziExplorer's .map, must
// put every corner where our own conversion puts it, in WGS84, for both
// datums and both zones.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "export/Georeference.h"
#include "platform/File.h"
#include "support/Program.h"
#include "support/TileBuilder.h"
#include "tiles/Bitmap.h"
#include "tiles/BitmapInfo.h"

namespace {

using testsupport::RunProgram;

struct Case {
  const char* name;
  geo::Datum datum;
  int zone;
  double west, north;  // the north-west pixel corner, metres
  double pixel;        // metres per pixel
  int32_t width, height;
  double metres;  // how near GDAL's corners must lie to ours
};

// A 4-bit bitmap of the case's size with its world file; its frame.
GroundFrame WriteImage(const std::string& path, const Case& c) {
  const WorldFile world{c.pixel, c.pixel, c.west + c.pixel / 2, c.north - c.pixel / 2};
  uint8_t info[kInfoSize] = {};
  platform::StoreLE32(info, 40);
  platform::StoreLE32s(info + 4, c.width);
  platform::StoreLE32s(info + 8, c.height);
  platform::StoreLE16(info + 12, 1);
  platform::StoreLE16(info + 14, 4);
  platform::StoreLE32(info + 32, 16);
  for (int i = 0; i < 16; ++i) info[40 + 4 * i] = static_cast<uint8_t>(16 * i);
  const std::vector<uint8_t> pixels(static_cast<size_t>(RowStride(c.width)) * c.height, 0x12);
  EXPECT_EQ(WriteBitmapFile(path.c_str(), info, kInfoSize, pixels.data(),
                            static_cast<uint32_t>(pixels.size())),
            1);
  const std::string text = WorldFileText(world);
  testsupport::WriteBytes(WorldFilePath(path), std::vector<uint8_t>(text.begin(), text.end()));
  return {world, c.width, c.height, c.datum, c.zone};
}

// Our own WGS84 latitude and longitude of a pixel position.
geo::LatLon OurLatLon(const GroundFrame& frame, double x, double y) {
  geo::LatLon ours{};
  EXPECT_TRUE(geo::ToLatLon(PixelCorner(frame, x, y), frame.datum, frame.zone, &ours).ok());
  return ours;
}

// GDAL's WGS84 longitude and latitude of pixel positions of a file.
std::vector<geo::LatLon> GdalLatLons(const std::string& file,
                                     const std::vector<std::pair<double, double>>& pixels) {
  std::string input;
  for (const auto& [x, y] : pixels) input += std::to_string(x) + " " + std::to_string(y) + "\n";
  const std::string in = file + ".in";
  testsupport::WriteBytes(in, std::vector<uint8_t>(input.begin(), input.end()));
  const testsupport::Outcome out = RunProgram(
      "/bin/sh", {"-c", "/usr/bin/gdaltransform -t_srs EPSG:4326 '" + file + "' < '" + in + "'"},
      testsupport::FromUtf8(file).parent_path());
  std::vector<geo::LatLon> result;
  const char* p = out.out.c_str();
  for (size_t i = 0; i < pixels.size(); ++i) {
    char* end = nullptr;
    const double lon = std::strtod(p, &end);
    const double lat = std::strtod(end, &end);
    std::strtod(end, &end);
    p = end;
    result.push_back({lat, lon});
  }
  return result;
}

double MetresApart(const geo::LatLon& a, const geo::LatLon& b) {
  double north = 0, east = 0;
  MetresPerDegree(a.latitude, &north, &east);
  return std::hypot((a.latitude - b.latitude) * north, (a.longitude - b.longitude) * east);
}

const Case kCases[] = {
    // A map from the demo library's corner, and one of 60 km, whose corners
    // lie far from the centre where the TWD67 shift is fitted.
    {"twd97 121", geo::Datum::kTwd97, 121, 304000, 2786000, 3251.0 / 1024, 629, 944, 0.05},
    {"twd67 121", geo::Datum::kTwd67, 121, 304000, 2786000, 3251.0 / 1024, 629, 944, 0.05},
    {"twd67 121, 60 km", geo::Datum::kTwd67, 121, 250000, 2650000, 60000.0 / 20, 20, 20, 5.0},
    {"twd67 121, south", geo::Datum::kTwd67, 121, 190000, 2470000, 3251.0 / 1024, 300, 300, 0.5},
    {"twd97 119", geo::Datum::kTwd97, 119, 180000, 2610000, 3251.0 / 1024, 400, 300, 0.05},
};

TEST(Georeference, GdalPlacesABitmapByItsAuxFileAsWeDo) {
  testsupport::TempDir dir;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string image = (dir / "map.bmp");
    const GroundFrame frame = WriteImage(image, c);
    std::string xml;
    ASSERT_TRUE(AuxXmlText(frame, &xml));
    testsupport::WriteBytes(AuxXmlPath(image), std::vector<uint8_t>(xml.begin(), xml.end()));

    const testsupport::Outcome info = RunProgram("/usr/bin/gdalinfo", {image}, dir.path());
    EXPECT_NE(info.out.find(c.datum == geo::Datum::kTwd67 ? "TWD67" : "TWD97"), std::string::npos)
        << info.out;
    const std::vector<std::pair<double, double>> corners = {
        {0, 0}, {c.width, 0}, {c.width, c.height}, {0, c.height}, {c.width / 2.0, c.height / 3.0}};
    const std::vector<geo::LatLon> gdal = GdalLatLons(image, corners);
    for (size_t i = 0; i < corners.size(); ++i) {
      const geo::LatLon ours = OurLatLon(frame, corners[i].first, corners[i].second);
      EXPECT_LT(MetresApart(gdal[i], ours), c.metres) << "corner " << i;
    }
  }
}

TEST(Georeference, GdalPlacesAnOziExplorerCalibrationAsWeDo) {
  testsupport::TempDir dir;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string image = (dir / "map.bmp");
    const GroundFrame frame = WriteImage(image, c);
    std::string text;
    ASSERT_TRUE(OziMapText(frame, "map.bmp", "A map", &text));
    const std::string map = OziMapPath(image);
    EXPECT_EQ(map, (dir / "map.map"));
    testsupport::WriteBytes(map, std::vector<uint8_t>(text.begin(), text.end()));

    const testsupport::Outcome info = RunProgram("/usr/bin/gdalinfo", {map}, dir.path());
    ASSERT_NE(info.out.find("OziExplorer .MAP"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Size is " + std::to_string(c.width) + ", " + std::to_string(c.height)),
              std::string::npos)
        << info.out;
    const std::vector<std::pair<double, double>> corners = {
        {0, 0}, {c.width, 0}, {c.width, c.height}, {0, c.height}};
    const std::vector<geo::LatLon> gdal = GdalLatLons(map, corners);
    for (size_t i = 0; i < corners.size(); ++i) {
      const geo::LatLon ours = OurLatLon(frame, corners[i].first, corners[i].second);
      // Minutes with four decimals: within 0.2 m.
      EXPECT_LT(MetresApart(gdal[i], ours), std::max(c.metres, 0.5)) << "corner " << i;
    }
  }
}

}  // namespace
