#include "demo/DemoLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/Bytes.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/Path.h"
#include "tiles/TileLayout.h"

namespace demo {
namespace {

constexpr size_t kSize = kMosaicSize;  // tile pixels across

// The four middle tiles meet at (305100, 2784900), inside the default
// rectangle, so its map shows features crossing tile edges both ways. No tile
// edge lies on or near a kilometre line: there the one-column overlap of
// neighbouring windows would OR the grid into another colour.
constexpr int32_t kLibraryLeft = 305100 - 4 * kTileMetres;
constexpr int32_t kLibraryTop = 2784900 + 4 * kTileMetres;

// ---- Smooth noise: hashed lattice values blended by a quintic, so contours
// drawn from it stay smooth. The painting uses only +, -, *, /, sqrt and
// floor on doubles, each exactly rounded, and the build forbids contraction:
// every machine builds the same bytes.

double Lattice(int64_t i, int64_t j, uint64_t seed) {
  uint64_t h = static_cast<uint64_t>(i) * 0x9E3779B97F4A7C15u +
               static_cast<uint64_t>(j) * 0xC2B2AE3D27D4EB4Fu + seed * 0x165667B19E3779F9u;
  h ^= h >> 31;
  h *= 0xBF58476D1CE4E5B9u;
  h ^= h >> 29;
  h *= 0x94D049BB133111EBu;
  h ^= h >> 32;
  return static_cast<double>(h >> 11) * (2.0 / 9007199254740992.0) - 1.0;  // [-1, 1)
}

double Fade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

// Noise over the plane with one seed. It keeps the corner values of the last
// lattice cell it was asked about, as neighbouring pixels nearly always share
// one; the values are the same either way.
class Noise {
 public:
  explicit Noise(uint64_t seed) : seed_(seed) {}

  double At(double u, double v) {
    const double fu = std::floor(u);
    const double fv = std::floor(v);
    const int64_t i = static_cast<int64_t>(fu);
    const int64_t j = static_cast<int64_t>(fv);
    if (!filled_ || i != i_ || j != j_) {
      filled_ = true;
      i_ = i;
      j_ = j;
      c00_ = Lattice(i, j, seed_);
      c10_ = Lattice(i + 1, j, seed_);
      c01_ = Lattice(i, j + 1, seed_);
      c11_ = Lattice(i + 1, j + 1, seed_);
    }
    const double a = Fade(u - fu);
    const double b = Fade(v - fv);
    const double n0 = c00_ + (c10_ - c00_) * a;
    const double n1 = c01_ + (c11_ - c01_) * a;
    return n0 + (n1 - n0) * b;
  }

 private:
  uint64_t seed_;
  bool filled_ = false;
  int64_t i_ = 0, j_ = 0;
  double c00_ = 0, c10_ = 0, c01_ = 0, c11_ = 0;
};

double Noise1(double u, uint64_t seed) { return Noise(seed).At(u, 0.5); }

// A meander: the sum of waves of noise along one axis, shifted so that it
// passes through `anchor` at `at`.
struct Wave {
  double scale;
  double amplitude;
  uint64_t seed;
};
template <size_t N>
double Meander(double t, double at, double anchor, const Wave (&waves)[N]) {
  double v = anchor;
  for (const Wave& w : waves) {
    v += w.amplitude * (Noise1(t / w.scale, w.seed) - Noise1(at / w.scale, w.seed));
  }
  return v;
}

// ---- The landscape, in metres.

// The river runs west to east across the library through the default
// rectangle; the land rises away from it.
constexpr Wave kRiverWaves[] = {{7000, 1500, 11}, {2300, 450, 12}, {700, 90, 13}};
double RiverY(double x) { return Meander(x, 305000, 2785250, kRiverWaves); }

// The main road runs north to south through the default rectangle.
constexpr Wave kMainRoadWaves[] = {{6000, 1100, 21}, {1500, 250, 22}};
double MainRoadX(double y) { return Meander(y, 2785000, 305650, kMainRoadWaves); }

// A winding minor road runs west to east through the northern hills.
constexpr Wave kHillRoadWaves[] = {{5000, 700, 31}, {1300, 160, 32}};
double HillRoadY(double x) { return Meander(x, 305000, 2788900, kHillRoadWaves); }

// A straight minor road climbs north-east across the river: the distance of
// (x, y) from the line through (304250, 2784150) in direction (3, 2).
double ValleyRoadDistance(double x, double y) {
  static const double kNorm = std::sqrt(13.0);
  return std::fabs((x - 304250.0) * 2.0 - (y - 2784150.0) * 3.0) / kNorm;
}

// Ground height: the river's level at the water, rising over a valley floor
// of a kilometre or so into hills of up to about 800 m.
class Ground {
 public:
  double Elevation(double x, double y, double riverDistance) {
    const double valley = riverDistance / (riverDistance + 1200.0);
    // Each octave on its own turned lattice, so the lattice's axes do not show.
    const double hills =
        0.55 * broad_.At((x * 0.8 - y * 0.6) / 5200.0, (x * 0.6 + y * 0.8) / 5200.0) +
        0.30 * middle_.At((x * 0.6 + y * 0.8) / 2100.0, (y * 0.6 - x * 0.8) / 2100.0) +
        0.15 * fine_.At(x / 900.0, y / 900.0);
    return 45.0 + valley * (470.0 + 430.0 * hills);
  }

