// The demo tile library: 8 × 8 generated STB tiles around the dialog's
// default rectangle (X 304000, Y 2786000, 2 km × 2 km), so that the tool can
// be seen working without data of one's own. The picture is a topographic
// map in 16 colours: elevation bands, contours every 20 m with heavier index
// contours every 100 m, a river, roads and a kilometre grid. Every pixel is a
// function of its map coordinates alone, so features run on across tile
// edges, and the same library is built on every machine.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace demo {

// Tiles are named M%03d%03d (column, row): columns 90 to 97 from west to
// east, rows 140 to 147 from north to south, 3251 m apart.
inline constexpr int kFirstColumn = 90;
inline constexpr int kFirstRow = 140;
inline constexpr int kColumns = 8;
inline constexpr int kRows = 8;

// West edge of a column and north edge of a row, in metres.
int32_t ColumnLeft(int column);
int32_t RowTop(int row);

// "M%03d%03d.stb" of a column and row.
std::string TileName(int column, int row);

// The palette of every demo tile, as 0x00RRGGBB, and what each entry shows.
// Where the windows of neighbouring tiles overlap by a column, the map holds
// the OR of both indices: contours, the commonest line, take 15, which any
// OR leaves as it is, so they cross such a seam unbroken.
enum Colour : uint8_t {
  kBand0 = 0,  // elevation bands of 100 m each, lowest first; kBand7 is 700 m and above
  kBand7 = 7,
  kGrid = 8,
  kIndexContour = 9,
  kWater = 10,
  kShore = 11,
  kMainRoad = 12,
  kMinorRoad = 13,
  kRoadEdge = 14,
  kContour = 15,
};
const std::array<uint32_t, 16>& Palette();

// The whole 524400-byte tile file of a column and row of the library
// (docs/formats/stb.md). Returns false, leaving *bytes untouched, for a
// column or row outside the library.
bool BuildTile(int column, int row, std::vector<uint8_t>* bytes);

// The walk that the examples map: a GPX 1.1 track of eight points up to a
// summit, with a waypoint at either end, inside the library near the
// default rectangle (docs/formats/gpx.md).
std::string_view WalkGpx();

// Writes the 64 tiles and the walk, kWalkName, into folder, creating it
// when missing. On failure *error says why; files already written stay.
inline constexpr const char* kWalkName = "walk.gpx";
bool WriteLibrary(const std::string& folder, std::string* error);

}  // namespace demo
