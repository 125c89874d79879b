// The ground of a sheet that no tile covered (a missing tile, the library's
// edge, a tile passed over), marked on the sheet so that it is not read as
// ground: a light hatch over it and a short label, drawn over the picture,
// whose pixels stay as they are (docs/formats/pdf.md#ground-without-tiles).
#pragma once

#include <span>
#include <string>
#include <vector>

#include "compose/Coverage.h"
#include "print/Sheet.h"

namespace print {

// The pixels of area that none of covered reaches, as rectangles that do
// not overlap, north first and west to east within a row of them. Empty
// when covered reaches all of it. Canvas pixels, as compose/Coverage.h.
std::vector<::PixelRect> Uncovered(const ::PixelRect& area, std::span<const ::PixelRect> covered);

// The page drawing that marks uncovered (canvas pixels) on the sheet whose
// image is sheet (the map's pixels) framed as layout says: the hatch,
// clipped to those rectangles, and in each large enough for it the label
// "no tile", with "無圖資" beside it when the sheet sets Chinese text
// anyway (its title). Empty when uncovered is.
std::string NoTileMarks(const SheetLayout& layout, const PixelRect& sheet,
                        std::span<const ::PixelRect> uncovered, bool chinese);

// The same hatch over a rectangle of the index page (points): a sheet
// left out for having no tile at all.
std::string HatchedBox(double x, double y, double width, double height);

}  // namespace print
