/*
 * Decides which catalogue records a map rectangle meets, measures the ground the records span, and
 * turns pixel counts into printable shares. Marking and measuring pass record edges through the
 * same truncation, so both judge a tile by whole metres. For the shares, a report's counts go
 * through ShareOf, and Percent turns the result into digits.
 */
#include "compose/Compose.h"

#include <algorithm>
#include <limits>
#include <span>

#include "tiles/STBFile.h"

namespace {

// A record edge truncated toward zero, as the marking compares them. An edge
// that is not finite or lies outside 32 bits has no such value.
bool TruncatedEdge(float edge, int64_t* out) {
  // -2^31 and 2^31 are exact floats; NaN fails both comparisons.
  if (!(edge >= -2147483648.0f && edge < 2147483648.0f)) return false;
  *out = static_cast<int32_t>(edge);
  return true;
}

// Strict comparisons leave out tiles that only touch: edges 0.9 and 3251.7 become 0 and 3251, so a
// rectangle whose west is 3251 does not meet them.
bool RecordMeets(const STBRecord& record, int64_t west, int64_t east, int64_t south,
                 int64_t north) {
  int64_t left = 0, right = 0, bottom = 0, top = 0;
  if (!TruncatedEdge(record.fLeft, &left) || !TruncatedEdge(record.fRight, &right) ||
      !TruncatedEdge(record.fBottom, &bottom) || !TruncatedEdge(record.fTop, &top)) {
    return false;
  }
  return std::max(west, left) < std::min(east, right) &&
         std::max(south, bottom) < std::min(north, top);
}

}  // namespace

bool RecordMeetsRect(const STBRecord& record, const MapRect& rect) {
  return RecordMeets(record, rect.x, rect.East(), rect.South(), rect.y);
}

int MarkTiles(CTileCatalogue& catalogue, const MapRect& rect) {
  const int64_t west = rect.x, east = rect.East(), south = rect.South(), north = rect.y;
  // Marks left by an earlier rectangle would otherwise stay selected.
  catalogue.ClearMarks();
  const std::span<const STBRecord> records = catalogue.Records();
  for (int32_t i = 0; i < catalogue.Count(); ++i) {
    if (RecordMeets(records[i], west, east, south, north)) catalogue.Mark(i);
  }
  return 1;
}

int LibraryBoundsOf(const CTileCatalogue& catalogue, LibraryBounds* out) {
  bool any = false;
  LibraryBounds b;
  for (const STBRecord& record : catalogue.Records()) {
    int64_t left = 0, right = 0, bottom = 0, top = 0;
    if (!TruncatedEdge(record.fLeft, &left) || !TruncatedEdge(record.fRight, &right) ||
        !TruncatedEdge(record.fBottom, &bottom) || !TruncatedEdge(record.fTop, &top) ||
        left >= right || bottom >= top) {
      continue;
    }
    // The first usable record seeds the box; growing it from the zero defaults would always pull
    // in the origin.
    if (!any) b = {left, bottom, right, top};
    b = {std::min(b.west, left), std::min(b.south, bottom), std::max(b.east, right),
         std::max(b.north, top)};
    any = true;
  }
  if (!any) return 0;
  *out = b;
  return 1;
}

std::string PixelShare::Percent() const {
  if (underTenth) return "0.1";
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

std::optional<PixelShare> ShareOf(uint64_t part, uint64_t whole) {
  if (part == 0 || whole == 0) return std::nullopt;
  // Halved together until 2000 × whole fits 64 bits; a canvas's pixels
  // never need it (under 2^34), any uint64_t is still safe.
  while (whole > std::numeric_limits<uint64_t>::max() / 2000) {
    part >>= 1;
    whole >>= 1;
  }
  PixelShare share;
  // Tested before rounding, which would turn 1 of 1500 into a full tenth.
  if (part * 1000 < whole) {
    share.underTenth = true;
  } else {
    // Adding whole before dividing by twice whole rounds halves up: 1 of 16 gives 2016 / 32 = 63,
    // shown as "6.3".
    share.tenths = static_cast<int32_t>((part * 2000 + whole) / (2 * whole));
  }
  return share;
}

std::optional<PixelShare> MapReport::UncoveredShare() const {
  if (!Written()) return std::nullopt;
  // Widened before multiplying, since the product can exceed 32 bits.
  return ShareOf(uncoveredPixels, uint64_t(width) * uint64_t(height));
}

std::optional<PixelShare> MapReport::MixedShare() const {
  if (!Written()) return std::nullopt;
  return ShareOf(mixedPixels, uint64_t(width) * uint64_t(height));
}
