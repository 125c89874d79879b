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
//
// Without `fresh`, every byte holds what the band shows so far. With it, the
// band need not be cleared first: fresh[r] (one per row, in the order of
// pixels) says from which byte on row r holds nothing yet. The transfer
// stores rather than ORs there and moves fresh[r] on; the caller clears each
// row from fresh[r] on once the band is composed (FinishBand).
struct CanvasBand {
  uint8_t* pixels;
  int32_t* fresh;
  int32_t canvasW, canvasH;
  int32_t top, rows;
};

// Rows [top, top + rows) of a band, which lie inside it, as a band of their
// own over the same memory.
CanvasBand BandRows(const CanvasBand& band, int32_t top, int32_t rows);

// ORs the part of the tile that lies inside the map rectangle (west x, north
// y, width w, height h, metres) and on the band's rows into the band, pixel
// for pixel. east and south are the tile's catalogued east and south edges.
// Returns 0, the band untouched, when the tile does not hold in memory the
// part of its picture that TileBandPart names; it allocates nothing.
int CopyTileToBand(const CSTBFile& tile, const CanvasBand& band, int32_t x, int32_t y, int32_t w,
                   int32_t h, float east, float south);

// The part of the picture of a tile with this north-west corner (metres)
// that CopyTileToBand reads for the band, so that only it need be read from
// the file (CSTBFile::ReadPart). Empty when nothing of the tile lands there.
TilePart TileBandPart(float tileLeft, float tileTop, const CanvasBand& band, int32_t x, int32_t y,
                      int32_t w, int32_t h, float east, float south);

// TileBandPart cut where the picture passes from one band of sub-tiles to
// the next, north first: piece i is the rows of the band rows[i] (BandRows)
// and the part of the picture they take, part[i], which lies in one band of
// sub-tiles. Read and copied one at a time, a tile's pieces need only one
// band of sub-tiles in memory. No pieces when nothing of the tile lands on
// the band.
struct TilePieces {
  int32_t count = 0;
  CanvasBand rows[kSubTilesAcross];
  TilePart part[kSubTilesAcross];
};
TilePieces TileBandPieces(float tileLeft, float tileTop, const CanvasBand& band, int32_t x,
                          int32_t y, int32_t w, int32_t h, float east, float south);

// Clears every row of a band with `fresh` from fresh[r] to its end, padding
// included: the band then holds what ORing every tile into a cleared band
// gives.
void FinishBand(const CanvasBand& band);
