// What both front ends decide the same way before they print: whether an
// output path asks for a printed sheet rather than a bitmap, whether a scale
// is one a sheet takes, whether the options can be printed at all, and the
// date the sheet carries.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Reason.h"
#include "print/PrintOptions.h"
#include "print/Sheet.h"

namespace print {

// True when the path's extension is .pdf, in any case: the map goes out as
// a sheet; output/OutputKinds.h picks the kind of every map.
bool IsPdfPath(std::string_view path);

// True for a scale a sheet may be printed at: N of 1:N within [kMinScale,
// kMaxScale].
inline bool IsPrintScale(int32_t scale) { return scale >= kMinScale && scale <= kMaxScale; }

// The grids by name, in any case, as tessary-cli's --grid and the
// settings' "Grid" take them: "none", "km", and for the kilometre grid with
// the other datum's "km,other" or "both". False, *grid untouched, for any
// other name.
bool GridByName(std::string_view name, GridLines* grid);
// The name the settings store: "none", "km" or "both".
const char* GridName(GridLines grid);

// The rules of the options alone, before any map: the other datum's grid
// needs the library's datum (kDatumNeeded), magnetic-north lines too
// (kMagneticNeedsDatum); a TWD67 library lies in zone 121 (kDatumZone), and
// so does the other datum's grid (kNoOtherGrid). Returns 0 with *reason
// (may be null) for the first rule broken, in that order; CheckOverlay
// (print/Overlay.h) applies them before its rules of the ground.
int CheckPrintOptions(const PrintOptions& options, Reason* reason = nullptr);

// Today's date (UTC) as a sheet prints it, "2026-12-16". The front ends read
// the clock and hand the text down, so the writer itself stays repeatable.
std::string Today();

}  // namespace print
