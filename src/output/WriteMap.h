// The one road from a rectangle to a file: both front ends save every map
// through WriteMap. It picks the output's kind by the path's extension
// (output/OutputKinds.h), refuses in one order for every kind, composes the
// map into that kind's sink (compose/Compose.h) and reports.
//
// Rooms, lowest first: tiles and catalogue; compose (bands into a MapSink,
// no path); print and the other kinds (each a sink); output (this writer).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "catalogue/Catalogue.h"
#include "compose/Compose.h"
#include "compose/MapRect.h"
#include "print/PrintMap.h"

struct MapOptions {
  // A bitmap: also write its world file (output/WorldFile.h) beside it.
  // Both are written whole before either is put in place, the map first:
  // when anything about the map fails, neither file changes. Only a world
  // file that cannot be put in place after the map was (its rename failing
  // a moment after the map's succeeded) leaves the new map beside the
  // earlier world file; the result is then a failure.
  bool worldFile = false;
  // A bitmap or PNG: also write OziExplorer's calibration (.map) beside
  // it, which needs the datum (export/DeviceKinds.h).
  bool calibration = false;
  // A PDF: the sheets, their grid, georeference and track; the datum, zone
  // and title also for the other kinds that place or name the map.
  print::PrintOptions print;
  // Write a map beyond its kind's size limit (output/OutputKinds.h) too.
  bool force = false;
};

// Writes the map of rect to path. What went wrong is the report's reason,
// checked in this order for every kind:
//  1. a path that is the catalogue's own file or a catalogued tile
//     (kOutputNamesCatalogue, kOutputNamesTile: ProtectedOutput);
//  2. a path whose extension names no kind (kOutputKindUnknown);
//  3. what MapComposition::Prepare refuses, in its order (no area, empty
//     catalogue, no tile, no pixel, no tile readable, beyond the size
//     limits);
//  4. what the kind itself refuses (a PDF: PlanSheets, CheckOverlay);
//  5. a file the kind writes beside the map that is protected as in 1;
//  6. a map beyond its kind's size limit without options.force
//     (kOutputTooLarge, the report's size saying how large);
//  7. the composition and the writing.
// Nothing is written before step 7, and on any failure every earlier file
// is as it was. The report's width and height hold from step 3 on, its
// size from step 4 on.
MapReport WriteMap(CTileCatalogue& catalogue, const MapRect& rect, const char* path,
                   const MapOptions& options = {});

// What of the catalogue a map of rect to path needs, for a program that
// loads it only to write that map (CTileCatalogue::LoadValidatedPart): the
// records the rectangle meets, and those that ProtectedOutput may ask
// about, the files listed under the name of the map or of a file written
// beside it, which are all named after the map: each such name begins with
// the map's file name up to its first dot. WriteMap then gives the map and
// the report that the whole catalogue gives. Enough when one record meets
// the rectangle; a map that meets none is refused by what the whole
// catalogue holds (none at all, or where its tiles lie), so it keeps the
// whole.
class MapRecordFilter : public RecordFilter {
 public:
  // path must outlive the filter.
  MapRecordFilter(const MapRect& rect, const char* path);
  bool Keep(const STBRecord& record) const override;
  bool Enough(std::span<const STBRecord> kept) const override;

 private:
  MapRect rect_;
  std::string_view stem_;  // the map's file name up to its first dot
};

// Why the existing file at path must not be replaced by a map or a file
// written beside it: kOutputNamesCatalogue when it is the catalogue's own
// file, kOutputNamesTile when the catalogue lists it as a tile or it reads
// as one; kNone otherwise, also when nothing is there.
Reason ProtectedOutput(const CTileCatalogue& catalogue, const char* path);
