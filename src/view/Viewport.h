// The map window's view as a value: where it looks, how close, and how many
// pixels it has. Rendering (view/Picture.h) is a function of it; a window
// only turns mouse, wheel and keys into new values.
//
// Ground is in metres on the tiles' grid, x east and y north. Screen is in
// pixels from the output's top-left corner, x right and y down; pixel (i, j)
// covers screen [i, i + 1) × [j, j + 1).
#pragma once

#include <cstdint>

#include "tiles/TileLayout.h"

namespace view {

// One map pixel on the ground: a tile's 3251 m over its 1024 pixels.
inline constexpr double kNativeMetresPerPixel = kMetresPerPixel;
// The closest view: one map pixel as a block of 16 × 16 screen pixels.
inline constexpr double kMinMetresPerPixel = kNativeMetresPerPixel / 16.0;
// The farthest: far beyond any library (Taiwan's grid in one pixel).
inline constexpr double kMaxMetresPerPixel = 1.0e6;
// The largest output a view may have either way (an 8K screen is 7680).
inline constexpr int32_t kMaxViewPixels = 16384;

struct GroundPoint {
  double x = 0, y = 0;  // metres east, north
};
struct ScreenPoint {
  double x = 0, y = 0;  // pixels right, down
};
// A box of ground, metres; empty when west >= east or south >= north.
struct GroundBox {
  double west = 0, south = 0, east = 0, north = 0;
  bool Empty() const { return !(west < east && south < north); }
};

struct Viewport {
  double centreX = 0, centreY = 0;                 // ground at the output's centre
  double metresPerPixel = kNativeMetresPerPixel;   // ground per screen pixel
  int32_t width = 0, height = 0;                   // output, pixels

  // The view whose north-west corner is (west, north).
  static Viewport FromCorner(double west, double north, double metresPerPixel, int32_t width,
                             int32_t height);
  double West() const { return centreX - 0.5 * width * metresPerPixel; }
  double North() const { return centreY + 0.5 * height * metresPerPixel; }
  GroundBox Ground() const;
  GroundPoint ToGround(ScreenPoint p) const;
  ScreenPoint ToScreen(GroundPoint g) const;
  // Whether it can be rendered: a size of 1 to kMaxViewPixels either way,
  // a finite centre and a scale within [kMinMetresPerPixel, kMaxMetresPerPixel].
  bool Valid() const;
};

// The view of width × height pixels that shows the whole box, centred, with
// a margin of 2 % on each side; the scale is kept within the limits. An
// empty box gives the native scale about its centre.
Viewport FitBox(const GroundBox& box, int32_t width, int32_t height);
// The view zoomed by `factor` (above 1 closer, below 1 farther) so that the
// ground under `about` stays under it; the scale is kept within the limits.
Viewport ZoomAbout(const Viewport& v, ScreenPoint about, double factor);
// The view moved so that what lay at screen (x, y) lies at (x + dx, y + dy):
// a drag of (dx, dy) pixels.
Viewport DragBy(const Viewport& v, double dx, double dy);
// The same centre and scale at a new size (the window resized), the size
// kept within 1 to kMaxViewPixels.
Viewport Resized(const Viewport& v, int32_t width, int32_t height);

}  // namespace view
