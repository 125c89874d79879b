// Map composition: a rectangle in metres (west X, north Y, width W eastward,
// height H southward) becomes a 4-bit bitmap built from every catalogued
// tile it meets, at 1024 pixels per 3251 metres.
#pragma once

#include <cstdint>

#include "catalogue/Catalogue.h"
#include "tiles/STBFile.h"

// Sets bSelected of every record: 1 when its extent overlaps the rectangle
// with positive area. A record whose edges are not finite or do not fit 32
// bits meets nothing. Always 1.
int MarkTiles(CTileCatalogue& catalogue, int32_t x, int32_t y, int32_t w, int32_t h);

// Composes the map and writes it to pszPath. Returns 1 when the file was
// written. Shows IDS_NO_MAP through the catalogue's host when no tile could
// be used; every other failure is only its result. A map beyond the limits
// of MapCanvasSize is refused before any pixel is written.
int GenerateMap(CTileCatalogue& catalogue, const char* pszPath, int32_t x, int32_t y, int32_t w,
                int32_t h);

// GenerateMap with the transfer as a parameter, so that tests and benchmarks
// can run the very same generation with a plain transfer beside the real one.
using TransferFunction = int (*)(const CSTBFile& tile, uint8_t* canvas, int32_t x, int32_t y,
                                 int32_t w, int32_t h, float east, float south);
int GenerateMapWith(CTileCatalogue& catalogue, const char* pszPath, int32_t x, int32_t y,
                    int32_t w, int32_t h, TransferFunction transfer);

// The canvas of a w × h metre map: (w × 1024) / 3251 by (h × 1024) / 3251
// pixels, truncated. Returns 0 for a size no map can have: negative, a
// product beyond 32 bits, or a bitmap file longer than its 32-bit length
// field can say. The outputs are written only on success.
int MapCanvasSize(int32_t w, int32_t h, int32_t* pnWidth, int32_t* pnHeight);
