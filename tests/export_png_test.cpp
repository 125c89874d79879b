// PNG maps read back by an independent decoder (zlib's inflate and the PNG
// filters as the format defines them): the bitmap's pixels and palette,
// whatever the band edges and the width's parity.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "compose/Compose.h"
#include "export/PngSink.h"
#include "output/WriteMap.h"
#include "support/BandedMap.h"
#include "support/CatalogueSupport.h"
#include "support/FileFaults.h"
#include "support/TileBuilder.h"
#include "tiles/BitmapInfo.h"

namespace {

// PNG stores its numbers high byte first. The first three bytes are widened to uint32_t before the
// shift, as a byte of 0x80 or more shifted by 24 would not fit in an int. The bytes 00 00 04 EB
// give 4 * 256 + 235 = 1259.
uint32_t Big32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

struct Png {
  uint32_t width = 0, height = 0;
  int bitDepth = 0, colourType = 0;
  std::vector<uint8_t> palette;
  std::vector<uint8_t> pixels;  // one index per pixel, top row first
};

// Decodes a non-interlaced palette PNG; false on any fault of the format.
bool DecodePng(const std::vector<uint8_t>& file, Png* out) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (file.size() < 8 || std::memcmp(file.data(), kSignature, 8) != 0) return false;
  std::vector<uint8_t> idat;
  bool ended = false;
  // A chunk is a four-byte length, a four-byte type, the body and a four-byte CRC, so 12 bytes
  // stand around a body of n. Both length tests compare against what is left of the file, and the
  // bytes are read only after them.
  for (size_t at = 8; at < file.size();) {
    if (file.size() - at < 12) return false;
    const uint32_t n = Big32(&file[at]);
    if (file.size() - at - 12 < n) return false;
    const std::string type(reinterpret_cast<const char*>(&file[at + 4]), 4);
    const uint8_t* body = &file[at + 8];
    // The CRC covers the type and the body but not the length, so the first call's result over the
    // type seeds the second over the body.
    if (crc32(crc32(0, &file[at + 4], 4), body, n) != Big32(body + n)) return false;
    if (type == "IHDR") {
      out->width = Big32(body);
      out->height = Big32(body + 4);
      out->bitDepth = body[8];
      out->colourType = body[9];
      if (body[12] != 0) return false;
    } else if (type == "PLTE") {
      out->palette.assign(body, body + n);
    } else if (type == "IDAT") {
      // One zlib stream may be cut over several IDAT chunks at any byte, so the bodies are joined
      // here and inflated once after the loop.
      idat.insert(idat.end(), body, body + n);
    } else if (type == "IEND") {
      // True only if an empty IEND is the very last thing in the file; bytes after it leave the
      // decoding a failure.
      ended = at + 12 == file.size();
    }
    at += 12 + n;
  }
  if (!ended || out->bitDepth != 4 || out->colourType != 3) return false;
  // Two pixels share a byte and an odd last one takes a byte of its own: a width of 5 gives 3
  // bytes. In the inflated data each row has one more byte in front, its filter type.
  const size_t rowBytes = (out->width + 1) / 2;
  std::vector<uint8_t> raw(out->height * (rowBytes + 1));
  uLongf rawSize = raw.size();
  if (uncompress(raw.data(), &rawSize, idat.data(), idat.size()) != Z_OK) return false;
  // Inflating succeeds on a stream that is too short as well, so the length has to show that no
  // row is missing.
  if (rawSize != raw.size()) return false;
  // The filters take the row above the first one as zeros, which is how prev starts.
  std::vector<uint8_t> prev(rowBytes, 0), row(rowBytes);
  out->pixels.clear();
  for (uint32_t y = 0; y < out->height; ++y) {
    const uint8_t* in = &raw[y * (rowBytes + 1)];
    for (size_t k = 0; k < rowBytes; ++k) {
      // The neighbours are bytes already decoded, not the filtered input. At four bits a pixel the
      // filters still work on whole bytes, so left is the pair of pixels before this one.
      const uint8_t left = k > 0 ? row[k - 1] : 0, up = prev[k];
      const uint8_t upLeft = k > 0 ? prev[k - 1] : 0;
      uint8_t v = in[1 + k];
      switch (in[0]) {
        case 0: break;
        case 1: v = static_cast<uint8_t>(v + left); break;
        case 2: v = static_cast<uint8_t>(v + up); break;
        // The sum is an int and keeps its ninth bit: 200 and 100 average to 150. Only the final
        // addition wraps at 256.
        case 3: v = static_cast<uint8_t>(v + (left + up) / 2); break;
        case 4: {
          // The predictor picks the neighbour nearest to p, with ties going to left, then up. Left
          // 10, up 20 and upLeft 12 give p = 18 and distances 8, 2 and 6, so up is taken.
          const int p = left + up - upLeft;
          const int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - upLeft);
          v = static_cast<uint8_t>(v + (pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft));
          break;
        }
        default: return false;
      }
      row[k] = v;
    }
    for (uint32_t x = 0; x < out->width; ++x) {
      // The high four bits are the pixel on the left. With an odd width the last low four bits are
      // padding and are never read.
      out->pixels.push_back(x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 15);
    }
    prev = row;
  }
  return true;
}

