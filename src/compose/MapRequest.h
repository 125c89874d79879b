// A map request as the dialog and tessary-cli take it from the user: the
// width and height in kilometres, which map generation wants in metres.
#pragma once

#include <cstdint>

#include "platform/Reason.h"

// The largest width or height in kilometres whose metres fit 32 bits.
inline constexpr int32_t kMaxKilometres = INT32_MAX / 1000;

// km × 1000 into *metres. Returns 0, *metres untouched and *reason (may be
// null) kKilometresTooLarge, when the product does not fit 32 bits (beyond
// ±2147483 km): a wrapped product would name some other rectangle.
int KilometresToMetres(int32_t km, int32_t* metres, Reason* reason = nullptr);

// The largest height in metres that a map w metres wide may have within the
// size limits of MapCanvasSize, to tell a user what would fit. Returns 0,
// *metres untouched, when no map of that width fits at all.
int LargestMapHeight(int32_t w, int32_t* metres);
// The largest width in metres that a map h metres high may have, likewise.
int LargestMapWidth(int32_t h, int32_t* metres);
