// A Garmin custom map read back: the zip by a small reader of its own and
// zlib, the JPEGs by the system's decoder. Each image is a baseline JPEG of
// the tile's part of the map, at most 1024 × 1024 and under 3 MB, within
// JPEG's error of the bitmap's pixels (PSNR ≥ 30 dB on the demo library's
// map-like ground), its box within a pixel of the corners converted by us.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "compose/Compose.h"
#include "export/KmzSink.h"
#include "export/ZipWriter.h"
#include "output/WriteMap.h"
#include "platform/Bytes.h"
#include "platform/Jpeg.h"
#include "support/CatalogueSupport.h"
#include "support/DemoTiles.h"
#include "support/FileFaults.h"
#include "support/TileBuilder.h"
#include "tiles/BitmapInfo.h"

namespace {

struct Member {
  uint16_t flags = 0;
  std::vector<uint8_t> data;
};

// The members of a zip, by name, from its local headers, each checked
// against the central directory's count and its CRC; false on any fault.
bool ReadZip(const std::vector<uint8_t>& zip, std::map<std::string, Member>* out,
             std::vector<std::string>* order) {
  size_t at = 0;
  while (at + 30 <= zip.size() && platform::LoadLE32(&zip[at]) == 0x04034b50) {
    const uint8_t* h = &zip[at];
    const uint16_t flags = platform::LoadLE16(h + 6), method = platform::LoadLE16(h + 8);
    const uint32_t crc = platform::LoadLE32(h + 14), packed = platform::LoadLE32(h + 18);
    const uint32_t size = platform::LoadLE32(h + 22);
    const uint16_t nameLength = platform::LoadLE16(h + 26), extra = platform::LoadLE16(h + 28);
    if (at + 30 + nameLength + extra + packed > zip.size()) return false;
    const std::string name(reinterpret_cast<const char*>(h + 30), nameLength);
    const uint8_t* body = h + 30 + nameLength + extra;
    Member m{flags, {}};
    if (method == 0) {
      m.data.assign(body, body + packed);
    } else if (method == 8) {
      m.data.resize(size);
      z_stream z{};
      if (inflateInit2(&z, -15) != Z_OK) return false;
      z.next_in = const_cast<uint8_t*>(body);
      z.avail_in = packed;
      z.next_out = m.data.data();
      z.avail_out = size;
      const int result = inflate(&z, Z_FINISH);
      inflateEnd(&z);
      if (result != Z_STREAM_END || z.total_out != size) return false;
    } else {
      return false;
    }
    if (m.data.size() != size || crc32(0, m.data.data(), size) != crc) return false;
    order->push_back(name);
    (*out)[name] = std::move(m);
    at = static_cast<size_t>(body - zip.data()) + packed;
  }
  // The end record, at the very end, counts every member.
  if (zip.size() < 22) return false;
  const uint8_t* end = &zip[zip.size() - 22];
  return platform::LoadLE32(end) == 0x06054b50 && platform::LoadLE16(end + 10) == out->size() &&
         platform::LoadLE32(end + 16) == at;
}

// The text of the first element named tag at or after from.
std::string Element(const std::string& xml, const std::string& tag, size_t* from) {
  const size_t open = xml.find("<" + tag + ">", *from);
  if (open == std::string::npos) return {};
  const size_t start = open + tag.size() + 2;
  const size_t close = xml.find("</" + tag + ">", start);
  *from = close;
  return xml.substr(start, close - start);
}

// A baseline JPEG has a SOF0 frame and no other kind; *subsampled tells
// whether its colour has fewer samples than its brightness.
bool IsBaseline(const std::vector<uint8_t>& jpeg, bool* subsampled) {
  bool sof0 = false;
  for (size_t i = 2; i + 4 <= jpeg.size();) {
    if (jpeg[i] != 0xFF) return false;
    const uint8_t marker = jpeg[i + 1];
    if (marker == 0xDA) break;  // the scan: every frame header came before it
    if (marker == 0xC0 && i + 19 <= jpeg.size()) {
      sof0 = true;
      // Components from byte 10 of the segment, 3 bytes each: id, sampling, table.
      *subsampled = jpeg[i + 11] != jpeg[i + 14] || jpeg[i + 11] != jpeg[i + 17];
    }
    if (marker >= 0xC1 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      return false;
    }
    i += 2 + (size_t{jpeg[i + 2]} << 8 | jpeg[i + 3]);
  }
  return sof0;
}

class KmzTest : public ::testing::Test {
 protected:
  KmzTest() : records_(testsupport::WriteDemoTiles(dir_)) {
    testsupport::SetRecords(catalogue_, records_);
  }