// Two by two tiles of random pixels, each with its own palette, the first
// catalogued one gone (so the palette comes from the next).
class PngMapTest : public ::testing::Test {
 protected:
  PngMapTest() {
    // A fixed seed, so each run composes the same tiles.
    std::mt19937 rng(20270103);
    std::vector<STBRecord> records;
    for (int r = 0; r < 2; ++r) {
      for (int c = 0; c < 2; ++c) {
        testsupport::TileParams params;
        params.left = 300000.0f + 3251.0f * static_cast<float>(c);
        params.top = 2790000.0f - 3251.0f * static_cast<float>(r);
        const uint32_t seed = rng();
        // Runs of a colour, as a map has, broken now and then.
        params.pixel = [seed](int x, int y) {
          // The colour depends on x / 7 and y / 5 alone, so it holds over blocks of 7 by 5 pixels;
          // the tile's seed makes the pattern differ from its neighbours'.
          const uint32_t v = seed ^ (static_cast<uint32_t>(x / 7) * 2654435761u) ^
                             (static_cast<uint32_t>(y / 5) * 40503u);
          return static_cast<int>((v >> 11) & 15);
        };
        for (uint32_t& rgb : params.palette) rgb ^= seed & 0x00FFFFFF;
        char name[16];
        std::snprintf(name, sizeof name, "M%03d%03d.stb", 100 + c, 100 + r);
        STBRecord record = testsupport::MakeRecord(
            testsupport::WriteTile(dir_.path(), name, params), params.left, params.top);
        record.fRight = params.left + 3251.0f;
        record.fBottom = params.top - 3251.0f;
        records.push_back(record);
      }
    }
    // This record covers the same ground as the first tile, but its file is never written.
    // Standing first, it makes the map pass over a missing tile before it finds a palette.
    STBRecord gone = records.front();
    std::snprintf(gone.szPath, sizeof gone.szPath, "%s", (dir_ / "gone.stb").c_str());
    records.insert(records.begin(), gone);
    testsupport::SetRecords(catalogue_, records);
  }

  MapReport WritePng(const std::string& path, int32_t x, int32_t y, int32_t w, int32_t h,
                     int32_t bandRows) {
    // The sink is local, so it is destroyed before a caller reads the file back.
    PngSink sink(path);
    testsupport::Bands bands;
    bands.rows = bandRows;
    return testsupport::ComposeInBands(catalogue_, {x, y, w, h}, sink, bands);
  }

