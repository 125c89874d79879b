// The STB tile's fixed layout and its scale (docs/formats/stb.md): a 96-byte
// head (corner, info header, palette), then a 1024 × 1024 picture in 16
// colours stored as 8 × 8 sub-tiles of 128 × 128, northern band first, each
// sub-tile's rows bottom-up. One tile covers 3251 m either way on the ground.
#pragma once

#include <cstdint>

inline constexpr uint32_t kSTBFileLength = 524400;
inline constexpr uint32_t kSTBHeadLength = 96;  // corner, info header, 12 palette entries
inline constexpr uint32_t kSTBInfoOffset = 8;
inline constexpr uint32_t kSTBTileOffset = 112;
inline constexpr uint32_t kSTBPixelBytes = 524288;

inline constexpr int32_t kMosaicSize = 1024;  // mosaic width and height, pixels
inline constexpr int32_t kTileMetres = 3251;  // a tile's nominal side, for kMosaicSize pixels
// One pixel's side on the ground, in metres (3.1748046875, exact in a double).
inline constexpr double kMetresPerPixel = double{kTileMetres} / double{kMosaicSize};

inline constexpr int32_t kSubTileSize = 128;                            // width and height, pixels
inline constexpr int32_t kSubTilesAcross = kMosaicSize / kSubTileSize;  // and down
inline constexpr int32_t kSubTileRowBytes = kSubTileSize / 2;           // two pixels a byte
inline constexpr int32_t kSubTileBytes = kSubTileRowBytes * kSubTileSize;

// One band of sub-tiles, a row of eight 128 pixels high, lies whole in the
// file: band b (0 the northern) in bytes [b, b + 1) × kSubTileBandBytes.
inline constexpr int32_t kSubTileBandBytes = kSubTilesAcross * kSubTileBytes;

static_assert(kSubTilesAcross == 8 && kSubTileBytes == 8192);
static_assert(uint32_t{kSubTilesAcross * kSubTilesAcross * kSubTileBytes} == kSTBPixelBytes);
static_assert(kSTBTileOffset + kSTBPixelBytes == kSTBFileLength);

// Where the 64 bytes of picture row `row` (0 the northern edge, to 1023) in
// sub-tile column `column` (0 the western, to 7) lie, in bytes from the first
// sub-tile (file offset kSTBTileOffset): in sub-tile column + 8 × (row / 128),
// whose rows are stored bottom-up. Every reader and writer of the pixels
// addresses them through this.
constexpr uint32_t SubTileRowOffset(int32_t column, int32_t row) {
  const int32_t subTile = column + kSubTilesAcross * (row / kSubTileSize);
  const int32_t storedRow = kSubTileSize - 1 - row % kSubTileSize;
  return static_cast<uint32_t>(subTile * kSubTileBytes + storedRow * kSubTileRowBytes);
}

// The file's first pixel byte is the bottom row of the north-west sub-tile;
// its last, the top row of the south-east one.
static_assert(SubTileRowOffset(0, kSubTileSize - 1) == 0);
static_assert(SubTileRowOffset(0, 2 * kSubTileSize - 1) == kSubTileBandBytes);
static_assert(SubTileRowOffset(kSubTilesAcross - 1, kMosaicSize - kSubTileSize) + kSubTileRowBytes ==
              kSTBPixelBytes);
