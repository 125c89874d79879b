/*
 * Accumulates weighted colours per screen pixel and turns them into a picture. Reset sizes the
 * sums and must come before Add, which may be called for several images; Resolve then divides by
 * the gathered weight. An overlap's area is its width times its height, so Add weighs columns and
 * rows separately, resamples a source row across into line_, and spreads that row down. The axis
 * tables and line_ are scratch space, overwritten by the next Add.
 */
#include "view/Splat.h"

#include <algorithm>
#include <cmath>

namespace view {

void Splatter::Axis::Weigh(double origin, double step, int32_t from, int32_t n, int32_t limit) {
  first.resize(n);
  count.resize(n);
  at.resize(n);
  weight.clear();
  for (int32_t i = 0; i < n; ++i) {
    // Source pixel i spans a to b in screen pixels, and screen pixel p spans p to p + 1. With
    // origin 0 and step 0.4, pixel 2 spans 0.8 to 1.2 and gives 0.2 to each of screen pixels 0 and
    // 1.
    const double a = origin + (from + i) * step, b = a + step;
    const int32_t p0 = std::max<int32_t>(0, static_cast<int32_t>(std::floor(a)));
    const int32_t p1 = std::min<int32_t>(limit, static_cast<int32_t>(std::ceil(b)));
    first[i] = p0;
    at[i] = static_cast<int32_t>(weight.size());
    // A source pixel wholly off the screen gets a count of 0 and no weights.
    count[i] = std::max(0, p1 - p0);
    for (int32_t p = p0; p < p1; ++p) {
      weight.push_back(static_cast<float>(std::min<double>(b, p + 1) - std::max<double>(a, p)));
    }
  }
}

void Splatter::Reset(const Viewport& v) {
  view_ = v;
  width_ = v.width;
  height_ = v.height;
  sums_.assign(size_t(4) * width_ * height_, 0.0f);
}

void Splatter::Add(const uint8_t* rgb, int32_t side, const GroundBox& box) {
  const double px = (box.east - box.west) / side, py = (box.north - box.south) / side;
  // Written as negated comparisons so that NaN is rejected as well, before the divisions below.
  if (!(px > 0) || !(py > 0) || !std::isfinite(px) || !std::isfinite(py)) return;
  const GroundBox g = view_.Ground();
  // Only source pixels meeting the view are visited. With 10-metre pixels and a view starting 25
  // metres inside the image, the first is 2. Clamping comes before the cast, as an out-of-range
  // double has no defined integer value.
  const int32_t u0 = static_cast<int32_t>(std::clamp(std::floor((g.west - box.west) / px), 0.0, double(side)));
  const int32_t u1 = static_cast<int32_t>(std::clamp(std::ceil((g.east - box.west) / px), 0.0, double(side)));
  const int32_t r0 = static_cast<int32_t>(std::clamp(std::floor((box.north - g.north) / py), 0.0, double(side)));
  const int32_t r1 = static_cast<int32_t>(std::clamp(std::ceil((box.north - g.south) / py), 0.0, double(side)));
  if (u0 >= u1 || r0 >= r1) return;
  const double scale = 1.0 / view_.metresPerPixel;
  cols_.Weigh((box.west - g.west) * scale, px * scale, u0, u1 - u0, width_);
  rows_.Weigh((g.north - box.north) * scale, py * scale, r0, r1 - r0, height_);
  // The screen columns this image reaches.
  const int32_t c0 = cols_.first[0];
  // Spans move right with the index, so the last column's end closes the range.
  const int32_t c1 = cols_.first[u1 - u0 - 1] + cols_.count[u1 - u0 - 1];
  if (c0 >= c1) return;
  line_.resize(size_t(4) * (c1 - c0));
  for (int32_t r = r0; r < r1; ++r) {
    const int32_t ri = r - r0;
    if (rows_.count[ri] == 0) continue;
    // Across first: the source row resampled onto the screen's columns.
    std::fill(line_.begin(), line_.end(), 0.0f);
    const uint8_t* s = rgb + 3u * (size_t(r) * side + u0);
    for (int32_t ui = 0; ui < u1 - u0; ++ui, s += 3) {
      const float* w = cols_.weight.data() + cols_.at[ui];
      float* l = line_.data() + 4 * (cols_.first[ui] - c0);
      for (int32_t k = 0; k < cols_.count[ui]; ++k, l += 4) {
        l[0] += w[k] * s[0];
        l[1] += w[k] * s[1];
        l[2] += w[k] * s[2];
        // The fourth float gathers the bare weight that Resolve divides by.
        l[3] += w[k];
      }
    }
    // Then down: the row into each screen row it overlaps.
    for (int32_t k = 0; k < rows_.count[ri]; ++k) {
      // A width share of 0.5 and a height share of 0.25 add 0.125 of a pixel.
      const float wy = rows_.weight[rows_.at[ri] + k];
      float* d = sums_.data() + 4 * (size_t(rows_.first[ri] + k) * width_ + c0);
      const float* l = line_.data();
      for (size_t i = 0; i < line_.size(); ++i) d[i] += wy * l[i];
    }
  }
}

void Splatter::Resolve(uint32_t ground, uint32_t* p) const {
  const float back[3] = {float(RedOf(ground)), float(GreenOf(ground)), float(BlueOf(ground))};
  const float* a = sums_.data();
  for (size_t i = 0; i < size_t(width_) * height_; ++i, a += 4) {
    const float w = a[3];
    // An untouched pixel takes the ground colour exactly, and the division by w is avoided.
    if (!(w > 0.0f)) {
      p[i] = ground;
      continue;
    }
    // Where images overlap, w may pass 1: the colour is still divided by all of it, but the cover
    // stops at 1. With w 0.25 and a red sum of 50, the mean is 200; over a ground red of 100 that
    // gives 125.
    const float cover = std::min(w, 1.0f), inverse = 1.0f / w;
    uint32_t c[3];
    for (int k = 0; k < 3; ++k) {
      const float v = a[k] * inverse * cover + back[k] * (1.0f - cover);
      c[k] = static_cast<uint32_t>(std::clamp(v + 0.5f, 0.0f, 255.0f));
    }
    p[i] = Rgb(c[0], c[1], c[2]);
  }
}

}  // namespace view