 private:
  Noise broad_{41};
  Noise middle_{42};
  Noise fine_{43};
};

// Distance across a curve y = f(t) from its offset along one axis: the offset
// times cos of the curve's slope.
double AcrossFactor(double (*curve)(double), double t) {
  const double slope = (curve(t + 1.0) - curve(t - 1.0)) / 2.0;
  return 1.0 / std::sqrt(1.0 + slope * slope);
}

// Whether the pixel spanning [a, b) metres × 1024 holds a kilometre line.
bool HoldsKilometre(int64_t a, int64_t b) {
  constexpr int64_t kKilometre = 1000 * kMosaicSize;
  return a / kKilometre != b / kKilometre;
}

// One tile's picture, 1024 × 1024 palette indices, row 0 north.
class TilePainter {
 public:
  TilePainter(int column, int row)
      : gx0_(int64_t{column - kFirstColumn} * kMosaicSize),
        gy0_(int64_t{row - kFirstRow} * kMosaicSize) {}

  void Paint(std::vector<uint8_t>* picture) {
    // Everything along one axis is worked out once per column or row, with a
    // one-pixel border for the elevation's slope.
    constexpr size_t kSpan = kSize + 2;
    std::vector<double> xs(kSpan), riverY(kSpan), riverAcross(kSpan), hillY(kSpan),
        hillAcross(kSpan);
    std::vector<double> ys(kSpan), mainX(kSpan), mainAcross(kSpan);
    std::vector<char> gridColumn(kSpan), gridRow(kSpan);
    for (size_t k = 0; k < kSpan; ++k) {
      const int64_t gx = gx0_ + static_cast<int64_t>(k) - 1;
      const int64_t gy = gy0_ + static_cast<int64_t>(k) - 1;
      xs[k] = kLibraryLeft + (static_cast<double>(gx) + 0.5) * kMetresPerPixel;
      ys[k] = kLibraryTop - (static_cast<double>(gy) + 0.5) * kMetresPerPixel;
      riverY[k] = RiverY(xs[k]);
      riverAcross[k] = AcrossFactor(RiverY, xs[k]);
      hillY[k] = HillRoadY(xs[k]);
      hillAcross[k] = AcrossFactor(HillRoadY, xs[k]);
      mainX[k] = MainRoadX(ys[k]);
      mainAcross[k] = AcrossFactor(MainRoadX, ys[k]);
      // Pixel edges in metres × 1024 are whole numbers: the grid is exact.
      const int64_t west = int64_t{kLibraryLeft} * kMosaicSize + gx * kTileMetres;
      const int64_t north = int64_t{kLibraryTop} * kMosaicSize - gy * kTileMetres;
      gridColumn[k] = HoldsKilometre(west, west + kTileMetres);
      gridRow[k] = HoldsKilometre(north - kTileMetres, north);
    }

    std::vector<double> height(size_t{kSpan} * kSpan);
    Ground ground;
    for (size_t j = 0; j < kSpan; ++j) {
      for (size_t i = 0; i < kSpan; ++i) {
        const double river = std::fabs(ys[j] - riverY[i]) * riverAcross[i];
        height[j * kSpan + i] = ground.Elevation(xs[i], ys[j], river);
      }
    }

    picture->assign(size_t{kSize} * kSize, 0);
    for (size_t py = 0; py < kSize; ++py) {
      const size_t j = py + 1;
      for (size_t px = 0; px < kSize; ++px) {
        const size_t i = px + 1;
        const double* h = &height[j * kSpan + i];
        const double x = xs[i];
        const double y = ys[j];
        uint8_t colour = Band(h[0]);
        const double slopeX = (h[1] - h[-1]) / 2.0;
        const double slopeY = (h[kSpan] - h[-kSpan]) / 2.0;
        const double slope = std::sqrt(slopeX * slopeX + slopeY * slopeY);  // metres per pixel
        // The nearest 20 m contour; every fifth is an index contour. Heights
        // stay within a few thousand metres, so the conversion is exact.
        const double step = std::floor(h[0] / 20.0 + 0.5);
        const double level = step * 20.0;
        const bool index = static_cast<int64_t>(step) % 5 == 0;
        // A contour is as wide as the ground takes to rise a pixel's share.
        if (std::fabs(h[0] - level) < (index ? 0.85 : 0.5) * slope) {
          colour = index ? kIndexContour : kContour;
        }
        const double river = std::fabs(y - riverY[i]) * riverAcross[i];
        if (river <= 15.5) colour = river <= 12.0 ? kWater : kShore;
        const double minor =
            std::min(ValleyRoadDistance(x, y), std::fabs(y - hillY[i]) * hillAcross[i]);
        if (minor <= 3.2) colour = kMinorRoad;
        const double main = std::fabs(x - mainX[j]) * mainAcross[j];
        if (main <= 8.5) colour = main <= 5.5 ? kMainRoad : kRoadEdge;
        if (gridColumn[i] || gridRow[j]) colour = kGrid;
        (*picture)[py * kSize + px] = colour;
      }
    }
  }

