// The tile-to-map transfer into one horizontal band of the canvas. A map is
// composed band by band, so that only a few of its rows are ever in memory;
// where a tile lands is still worked out on the whole canvas.
#pragma once

#include <cstdint>

#include "tiles/STBFile.h"

// Canvas rows [top, top + rows), counted from the map's north edge, of a
// canvasW × canvasH canvas. pixels holds them as the bitmap file does: the
// band's southern row first, RowStride(canvasW) bytes each. The caller owns
// the pixels.
struct CanvasBand {
  uint8_t* pixels;
  int32_t canvasW, canvasH;
  int32_t top, rows;
};

// ORs the part of the tile that lies inside the map rectangle (west x, north
// y, width w, height h, metres) and on the band's rows into the band, pixel
// for pixel. east and south are the tile's catalogued east and south edges.
// Returns 0 only for a tile that was not loaded whole; it allocates nothing.
int CopyTileToBand(const CSTBFile& tile, const CanvasBand& band, int32_t x, int32_t y, int32_t w,
                   int32_t h, float east, float south);
