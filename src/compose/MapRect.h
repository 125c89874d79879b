// The rectangle a map is cut from, and its size in pixels. The dialog and
// tessary-cli take X and Y in metres and the width and height in
// kilometres; from there on the rectangle is a MapRect in metres.
#pragma once

#include <cstdint>

#include "platform/Reason.h"

// West edge x, north edge y, width w eastward and height h southward, in
// metres: the map covers x to x + w and y - h to y.
struct MapRect {
  int32_t x = 0, y = 0, w = 0, h = 0;

  // The east and south edges, exact in 64 bits for any 32-bit rectangle.
  int64_t East() const { return int64_t{x} + w; }
  int64_t South() const { return int64_t{y} - h; }
  bool HasArea() const { return w > 0 && h > 0; }
  // The canvas of the map, as MapCanvasSize gives it.
  int CanvasSize(int32_t* pnWidth, int32_t* pnHeight) const;

  bool operator==(const MapRect&) const = default;
};

// The largest width or height in kilometres whose metres fit 32 bits.
inline constexpr int32_t kMaxKilometres = INT32_MAX / 1000;

// km × 1000 into *metres. Returns 0, *metres untouched and *reason (may be
// null) kKilometresTooLarge, when the product does not fit 32 bits (beyond
// ±2147483 km): a wrapped product would name some other rectangle.
int KilometresToMetres(int32_t km, int32_t* metres, Reason* reason = nullptr);

// The rectangle of the dialog's fields: x and y in metres, wKm and hKm in
// kilometres. Returns 0, *rect untouched and *reason (may be null) as
// KilometresToMetres gives it, when either size does not fit.
int MapRectFromKilometres(int32_t x, int32_t y, int32_t wKm, int32_t hKm, MapRect* rect,
                          Reason* reason = nullptr);

// The canvas of a w × h metre map: (w × 1024) / 3251 by (h × 1024) / 3251
// pixels, truncated. Returns 0 for a size no map can have: negative, a
// product beyond 32 bits, or a bitmap file longer than its 32-bit length
// field can say. The outputs are written only on success.
int MapCanvasSize(int32_t w, int32_t h, int32_t* pnWidth, int32_t* pnHeight);

// The largest height in metres that a map w metres wide may have within the
// size limits of MapCanvasSize, to tell a user what would fit. Returns 0,
// *metres untouched, when no map of that width fits at all.
int LargestMapHeight(int32_t w, int32_t* metres);
// The largest width in metres that a map h metres high may have, likewise.
int LargestMapWidth(int32_t h, int32_t* metres);

// What a map of w × h metres beyond the size limits could be instead, to
// tell its user: the largest height its width allows, else the largest
// width its height allows, else the largest side any map may have.
struct SizeThatFits {
  enum class Keeps : uint8_t { kWidth, kHeight, kNeither };
  Keeps keeps = Keeps::kNeither;
  int32_t metres = 0;  // the other side at most; with kNeither, either side
};
SizeThatFits SuggestedSize(int32_t w, int32_t h);
