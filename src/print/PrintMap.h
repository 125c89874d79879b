// A map as print-ready PDF sheets (docs/formats/pdf.md): the map's pixels
// as 4-bit indexed images at true scale, one a sheet, the kilometre grid
// with its labels, a scale bar, the title, the rectangle and the date drawn
// over and around each as vectors. A map larger than one sheet is split
// into overlapping sheets behind an index page.
#pragma once

#include <cstdint>

#include "catalogue/Catalogue.h"
#include "compose/Compose.h"
#include "print/PrintOptions.h"

namespace print {

// Composes the map of the rectangle (metres, as GenerateMap takes it) in
// bands and writes it to pszPath as a PDF, reporting as GenerateMap does.
// Refuses what PlanSheets and CheckOverlay refuse before any tile is read;
// every other failure is GenerateMap's. On failure the earlier file at
// pszPath is as it was.
MapReport GeneratePrint(CTileCatalogue& catalogue, const char* pszPath, int32_t x, int32_t y,
                        int32_t w, int32_t h, const PrintOptions& options);

}  // namespace print
