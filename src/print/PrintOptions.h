// What a print is asked to show: the sheet, the date, the library's datum,
// the grids and the GPS track.
#pragma once

#include <string>

#include "geo/Taiwan.h"
#include "geo/Track.h"
#include "print/Sheet.h"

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
  // Magnetic-north lines across the map every kilometre (print/Compass.h).
  bool magneticLines = false;
  geo::Track track;       // drawn when not empty
  std::string trackName;  // as the notes name it, e.g. the file's name
};

}  // namespace print
