// Which part of a tile's 1024 × 1024 picture lies inside the map rectangle,
// and where it lands on the canvas: the arithmetic every transfer shares.
#pragma once

#include <cstdint>

struct TransferWindow {
  int64_t sx0, sx1;  // picture columns [sx0, sx1)
  int64_t sy0, sy1;  // picture rows [sy0, sy1), row 0 north
  int64_t dx0, dy0;  // canvas column and row of (sx0, sy0); may lie off the canvas
  int32_t canvasW, canvasH;
};

// Computes the window in single precision (product before quotient, each
// rounded to float) with the pixel rounding rule, for a whole canvas of
// canvasW × canvasH pixels: where a tile lands depends on the whole map's
// size, never on the band being composed. Returns false when there is nothing
// to copy: an empty or non-finite tile extent (a file replaced since the
// scan, a corrupt catalogue), an empty rectangle, a negative canvas size, or
// a window that is empty. The window never reaches outside the picture.
bool ComputeTransferWindow(float tileLeft, float tileTop, float east, float south, int32_t canvasW,
                           int32_t canvasH, int32_t x, int32_t y, int32_t w, int32_t h,
                           TransferWindow* out);
