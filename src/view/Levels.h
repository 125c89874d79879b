// A tile's picture in colour at each overview level: level 0 is its own
// 1024 × 1024 pixels, level k has 1024 / 2^k pixels a side, each the mean
// of 2^k × 2^k of the tile's pixels in its own palette, each channel's sum
// divided by 4^k and rounded half up. Images are RGB, three bytes a pixel,
// rows north first.
#pragma once

#include <cstdint>
#include <vector>

#include "tiles/STBFile.h"

namespace view {

// A tile's 16 colours, 0xFFRRGGBB, from a 104-byte info header and palette.
struct Palette {
  uint32_t colour[16];
};
Palette PaletteOf(const uint8_t* info);

// Level `level` (0 to 6) of a tile loaded whole into *image.
void BuildLevel(const CSTBFile& tile, int32_t level, std::vector<uint8_t>* image);
// Levels kCacheFirstLevel to kCacheLastLevel into a cache block
// (view/OverviewCache.h), kCacheBlockBytes long.
void BuildCacheBlock(const CSTBFile& tile, uint8_t* block);

}  // namespace view
