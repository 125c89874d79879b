// A map as print-ready PDF sheets (docs/formats/pdf.md): the map's pixels
// as 4-bit indexed images at true scale, one a sheet, the kilometre grid
// with its labels, a scale bar, the title, the rectangle and the date drawn
// over and around each as vectors. A map larger than one sheet is split
// into overlapping sheets behind an index page.
#pragma once

#include <cstdint>
#include <string>

#include "catalogue/Catalogue.h"
#include "compose/Compose.h"
#include "geo/Taiwan.h"
#include "print/Sheet.h"
#include "print/Track.h"

namespace print {

// The grids drawn over the map: none, the library's kilometre grid, or that
// and the other datum's (TWD97's beside TWD67's, or the other way round).
enum class GridLines { kNone, kKilometres, kWithOther };

struct PrintOptions {
  SheetRequest sheet;
  std::string date;  // as printed, e.g. "2026-12-16": the caller's clock, not the core's
  // The library's datum and zone, when the caller knows them: the sheet is
  // then georeferenced and gets latitude/longitude ticks and a north arrow
  // (print/Overlay.h). Without them it is a plain print.
  bool datumKnown = false;
  geo::Datum datum = geo::Datum::kTwd97;
  int zone = geo::kZone121;
  GridLines grid = GridLines::kKilometres;
  Track track;            // drawn when not empty
  std::string trackName;  // as the notes name it, e.g. the file's name
};

// Composes the map of the rectangle (metres, as GenerateMap takes it) in
// bands and writes it to pszPath as a PDF, reporting as GenerateMap does.
// Refuses what PlanSheets and CheckOverlay refuse before any tile is read;
// every other failure is GenerateMap's. On failure the earlier file at
// pszPath is as it was.
MapReport GeneratePrint(CTileCatalogue& catalogue, const char* pszPath, int32_t x, int32_t y,
                        int32_t w, int32_t h, const PrintOptions& options);

}  // namespace print
