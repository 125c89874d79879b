// A map as print-ready PDF sheets (docs/formats/pdf.md): the map's pixels
// as 4-bit indexed images at true scale, one a sheet, the kilometre grid
// with its labels, a scale bar, the title, the rectangle and the date drawn
// over and around each as vectors. A map larger than one sheet is split
// into overlapping sheets behind an index page.
#pragma once

#include <cstdint>
#include <memory>

#include "compose/MapRect.h"
#include "compose/MapSink.h"
#include "print/PrintOptions.h"

namespace print {

// The sink that prints the map of rect, width × height pixels, to path as a
// PDF, and the number of sheets it prints (the index page aside). Returns 0,
// the outputs untouched, with *reason, for what PlanSheets and CheckOverlay
// refuse. Making it writes nothing; path and options are borrowed and must
// outlive the sink.
int MakePrintSink(const char* path, const MapRect& rect, int32_t width, int32_t height,
                  const PrintOptions& options, std::unique_ptr<MapSink>* sink, int32_t* sheets,
                  Reason* reason);

}  // namespace print
