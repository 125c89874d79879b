/*
 * Converts between ground metres and screen pixels, y flipped, and derives new views from old
 * ones. A view stores its centre, so both conversions recompute the north-west corner from centre,
 * size and scale. FitBox and ZoomAbout clamp the scale, but FromCorner and DragBy check nothing,
 * which leaves Valid to tell whether a result can be rendered.
 */
#include "view/Viewport.h"

#include <algorithm>
#include <cmath>

namespace view {
namespace {

double ClampScale(double mpp) {
  if (!(mpp > kMinMetresPerPixel)) return kMinMetresPerPixel;  // NaN too
  return std::min(mpp, kMaxMetresPerPixel);
}

int32_t ClampSize(int32_t n) { return std::clamp<int32_t>(n, 1, kMaxViewPixels); }

}  // namespace

Viewport Viewport::FromCorner(double west, double north, double metresPerPixel, int32_t width,
                              int32_t height) {
  Viewport v;
  v.metresPerPixel = metresPerPixel;
  v.width = width;
  v.height = height;
  v.centreX = west + 0.5 * width * metresPerPixel;
  v.centreY = north - 0.5 * height * metresPerPixel;
  return v;
}

GroundBox Viewport::Ground() const {
  const double w = West(), n = North();
  return {w, n - height * metresPerPixel, w + width * metresPerPixel, n};
}

GroundPoint Viewport::ToGround(ScreenPoint p) const {
  return {West() + p.x * metresPerPixel, North() - p.y * metresPerPixel};
}

ScreenPoint Viewport::ToScreen(GroundPoint g) const {
  return {(g.x - West()) / metresPerPixel, (North() - g.y) / metresPerPixel};
}

bool Viewport::Valid() const {
  // A NaN scale fails these comparisons too. The centre must also lie within 1e9 m of the origin
  // on each axis.
  return width >= 1 && height >= 1 && width <= kMaxViewPixels && height <= kMaxViewPixels &&
         std::isfinite(centreX) && std::isfinite(centreY) && std::abs(centreX) < 1e9 &&
         std::abs(centreY) < 1e9 && metresPerPixel >= kMinMetresPerPixel &&
         metresPerPixel <= kMaxMetresPerPixel;
}

Viewport FitBox(const GroundBox& box, int32_t width, int32_t height) {
  Viewport v;
  v.width = ClampSize(width);
  v.height = ClampSize(height);
  if (box.Empty()) {
    // A box with no width still has a usable middle; a NaN or infinite sum falls back to 0.
    v.centreX = std::isfinite(box.west + box.east) ? 0.5 * (box.west + box.east) : 0.0;
    v.centreY = std::isfinite(box.south + box.north) ? 0.5 * (box.south + box.north) : 0.0;
    v.metresPerPixel = kNativeMetresPerPixel;
    return v;
  }
  v.centreX = 0.5 * (box.west + box.east);
  v.centreY = 0.5 * (box.south + box.north);
  // 9600 m across 1000 pixels gives 10 m per pixel, filling 960. The larger of the two scales lets
  // both directions fit, unless the clamp lowers it.
  const double across = (box.east - box.west) / (0.96 * v.width);
  const double down = (box.north - box.south) / (0.96 * v.height);
  v.metresPerPixel = ClampScale(std::max(across, down));
  return v;
}

Viewport ZoomAbout(const Viewport& v, ScreenPoint about, double factor) {
  if (!(factor > 0) || !std::isfinite(factor)) return v;
  const GroundPoint g = v.ToGround(about);
  Viewport z = v;
  // The corner is worked out from the clamped scale, so the anchor holds even at a zoom limit.
  z.metresPerPixel = ClampScale(v.metresPerPixel / factor);
  // Keep g under `about`: the corner follows from it.
  const double west = g.x - about.x * z.metresPerPixel;
  const double north = g.y + about.y * z.metresPerPixel;
  z.centreX = west + 0.5 * z.width * z.metresPerPixel;
  z.centreY = north - 0.5 * z.height * z.metresPerPixel;
  return z;
}

Viewport DragBy(const Viewport& v, double dx, double dy) {
  Viewport d = v;
  // Dragging 10 pixels right at 4 m per pixel moves the centre 40 m west.
  d.centreX -= dx * v.metresPerPixel;
  d.centreY += dy * v.metresPerPixel;
  return d;
}

Viewport Resized(const Viewport& v, int32_t width, int32_t height) {
  Viewport r = v;
  r.width = ClampSize(width);
  r.height = ClampSize(height);
  return r;
}

}  // namespace view