 private:
  static uint8_t Band(double height) {
    const double band = std::floor(height / 100.0);
    if (band < 0.0) return kBand0;
    if (band > 7.0) return kBand7;
    return static_cast<uint8_t>(band);
  }

  int64_t gx0_;
  int64_t gy0_;
};

}  // namespace

int32_t ColumnLeft(int column) { return kLibraryLeft + (column - kFirstColumn) * kTileMetres; }
int32_t RowTop(int row) { return kLibraryTop - (row - kFirstRow) * kTileMetres; }

std::string TileName(int column, int row) {
  char name[32];
  std::snprintf(name, sizeof name, "M%03d%03d.stb", column, row);
  return name;
}

const std::array<uint32_t, 16>& Palette() {
  static const std::array<uint32_t, 16> kPalette = {
      0xD3EBC4, 0xB7DC9E, 0x9CCB84, 0xE9E4AA,  // lowland greens, then pale yellow
      0xE2C992, 0xD1AB7A, 0xB98D66, 0xF2EEE8,  // tan, browns, bare summits
      0x3C4FA0, 0x6B3A14,                      // kilometre grid, index contour
      0x9CCCF0, 0x1F5AB4,                      // water, shore
      0xF3C22F, 0xD2281E, 0x1A1A1A,            // main road, minor road, road edge
      0xA8672E,                                // contour
  };
  return kPalette;
}

// docs/formats/stb.md
bool BuildTile(int column, int row, std::vector<uint8_t>* bytes) {
  if (column < kFirstColumn || column >= kFirstColumn + kColumns || row < kFirstRow ||
      row >= kFirstRow + kRows) {
    return false;
  }
  std::vector<uint8_t> picture;
  TilePainter(column, row).Paint(&picture);

  std::vector<uint8_t> file(kSTBFileLength, 0);
  uint8_t* p = file.data();
  platform::StoreLEFloat(p + 0, static_cast<float>(ColumnLeft(column)));
  platform::StoreLEFloat(p + 4, static_cast<float>(RowTop(row)));
  uint8_t* info = p + kSTBInfoOffset;
  platform::StoreLE32(info + 0, 40);              // biSize
  platform::StoreLE32s(info + 4, kSubTileSize);   // biWidth of a sub-tile
  platform::StoreLE32s(info + 8, kSubTileSize);   // biHeight, positive: bottom row first
  platform::StoreLE16(info + 12, 1);              // biPlanes
  platform::StoreLE16(info + 14, 4);              // biBitCount
  platform::StoreLE32(info + 20, kSubTileBytes);  // biSizeImage of a sub-tile
  platform::StoreLE32(info + 32, 16);             // biClrUsed
  for (int k = 0; k < 16; ++k) {
    const uint32_t rgb = Palette()[k];
    uint8_t* quad = info + 40 + 4 * k;  // blue, green, red, reserved
    quad[0] = static_cast<uint8_t>(rgb);
    quad[1] = static_cast<uint8_t>(rgb >> 8);
    quad[2] = static_cast<uint8_t>(rgb >> 16);
  }
  // The left pixel of each pair in the high nibble.
  for (size_t y = 0; y < kSize; ++y) {
    for (size_t x = 0; x < kSize; x += 2) {
      const size_t at = kSTBTileOffset +
                        SubTileRowOffset(static_cast<int32_t>(x / kSubTileSize),
                                         static_cast<int32_t>(y)) +
                        (x % kSubTileSize) / 2;
      const uint8_t* pair = &picture[y * kSize + x];
      p[at] = static_cast<uint8_t>(pair[0] << 4 | pair[1]);
    }
  }
  *bytes = std::move(file);
  return true;
}

std::string_view WalkGpx() {
  // TWD97 zone 121 X Y of the points, from (304420, 2785720) to (304930,
  // 2786110), as WGS84 latitude and longitude to 1e-8 degrees (about 1 mm).
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<gpx version=\"1.1\" creator=\"tessary-cli demo\" "
         "xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
         "  <wpt lat=\"25.17906088\" lon=\"121.53991217\"><name>登山口 Trailhead</name></wpt>\n"
         "  <wpt lat=\"25.18256316\" lon=\"121.54498747\"><name>山頂 Summit</name></wpt>\n"
         "  <trk><name>Demo walk</name><trkseg>\n"
         "    <trkpt lat=\"25.17906088\" lon=\"121.53991217\"/>\n"
         "    <trkpt lat=\"25.17968957\" lon=\"121.54080784\"/>\n"
         "    <trkpt lat=\"25.18022797\" lon=\"121.54170311\"/>\n"
         "    <trkpt lat=\"25.18094837\" lon=\"121.54220236\"/>\n"
         "    <trkpt lat=\"25.18148749\" lon=\"121.54289923\"/>\n"
         "    <trkpt lat=\"25.18193596\" lon=\"121.54369492\"/>\n"
         "    <trkpt lat=\"25.18229415\" lon=\"121.54449021\"/>\n"
         "    <trkpt lat=\"25.18256316\" lon=\"121.54498747\"/>\n"
         "  </trkseg></trk>\n"
         "</gpx>\n";
}

bool WriteLibrary(const std::string& folder, std::string* error) {
  if (!platform::CreateFolders(folder)) {
    *error = "cannot create the folder " + folder;
    return false;
  }
  for (int row = kFirstRow; row < kFirstRow + kRows; ++row) {
    for (int column = kFirstColumn; column < kFirstColumn + kColumns; ++column) {
      std::vector<uint8_t> bytes;
      BuildTile(column, row, &bytes);
      const std::string path = platform::JoinPath(folder, TileName(column, row));
      const platform::ConstBytes parts[] = {{bytes.data(), bytes.size()}};
      if (!platform::ReplaceFile(path.c_str(), parts)) {
        *error = "cannot write " + path;
        return false;
      }
    }
  }
  const std::string walk = platform::JoinPath(folder, kWalkName);
  const std::string_view text = WalkGpx();
  const platform::ConstBytes parts[] = {{text.data(), text.size()}};
  if (!platform::ReplaceFile(walk.c_str(), parts)) {
    *error = "cannot write " + walk;
    return false;
  }
  return true;
}

}  // namespace demo