  // The frame and tiles the map writer gives the sink for the rectangle.
  void Plan(int32_t x, int32_t y, int32_t w, int32_t h, geo::Datum datum, GroundFrame* frame,
            std::vector<KmzTile>* tiles) {
    MapComposition map(catalogue_, {x, y, w, h});
    ASSERT_TRUE(map.Prepare());
    const MapFrame& f = map.Frame();
    *frame = {MapWorldFile(f.rect, f.width, f.height, f.pixelWidth, f.pixelHeight), f.width,
              f.height, datum, geo::kZone121};
    for (const MapFrame::Tile& tile : f.tiles) tiles->push_back({tile.pixels, tile.path});
  }

  // The map composed into the sink, as the map writer does it.
  MapReport Compose(MapSink& sink, int32_t x, int32_t y, int32_t w, int32_t h) {
    MapComposition map(catalogue_, {x, y, w, h});
    if (map.Prepare()) map.ComposeInto(sink);
    return map.TakeReport();
  }

  testsupport::TempDir dir_;
  std::vector<STBRecord> records_;
  testsupport::RecordingHost host_;
  CTileCatalogue catalogue_{&host_, ""};
};

TEST_F(KmzTest, EachTilesPartIsABaselineJpegOfTheMapPlacedInWgs84) {
  const int32_t x = 302500, y = 2787500, w = 5000, h = 3000;
  const std::string bmp = dir_ / "map.bmp", kmz = dir_ / "map.kmz";
  ASSERT_TRUE(WriteMap(catalogue_, {x, y, w, h}, bmp.c_str()).Written());
  const std::vector<uint8_t> bitmap = testsupport::ReadBytes(bmp);
  const int32_t width = platform::LoadLE32s(&bitmap[kFileHeaderSize + 4]);
  const int32_t height = platform::LoadLE32s(&bitmap[kFileHeaderSize + 8]);
  const uint8_t* quads = &bitmap[kFileHeaderSize + 40];
  const uint8_t* pixels = &bitmap[kFileHeaderSize + kInfoSize];

  for (const geo::Datum datum : {geo::Datum::kTwd97, geo::Datum::kTwd67}) {
    SCOPED_TRACE(datum == geo::Datum::kTwd97 ? "twd97" : "twd67");
    GroundFrame frame;
    std::vector<KmzTile> tiles;
    Plan(x, y, w, h, datum, &frame, &tiles);
    ASSERT_EQ(tiles.size(), 4u);
    KmzSink sink(kmz, frame, "陽明山 north");
    ASSERT_TRUE(sink.Plan(tiles));
    const MapReport report = Compose(sink, x, y, w, h);
    ASSERT_TRUE(report.Written());
    EXPECT_EQ(sink.Images(), 4);

    const std::vector<uint8_t> zip = testsupport::ReadBytes(kmz);
    EXPECT_EQ(report.bytesWritten, zip.size());
    std::map<std::string, Member> members;
    std::vector<std::string> order;
    ASSERT_TRUE(ReadZip(zip, &members, &order));
    ASSERT_EQ(order.size(), 5u);
    EXPECT_EQ(order[0], "doc.kml");
    const std::string kml(members["doc.kml"].data.begin(), members["doc.kml"].data.end());
    size_t at = 0;
    EXPECT_EQ(Element(kml, "name", &at), "陽明山 north");
    for (const KmzTile& tile : tiles) {
      const std::string name = std::string(platform::FileNameOf(tile.path)).substr(0, 7);
      SCOPED_TRACE(name);
      at = kml.find("<name>" + name + "</name>");
      ASSERT_NE(at, std::string::npos) << kml;
      const std::string href = Element(kml, "href", &at);
      EXPECT_EQ(href, "files/" + name + ".jpg");
      LatLonBox box{};
      box.north = std::stod(Element(kml, "north", &at));
      box.south = std::stod(Element(kml, "south", &at));
      box.east = std::stod(Element(kml, "east", &at));
      box.west = std::stod(Element(kml, "west", &at));
      box.rotation = std::stod(Element(kml, "rotation", &at));

      // The box's corners as a KML reader turns them, against ours.
      const PixelRect& p = tile.pixels;
      const double lat0 = (box.north + box.south) / 2, lon0 = (box.east + box.west) / 2;
      double mNorth = 0, mEast = 0;
      MetresPerDegree(lat0, &mNorth, &mEast);
      const double halfE = (box.east - box.west) / 2 * mEast;
      const double halfN = (box.north - box.south) / 2 * mNorth;
      const double r = box.rotation * 3.14159265358979323846 / 180;
      const struct {
        int64_t px, py;
        double e, n;
      } corners[] = {{p.x0, p.y0, -halfE, halfN},
                     {p.x1, p.y0, halfE, halfN},
                     {p.x1, p.y1, halfE, -halfN},
                     {p.x0, p.y1, -halfE, -halfN}};
      for (const auto& c : corners) {
        geo::LatLon ours;
        ASSERT_TRUE(geo::ToLatLon(PixelCorner(frame, static_cast<double>(c.px),
                                              static_cast<double>(c.py)),
                                  datum, geo::kZone121, &ours)
                        .ok());
        const double e = c.e * std::cos(r) - c.n * std::sin(r);
        const double n = c.e * std::sin(r) + c.n * std::cos(r);
        const double apart =
            std::hypot((lat0 + n / mNorth - ours.latitude) * mNorth,
                       (lon0 + e / mEast - ours.longitude) * mEast);
        EXPECT_LT(apart, 3.2) << c.px << ", " << c.py;
      }

      // The picture: baseline, the tile's part of the map, within JPEG's error.
      const Member& jpeg = members[href];
      bool subsampled = true;
      EXPECT_TRUE(IsBaseline(jpeg.data, &subsampled));
      EXPECT_LT(jpeg.data.size(), kKmzImageBytes);
      std::vector<uint8_t> rgb;
      int32_t jw = 0, jh = 0;
      ASSERT_TRUE(platform::DecodeJpeg(jpeg.data.data(), jpeg.data.size(), &rgb, &jw, &jh));
      ASSERT_EQ(jw, p.x1 - p.x0);
      ASSERT_EQ(jh, p.y1 - p.y0);
      EXPECT_LE(jw, 1024);
      EXPECT_LE(jh, 1024);
      double squares = 0;
      for (int32_t yy = 0; yy < jh; ++yy) {
        for (int32_t xx = 0; xx < jw; ++xx) {
          const int index = testsupport::PixelAt(pixels, width, height,
                                                 static_cast<int>(p.x0 + xx),
                                                 static_cast<int>(p.y0 + yy));
          const uint8_t* got = &rgb[(static_cast<size_t>(yy) * jw + xx) * 3];
          for (int k = 0; k < 3; ++k) {
            const double d = got[k] - quads[4 * index + 2 - k];
            squares += d * d;
          }
        }
      }
      const double mse = squares / (3.0 * jw * jh);
      // Colour at every pixel keeps a map's thin lines. Wine's codec
      // subsamples colour and keeps its own quality whatever it is asked,
      // which loses more; Windows' own takes both options.
      EXPECT_GE(10 * std::log10(255.0 * 255.0 / mse), subsampled ? 25.0 : 30.0);
#ifndef _WIN32
      EXPECT_FALSE(subsampled);
#endif
    }
  }
}

TEST_F(KmzTest, NamesWithSpacesAndChineseCharactersAreUtf8MembersAndEscapedLinks) {
  const std::string folder = dir_ / "圖 庫";
  std::filesystem::create_directory(testsupport::FromUtf8(folder));
  std::vector<STBRecord> records = records_;
  const std::string renamed = folder + platform::kNativeSeparator + "北 峰.stb";
  std::filesystem::copy_file(testsupport::FromUtf8(records[0].szPath),
                             testsupport::FromUtf8(renamed));
  std::snprintf(records[0].szPath, sizeof records[0].szPath, "%s", renamed.c_str());
  records_ = records;
  testsupport::SetRecords(catalogue_, records_);

  const int32_t x = 302500, y = 2787500, w = 5000, h = 3000;
  const std::string kmz = folder + platform::kNativeSeparator + "地圖 1.kmz";
  GroundFrame frame;
  std::vector<KmzTile> tiles;
  Plan(x, y, w, h, geo::Datum::kTwd97, &frame, &tiles);
  KmzSink sink(kmz, frame, "");
  ASSERT_TRUE(sink.Plan(tiles));
  ASSERT_TRUE(Compose(sink, x, y, w, h).Written());
  std::map<std::string, Member> members;
  std::vector<std::string> order;
  ASSERT_TRUE(ReadZip(testsupport::ReadBytes(kmz), &members, &order));
  ASSERT_EQ(members.count("files/北 峰.jpg"), 1u);
  EXPECT_TRUE(members["files/北 峰.jpg"].flags & (1 << 11));
  const std::string kml(members["doc.kml"].data.begin(), members["doc.kml"].data.end());
  EXPECT_NE(kml.find("<name>地圖 1</name>"), std::string::npos) << kml;
  EXPECT_NE(kml.find("<href>files/%E5%8C%97%20%E5%B3%B0.jpg</href>"), std::string::npos) << kml;
}

TEST_F(KmzTest, AFullDiskAnywhereLeavesTheEarlierFileWhole) {
  const int32_t x = 302500, y = 2787500, w = 5000, h = 3000;
  const std::string kmz = dir_ / "map.kmz";
  testsupport::WriteBytes(kmz, {7, 7, 7});
  GroundFrame frame;
  std::vector<KmzTile> tiles;
  Plan(x, y, w, h, geo::Datum::kTwd97, &frame, &tiles);
  // Writes: each member's head, name and data, the directory, the end.
  for (int failWrite = 1; failWrite <= 24; failWrite += 3) {
    SCOPED_TRACE(failWrite);
    testsupport::FileFaults faults({.failWrite = failWrite});
    KmzSink sink(kmz, frame, "");
    ASSERT_TRUE(sink.Plan(tiles));
    const MapReport report = Compose(sink, x, y, w, h);
    EXPECT_EQ(report.reason, Reason::kDiskFull);
    EXPECT_EQ(testsupport::ReadBytes(kmz), (std::vector<uint8_t>{7, 7, 7}));
  }
}

}  // namespace

