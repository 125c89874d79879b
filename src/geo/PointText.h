// Points as people write them: a grid pair, or latitude and longitude in
// decimal degrees, degrees and minutes, or degrees, minutes and seconds,
// with or without hemisphere letters.
//
//   304000 2786000            304000,2786000          25.1826, 121.5412
//   25.1826N 121.5412E        N25.1826 E121.5412      -33.86 151.21
//   25°10.956'N 121°32.472'E  25°10'57.36"N 121°32'28.32"E
//   25d10'57.36" 121d32'28.32"                        E121.5412 N25.1826
//   N25 10.950 E121 32.467    北緯25度10分57秒 東經121度32分28秒
//
// The marks may be typed as a Chinese keyboard types them: full-width
// digits, letters, comma, apostrophe and quote (０-９, Ｎ, ，, ＇, ＂), the
// prime and double prime (′ ″), typographic quotes (’ ”), 度 分 秒, the
// masculine ordinal º for the degree sign, and the ideographic space.
// The hemisphere may be written as a word, 北緯 南緯 東經 西經 (or 纬, 经).
// The two coordinates are separated by blanks or a comma; blanks may also
// stand between a coordinate's parts, and with a hemisphere letter the
// minutes and seconds need no marks, as GPS units show them. Latitude comes
// first unless the letters say otherwise; degrees with marks but no letters
// written longitude first are refused as such. A fraction is allowed on the
// last part only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "geo/GeoStatus.h"

namespace geo {

struct WrittenPoint {
  // A plain pair is two bare decimal numbers: a grid pair in metres, or
  // latitude and longitude in decimal degrees; the caller knows which.
  // Anything with a hemisphere letter or a degree, minute or second mark
  // is latitude and longitude, checked for range here.
  bool plainPair = false;
  double first = 0.0;   // the plain pair's first number, or the latitude
  double second = 0.0;  // the plain pair's second number, or the longitude
  uint32_t firstColumn = 0;  // where each begins in the text, in characters from 1
  uint32_t secondColumn = 0;
};

// Reads text (UTF-8). On failure the status names the rule and the column
// (in characters, from 1) of what could not be read; *out is written only
// on success.
GeoStatus ParsePoint(std::string_view text, WrittenPoint* out);

// Whether a plain pair can be latitude and longitude: |first| ≤ 90 and
// |second| ≤ 180.
bool CouldBeLatLon(const WrittenPoint& point);

// Where Taiwan's grids (TWD97 and TWD67, zones 121 and 119) have their Y,
// and never their X: a northing north of 9° N. Within 3° of the central
// meridian an X lies between about -90 km and 590 km.
inline constexpr double kNorthingFrom = 1000000.0;

// For a plain pair that cannot be latitude and longitude as written, which
// the caller would take for a grid pair X Y: kPointLongitudeFirst when it
// is latitude and longitude the other way round (|first| ≤ 180, |second| ≤
// 90), kPointGridYFirst when it is Y X (first ≥ kNorthingFrom > |second|),
// at the first number's column. Ok for any other point.
GeoStatus PlainPairOrder(const WrittenPoint& point);

// Degrees as degrees, minutes and seconds with the hemisphere letter, the
// seconds to secondDecimals places (0 to 6), rounded once so that 59.96"
// carries into the minute: 25°10'57.4"N with 1, 25°10'57.360"N with 3
// (UTF-8).
std::string FormatDms(double degrees, bool latitude, int secondDecimals);

}  // namespace geo
