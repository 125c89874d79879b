// How much of a map its tiles cover: the area of a union of rectangles on the
// canvas, for telling the user what share of the map stayed colour 0.
#pragma once

#include <cstdint>
#include <span>

// Canvas columns [x0, x1) and rows [y0, y1); empty when x0 >= x1 or y0 >= y1.
struct PixelRect {
  int64_t x0, y0, x1, y1;
};

// The number of pixels that at least one of the rectangles covers. Runs in
// O(n log n) for n rectangles, so a map of thousands of tiles costs nothing
// beside its composition. Returns 0, *pixels untouched, when memory is short.
int CoveredPixels(std::span<const PixelRect> rects, uint64_t* pixels);
