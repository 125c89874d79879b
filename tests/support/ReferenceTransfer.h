// The tile-to-map transfer done the plain way: assemble the tile's whole
// 1024 × 1024 picture, then walk the window one nibble at a time. Slow, and
// obviously right; the real transfer must match it byte for byte.
#pragma once

#include <cstdint>

#include "catalogue/Catalogue.h"
#include "tiles/STBFile.h"

namespace testsupport {

int ReferenceCopyToMap(const CSTBFile& tile, uint8_t* canvas, int32_t x, int32_t y, int32_t w,
                       int32_t h, float east, float south);

// Map generation the plain way, for side-by-side runs: the whole canvas in
// memory, every marked tile loaded in index order and moved with the plain
// transfer, the file written at the end. Same results, messages and refusals
// as WriteMap asks of itself.
int ReferenceGenerateMap(CTileCatalogue& catalogue, const char* pszPath, int32_t x, int32_t y,
                         int32_t w, int32_t h);

}  // namespace testsupport
