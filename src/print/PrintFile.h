// What both front ends decide the same way before they print: whether an
// output path asks for a printed sheet rather than a bitmap, whether a scale
// is one a sheet takes, and the date the sheet carries.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "print/Sheet.h"

namespace print {

// True when the path's extension is .pdf, in any case: the map goes out as
// a sheet; output/OutputKinds.h picks the kind of every map.
bool IsPdfPath(std::string_view path);

// True for a scale a sheet may be printed at: N of 1:N within [kMinScale,
// kMaxScale].
inline bool IsPrintScale(int32_t scale) { return scale >= kMinScale && scale <= kMaxScale; }

// Today's date (UTC) as a sheet prints it, "2026-12-16". The front ends read
// the clock and hand the text down, so the writer itself stays repeatable.
std::string Today();

}  // namespace print
