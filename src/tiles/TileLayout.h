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

inline constexpr int32_t kSubTileSize = 128;                            // width and height, pixels
inline constexpr int32_t kSubTilesAcross = kMosaicSize / kSubTileSize;  // and down
inline constexpr int32_t kSubTileRowBytes = kSubTileSize / 2;           // two pixels a byte
inline constexpr int32_t kSubTileBytes = kSubTileRowBytes * kSubTileSize;

static_assert(kSubTilesAcross == 8 && kSubTileBytes == 8192);
static_assert(uint32_t{kSubTilesAcross * kSubTilesAcross * kSubTileBytes} == kSTBPixelBytes);
static_assert(kSTBTileOffset + kSTBPixelBytes == kSTBFileLength);