namespace {

TEST_F(KmzTest, ATileThatDoesNotReadIsNamedAndHasNoImage) {
  // Cut short: it no longer passes for a tile.
  const std::vector<uint8_t> whole = testsupport::ReadBytes(records_[1].szPath);
  testsupport::WriteBytes(records_[1].szPath,
                          std::vector<uint8_t>(whole.begin(), whole.begin() + 1000));
  MapOptions options;
  options.print.datumKnown = true;
  const std::string kmz = dir_ / "map.kmz";
  const MapReport report = WriteMap(catalogue_, {302500, 2787500, 5000, 3000}, kmz.c_str(), options);
  ASSERT_TRUE(report.Written());
  ASSERT_EQ(report.skipped.size(), 1u);
  EXPECT_EQ(report.skipped[0].path, records_[1].szPath);
  EXPECT_EQ(report.size.figure, 3u);
  std::map<std::string, Member> members;
  std::vector<std::string> order;
  ASSERT_TRUE(ReadZip(testsupport::ReadBytes(kmz), &members, &order));
  EXPECT_EQ(order.size(), 4u);
  EXPECT_EQ(members.count("files/" + std::string(platform::FileNameOf(records_[1].szPath))
                                         .substr(0, 7) + ".jpg"),
            0u);
}

}  // namespace
