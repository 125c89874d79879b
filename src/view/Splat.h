// Area-weighted resampling onto the screen: each source pixel (a tile's
// overview pixel, a square of ground) adds its colour to every screen pixel
// it overlaps, weighted by the overlap's area in screen pixels. The sum over
// a screen pixel divided by its weight is then the mean colour of the ground
// under it, and the weight (up to 1) how much of it was covered.
#pragma once

#include <cstdint>
#include <vector>

#include "view/PixelBuffer.h"
#include "view/Viewport.h"

namespace view {

class Splatter {
 public:
  // Starts a frame of the view's size with nothing covered.
  void Reset(const Viewport& v);
  // Adds an RGB image of side × side pixels, rows north first, lying on the
  // ground box (west, north)-(east, south).
  void Add(const uint8_t* rgb, int32_t side, const GroundBox& box);
  // How much of pixel (x, y) is covered, 0 to 1 or a little more where
  // images overlap.
  float Weight(int32_t x, int32_t y) const { return sums_[4 * (size_t(y) * width_ + x) + 3]; }
  // Writes every pixel, rows top first from `pixels` on: the mean colour,
  // blended with `ground` by the share not covered.
  void Resolve(uint32_t ground, uint32_t* pixels) const;

 private:
  // For each source column (or row), the first screen pixel it overlaps,
  // how many, and where their weights start.
  struct Axis {
    std::vector<int32_t> first, count, at;
    std::vector<float> weight;
    void Weigh(double origin, double step, int32_t from, int32_t n, int32_t limit);
  };

  Viewport view_;
  int32_t width_ = 0, height_ = 0;
  std::vector<float> sums_;  // red, green, blue, weight for each pixel
  std::vector<float> line_;  // one source row resampled across, four floats a pixel
  Axis cols_, rows_;
};

}  // namespace view
