// What a sheet gives a compass user (docs/formats/pdf.md#compass): with the
// library's datum known, a declination diagram under the frame's east end
// (true, grid and magnetic north, not to scale when the angles are small),
// the grid-magnetic angle at the sheet's centre in degrees and mils with the
// date, the model and the yearly change, and on request magnetic-north lines
// across the map every kilometre of ground; with the kilometre grid, a box
// that shows how to read a six-figure grid reference off the sheet.
#pragma once

#include <string>

#include "geo/MagneticModel.h"
#include "print/PrintOptions.h"
#include "print/Sheet.h"

namespace print {

// The magnetic north of a sheet: the field and angles at its frame's centre
// on the options' date, at height 0.
struct SheetCompass {
  geo::GridMagnetic centre;
  double year;  // the decimal year of options.date
};

// Whether the sheet has a magnetic north. Refuses, *out untouched, without a
// datum (kNone in *why), for a date that is missing or unreadable
// (kDateUnreadable), outside the model's years (kModelPeriod), and a centre
// off the grid (kOutsideZone). why may be null.
bool CompassOfSheet(const Ground& ground, const PrintOptions& options, SheetCompass* out,
                    geo::GeoReason* why = nullptr);

// Where the notes under the frame end, so that the compass's block keeps
// clear of them: their right end and their lowest baseline, points.
struct NotesExtent {
  double right, bottom;
};

// Content-stream text appended to *content: the magnetic lines, clipped to
// the frame (drawn over the map, before the frame's notes); the diagram and
// its figures under the frame's east end, or, on a sheet without a datum,
// the line that says why there is none.
void DrawMagneticLines(const SheetLayout& layout, const Ground& ground,
                       const PrintOptions& options, std::string* content);
void DrawCompass(const SheetLayout& layout, const Ground& ground, const PrintOptions& options,
                 const NotesExtent& notes, std::string* content);

// The six-figure reference worked on the sheet: the point, in whole
// hundreds of metres, nearest below the frame's centre.
struct GridReference {
  int64_t east100, north100;  // hundreds of metres
  std::string point;          // "(304.5, 2786.1)", kilometres as the margin labels give them
  std::string figures;        // "045 861"
};
GridReference GridReferenceOf(const Ground& ground);

// The grid-reference box in the band above the frame, at its east end,
// beside the title. Nothing when the title leaves no room for it.
void DrawGridReferenceBox(const SheetLayout& layout, const Ground& ground,
                          const PrintOptions& options, std::string* content);

}  // namespace print
