// The figures the window's status line shows: the rectangle's size on the
// ground and in pixels, its bitmap's length, the share of it no tile covers
// and the sheets a print takes; and what lies under the cursor, on the grid
// and, with the library's datum, in WGS84 and on the other datum's grid.
// Numbers only: the front ends word them.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "catalogue/Catalogue.h"
#include "geo/Taiwan.h"
#include "platform/Reason.h"
#include "print/Sheet.h"
#include "view/RectEdit.h"
#include "view/Viewport.h"

namespace view {

struct RectFigures {
  double widthKm = 0, heightKm = 0;
  // The map's canvas and its bitmap file; with sizeReason kNone only.
  Reason sizeReason = Reason::kNone;  // kMapNoArea, kMapNoPixel, kMapTooLarge
  int32_t widthPixels = 0, heightPixels = 0;
  uint64_t bitmapBytes = 0;
  // The share of the map's pixels under no catalogued tile, 0 to 1.
  double uncoveredShare = 0;
  // With a print request: the sheets, or why there are none (PlanSheets').
  int32_t sheets = 0;
  Reason sheetsReason = Reason::kNone;
};

// The figures of rect over the records' extents; print is null for a
// bitmap.
RectFigures FiguresOf(std::span<const STBRecord> records, const MapRect& rect,
                      const print::SheetRequest* print);

// What lies under the cursor.
struct CursorReadout {
  GroundPoint grid;  // on the library's grid, always
  // With the library's datum: the point in WGS84 (taken as TWD97) and on
  // the other datum's grid; else why not (kDatumNeeded when the datum is
  // not known, geo's reason when the point is outside the zone).
  bool hasLatLon = false;
  geo::LatLon wgs84{0, 0};
  bool hasOther = false;
  geo::Datum otherDatum = geo::Datum::kTwd67;
  GroundPoint other;
  Reason reason = Reason::kNone;
  geo::GeoReason geoReason = geo::GeoReason::kNone;
};

// datum is null when the library's datum is not known.
CursorReadout ReadCursor(GroundPoint grid, const geo::Datum* datum, int zone = geo::kZone121);

}  // namespace view