  // Members are destroyed in reverse order: the catalogue goes before the host whose address it
  // was given, and the directory goes last.
  testsupport::TempDir dir_;
  testsupport::RecordingHost host_;
  CTileCatalogue catalogue_{&host_, ""};
};

TEST_F(PngMapTest, HoldsTheBitmapsPixelsAndPaletteWhereverTheBandsEnd) {
  struct Case {
    int32_t x, y, w, h, bandRows;
  } cases[] = {
      {301000, 2789000, 4000, 4000, 1024},  // four tiles, bands of a tile
      {301000, 2789000, 4001, 3000, 37},    // an odd width, many band edges
      {300000, 2790000, 6502, 6502, 1},     // a band per row
      {303000, 2788000, 12, 2000, 300},     // a few pixels wide
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " in bands of " << c.bandRows);
    const std::string bmp = dir_ / "map.bmp", png = dir_ / "map.png";
    // The bitmap written from the same ground is the reference; nothing here depends on pixel
    // values worked out by hand.
    ASSERT_TRUE(WriteMap(catalogue_, {c.x, c.y, c.w, c.h}, bmp.c_str()).Written());
    const MapReport report = WritePng(png, c.x, c.y, c.w, c.h, c.bandRows);
    ASSERT_TRUE(report.Written());
    const std::vector<uint8_t> file = testsupport::ReadBytes(png);
    EXPECT_EQ(report.bytesWritten, file.size());
    Png decoded;
    ASSERT_TRUE(DecodePng(file, &decoded));
    const std::vector<uint8_t> bitmap = testsupport::ReadBytes(bmp);
    const int32_t width = platform::LoadLE32s(&bitmap[kFileHeaderSize + 4]);
    const int32_t height = platform::LoadLE32s(&bitmap[kFileHeaderSize + 8]);
    ASSERT_EQ(decoded.width, static_cast<uint32_t>(width));
    ASSERT_EQ(decoded.height, static_cast<uint32_t>(height));
    const uint8_t* quads = &bitmap[kFileHeaderSize + 40];
    ASSERT_EQ(decoded.palette.size(), 48u);
    // A bitmap's palette entry is blue, green, red and a spare byte, a PNG's is red, green, blue;
    // hence the crossed offsets and 16 * 3 = 48 bytes.
    for (int i = 0; i < 16; ++i) {
      EXPECT_EQ(decoded.palette[3 * i], quads[4 * i + 2]);
      EXPECT_EQ(decoded.palette[3 * i + 1], quads[4 * i + 1]);
      EXPECT_EQ(decoded.palette[3 * i + 2], quads[4 * i]);
    }
    const uint8_t* pixels = &bitmap[kFileHeaderSize + kInfoSize];
    // Mismatches are counted, so a shifted picture gives one failure and not one for each pixel.
    int wrong = 0;
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        wrong += decoded.pixels[static_cast<size_t>(y) * width + x] !=
                 testsupport::PixelAt(pixels, width, height, x, y);
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(PngMapTest, AFailedWriteLeavesTheEarlierFileWhole) {
  const std::string png = dir_ / "map.png";
  testsupport::WriteBytes(png, {1, 2, 3});
  // Each round makes a different write fail, from the first to the fourth, so the failure falls at
  // different stages of the output.
  for (int failWrite = 1; failWrite <= 4; ++failWrite) {
    SCOPED_TRACE(failWrite);
    testsupport::FileFaults faults({.failWrite = failWrite});
    const MapReport report = WritePng(png, 301000, 2789000, 4000, 4000, 1024);
    EXPECT_EQ(report.reason, Reason::kDiskFull);
    EXPECT_EQ(testsupport::ReadBytes(png), (std::vector<uint8_t>{1, 2, 3}));
  }
  // The catalogued gone.stb has no file and is not among the five.
  EXPECT_EQ(testsupport::FileNames(dir_.path()).size(), 5u);  // four tiles and map.png: no temporary
}

}  // namespace
