// Map composition: a rectangle in metres (west X, north Y, width W eastward,
// height H southward) becomes a 4-bit bitmap built from every catalogued
// tile it meets, at 1024 pixels per 3251 metres.
#pragma once

#include <cstdint>

#include "catalogue/Catalogue.h"

// Sets bSelected of every record: 1 when its extent overlaps the rectangle
// with positive area. Always 1.
int MarkTiles(CTileCatalogue& catalogue, int32_t x, int32_t y, int32_t w, int32_t h);

// Composes the map and writes it to pszPath. Returns 1 when the file was
// written. Shows IDS_NO_MAP through the catalogue's host when no tile could
// be used; every other failure is only its result.
int GenerateMap(CTileCatalogue& catalogue, const char* pszPath, int32_t x, int32_t y, int32_t w,
                int32_t h);
