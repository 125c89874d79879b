// Lines and boxes in a pixel buffer, clipped to it: what the picture and its
// overlays draw with. Coordinates are screen pixels; a line from (x0, y0) to
// (x1, y1) lights the pixels it passes through, both ends included.
#pragma once

#include <cstdint>

#include "view/PixelBuffer.h"

namespace view {

void DrawLine(PixelBuffer* b, double x0, double y0, double x1, double y1, uint32_t colour,
              int32_t thickness = 1);
// Pixels [x0, x1) × [y0, y1), clipped.
void FillBox(PixelBuffer* b, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t colour);
// The outline of the box with corners (x0, y0) and (x1, y1), screen pixels.
void DrawBox(PixelBuffer* b, double x0, double y0, double x1, double y1, uint32_t colour,
             int32_t thickness = 1);

}  // namespace view
