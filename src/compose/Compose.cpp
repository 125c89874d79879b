#include "compose/Compose.h"

#include <algorithm>
#include <span>

#include "tiles/BitmapInfo.h"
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

int MarkTiles(CTileCatalogue& catalogue, int32_t x, int32_t y, int32_t w, int32_t h) {
  // In 64 bits: X + W and Y - H of any 32-bit request are exact.
  const int64_t west = x;
  const int64_t east = int64_t{x} + w;
  const int64_t south = int64_t{y} - h;
  const int64_t north = y;
  catalogue.ClearMarks();
  const std::span<const STBRecord> records = catalogue.Records();
  for (int32_t i = 0; i < catalogue.Count(); ++i) {
    if (RecordMeets(records[i], west, east, south, north)) catalogue.Mark(i);
  }
  return 1;
}

int MapCanvasSize(int32_t w, int32_t h, int32_t* pnWidth, int32_t* pnHeight) {
  if (w < 0 || h < 0) return 0;
  const int64_t scaledW = int64_t{w} * kMosaicSize;
  const int64_t scaledH = int64_t{h} * kMosaicSize;
  if (scaledW > INT32_MAX || scaledH > INT32_MAX) return 0;
  const int64_t width = scaledW / kTileMetres;
  const int64_t height = scaledH / kTileMetres;
  // At most about 660,000 × 660,000 pixels here, so the product fits 64 bits.
  if (kFileHeaderSize + kInfoSize + RowStride(width) * height > UINT32_MAX) return 0;
  *pnWidth = static_cast<int32_t>(width);
  *pnHeight = static_cast<int32_t>(height);
  return 1;
}
