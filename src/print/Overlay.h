// What a sheet shows and carries beyond the map and its kilometre grid
// (docs/formats/pdf.md): with the library's datum known, latitude and
// longitude ticks every minute along the neat line, a north arrow with the
// grid convergence, the other datum's grid on request, and the frame's
// georeference in the ISO 32000 geospatial form; the GPS track with its
// waypoints; the notes that say which of these the sheet has.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Reason.h"
#include "pdf/PdfWriter.h"
#include "print/PrintOptions.h"
#include "print/Sheet.h"

namespace print {

// Whether the options can be drawn on this ground. Returns 0 with *reason
// (may be null) set for what CheckPrintOptions (print/PrintFile.h) refuses,
// and, with a datum, for a frame corner beyond the zone (kSheetOffGrid).
int CheckOverlay(const Ground& ground, const PrintOptions& options, Reason* reason = nullptr);

// Where a whole minute of GPS latitude (on the west and east edges) or
// longitude (on the north and south edges) crosses the frame.
struct FrameTick {
  enum class Edge : uint8_t { kWest, kEast, kSouth, kNorth };
  Edge edge;
  geo::GridPoint at;  // on the library's grid, metres
  int64_t minutes;    // the latitude or longitude in whole minutes, south and west negative
};

// Every tick of the frame, edge by edge, south to north and west to east.
// The options must have a datum and have passed CheckOverlay.
std::vector<FrameTick> FrameTicks(const Ground& ground, const PrintOptions& options);

// Content-stream text, drawn over the map after its kilometre grid and
// appended to *content: the other datum's grid and the track, clipped to
// the frame; the ticks; the north arrow under the frame's east end. The
// options must have passed CheckOverlay.
void DrawOverlay(const SheetLayout& layout, const Ground& ground, const PrintOptions& options,
                 std::string* content);

// The notes' lines on the grid, the datum, north and the track, in order.
std::vector<std::string> OverlayNotes(const Ground& ground, const PrintOptions& options);

// The page dictionary's entries that georeference the frame, in TWD97 and
// so in GPS terms whatever the library's datum: "\n/VP [...]\n", a key a
// line, or nothing without a datum.
std::string GeoreferenceEntries(const SheetLayout& layout, const Ground& ground,
                                const PrintOptions& options);

}  // namespace print
