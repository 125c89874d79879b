#include "compose/Compose.h"

#include <algorithm>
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
    if (!any) b = {left, bottom, right, top};
    b = {std::min(b.west, left), std::min(b.south, bottom), std::max(b.east, right),
         std::max(b.north, top)};
    any = true;
  }
  if (!any) return 0;
  *out = b;
  return 1;
}
