// Tiles of different folders over the same ground: two editions of one
// library, or a copy on another datum, that a map would OR together into
// doubled rivers and contours. Tiles of one folder that meet at their
// edges, or share a strip narrower than a pixel from float rounding, are
// no such thing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "catalogue/Catalogue.h"
#include "tiles/TileLayout.h"

// The least overlap, each way, that counts: one pixel, 3251/1024 m.
inline constexpr double kOverlapMetres = double{kTileMetres} / kMosaicSize;

// Whether the records' extents share ground more than kOverlapMetres wide
// and high. Their folders are not looked at.
bool SharesGround(const STBRecord& a, const STBRecord& b);

// The indices, from `first` on and ascending, of the records that share
// ground with a record of another folder (platform::FolderText of the
// path, compared byte for byte). Records of a shape no tile has (edges not
// finite, or more than a tile and a half across) are passed over. Runs in
// time about linear in the records: tiles lie on a grid of kTileMetres.
std::vector<int32_t> RecordsOverOtherFolders(std::span<const STBRecord> records, size_t first);
