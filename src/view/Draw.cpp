/*
 * FillBox is the one function here that writes pixels: DrawLine lays a run of thickness-sized
 * squares through it, and DrawBox is four lines. Because FillBox cuts each square to the buffer,
 * DrawLine may step past the edges. Clip shortens the line beforehand, so that an end far off
 * screen does not cost a step for each pixel on the way.
 */
#include "view/Draw.h"

#include <algorithm>
#include <cmath>

namespace view {
namespace {


// Cuts the segment to the box [lo, hi] either way (Liang–Barsky); false
// when nothing of it is inside.
bool Clip(double& x0, double& y0, double& x1, double& y1, double lo, double hiX, double hiY) {
  double t0 = 0, t1 = 1;
  const double dx = x1 - x0, dy = y1 - y0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - lo, hiX - x0, y0 - lo, hiY - y0};
  for (int i = 0; i < 4; ++i) {
    // Parallel to this side, the segment is either wholly outside it or not limited by it, and p
    // is no divisor.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  // The new start waits in ax and ay, since x1 and y1 are still worked out from the old one.
  const double ax = x0 + t0 * dx, ay = y0 + t0 * dy;
  x1 = x0 + t1 * dx;
  y1 = y0 + t1 * dy;
  x0 = ax;
  y0 = ay;
  return true;
}

}  // namespace

void FillBox(PixelBuffer* b, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t colour) {
  x0 = std::max<int64_t>(x0, 0);
  y0 = std::max<int64_t>(y0, 0);
  x1 = std::min<int64_t>(x1, b->width);
  y1 = std::min<int64_t>(y1, b->height);
  for (int64_t y = y0; y < y1; ++y) {
    uint32_t* row = b->pixels.data() + y * b->width;
    // A box wholly off one side leaves x1 below x0 (120 to 130 in a width of 100 gives 120 and
    // 100); the max turns that into an empty range.
    std::fill(row + x0, row + std::max(x0, x1), colour);
  }
}

void DrawLine(PixelBuffer* b, double x0, double y0, double x1, double y1, uint32_t colour,
              int32_t thickness) {
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return;
  // The margin keeps a thick line whose centre runs just outside the buffer but whose edge still
  // shows.
  const double margin = thickness + 1;
  if (!Clip(x0, y0, x1, y1, -margin, b->width + margin, b->height + margin)) return;
  // One step per pixel of the longer axis leaves no gaps: (0, 0) to (10, 4) takes 10 steps, so 11
  // squares.
  const int64_t steps = static_cast<int64_t>(std::ceil(std::max(std::abs(x1 - x0), std::abs(y1 - y0))));
  const int64_t half = thickness / 2;
  for (int64_t s = 0; s <= steps; ++s) {
    const double t = steps ? double(s) / double(steps) : 0.0;
    const int64_t x = static_cast<int64_t>(std::floor(x0 + t * (x1 - x0)));
    const int64_t y = static_cast<int64_t>(std::floor(y0 + t * (y1 - y0)));
    FillBox(b, x - half, y - half, x - half + thickness, y - half + thickness, colour);
  }
}

void DrawBox(PixelBuffer* b, double x0, double y0, double x1, double y1, uint32_t colour,
             int32_t thickness) {
  DrawLine(b, x0, y0, x1, y0, colour, thickness);
  DrawLine(b, x1, y0, x1, y1, colour, thickness);
  DrawLine(b, x1, y1, x0, y1, colour, thickness);
  DrawLine(b, x0, y1, x0, y0, colour, thickness);
}

}  // namespace view
