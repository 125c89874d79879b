// The tile-to-map transfer. The window of the tile's 1024 × 1024 picture that
// lies inside the map rectangle, and where it lands on the canvas, follow the
// pixel rounding rule in single precision. The pixels are then moved a row at
// a time straight from the sub-tile rows in memory, as whole bytes where
// source and destination columns have the same parity and as nibble-shifted
// bytes where they differ; no assembled picture of the tile is ever made. The
// result is the one a nibble-by-nibble walk over the assembled picture gives.
#include "compose/Transfer.h"

#include <algorithm>
#include <cstring>

#include "compose/TransferWindow.h"
#include "tiles/BitmapInfo.h"
#include "tiles/STBFile.h"

namespace {

constexpr int32_t kRowBytes = kMosaicSize / 2;  // one picture row, 512 bytes

// The 64 bytes of one picture row in each sub-tile column lie one sub-tile
// apart (tiles/TileLayout.h).
static_assert(SubTileRowOffset(1, 0) - SubTileRowOffset(0, 0) == kSubTileBytes);

// Gathers bytes [firstByte, endByte) of picture row `row` (0 = north) into
// `out` at the same offsets, whole sub-tile rows at a time.
void GatherRow(const CSTBFile& tile, int32_t row, int32_t firstByte, int32_t endByte,
               uint8_t* out) {
  const int32_t c0 = firstByte / kSubTileRowBytes;
  const int32_t c1 = (endByte + kSubTileRowBytes - 1) / kSubTileRowBytes;
  const uint8_t* in = tile.PictureRow(c0, row);
  out += c0 * kSubTileRowBytes;
  for (int32_t c = 0; c < c1 - c0; ++c) {
    std::memcpy(out + c * kSubTileRowBytes, in + c * kSubTileBytes, kSubTileRowBytes);
  }
}

// What of one tile lands on one band: canvas columns [dxBegin, dxEnd) from
// picture column dxBegin + shift on, canvas rows [dyBegin, dyEnd) from
// picture row dyBegin - rowShift on. Empty when nothing does.
struct BandCopy {
  int64_t shift, dxBegin, dxEnd;
  int64_t rowShift, dyBegin, dyEnd;
  int32_t canvasW;

  bool Empty() const { return dxBegin >= dxEnd || dyBegin >= dyEnd; }
  TilePart Part() const {
    if (Empty()) return {0, 0, 0, 0};
    return {static_cast<int32_t>(dxBegin + shift), static_cast<int32_t>(dxEnd + shift),
            static_cast<int32_t>(dyBegin - rowShift), static_cast<int32_t>(dyEnd - rowShift)};
  }
};

BandCopy PlanCopy(float tileLeft, float tileTop, const CanvasBand& band, int32_t x, int32_t y,
                  int32_t w, int32_t h, float east, float south) {
  TransferWindow win;
  if (!ComputeTransferWindow(tileLeft, tileTop, east, south, band.canvasW, band.canvasH, x, y, w,
                             h, &win)) {
    return {0, 0, 0, 0, 0, 0, band.canvasW};
  }
  const auto [sx0, sx1, sy0, sy1, dx0, dy0, canvasW, canvasH] = win;
  // Source column sx lands on canvas column sx - shift; only columns on the
  // canvas are written, and only rows on the band.
  const int64_t bandEnd = std::min<int64_t>(int64_t{band.top} + band.rows, canvasH);
  return {sx0 - dx0,
          std::max<int64_t>(dx0, 0),
          std::min<int64_t>(dx0 + (sx1 - sx0), canvasW),
          dy0 - sy0,
          std::max<int64_t>({dy0, band.top, 0}),
          std::min<int64_t>(dy0 + (sy1 - sy0), bandEnd),
          canvasW};
}

// Puts `count` whole destination bytes from source bytes that start at the
// same nibble (shifted false) or one nibble later (shifted true): ORed into
// what the destination holds (kOr), or stored over it.
template <bool kOr>
void PutBytes(const uint8_t* s, uint8_t* d, int64_t count, bool shifted) {
  if (!shifted) {
    if (!kOr) {
      std::memcpy(d, s, static_cast<size_t>(count));
      return;
    }
    for (int64_t i = 0; i < count; ++i) d[i] = static_cast<uint8_t>(d[i] | s[i]);
    return;
  }
  // Each destination byte takes the low nibble of one source byte and the
  // high nibble of the next; the last of those is still inside the window.
  // Eight bytes at a time: byte k of `here` is s[i + k], of `next` s[i + k + 1].
  int64_t i = 0;
  for (; i + 8 <= count; i += 8) {
    uint64_t here, next, out = 0;
    std::memcpy(&here, s + i, 8);
    std::memcpy(&next, s + i + 1, 8);
    if (kOr) std::memcpy(&out, d + i, 8);
    // The masks drop the nibbles that the shifts carry into neighbouring
    // bytes, whichever way round the bytes are stored.
    out |= ((here << 4) & 0xF0F0F0F0F0F0F0F0u) | ((next >> 4) & 0x0F0F0F0F0F0F0F0Fu);
    std::memcpy(d + i, &out, 8);
  }
  for (; i < count; ++i) {
    const uint8_t v = static_cast<uint8_t>(static_cast<uint8_t>(s[i] << 4) | (s[i + 1] >> 4));
    d[i] = kOr ? static_cast<uint8_t>(d[i] | v) : v;
  }
}

// Puts source pixels [dxBegin + shift, dxEnd + shift) of one picture row
// into destination pixels [dxBegin, dxEnd) of one canvas row, combining by
// OR. With `fresh`, the row's bytes from *fresh on hold nothing yet (a reused
// band buffer): they are stored rather than ORed, a gap before the window is
// cleared, and *fresh moves past the window. The result is the one of ORing
// into a row that was cleared first, without clearing it.
void PutRow(const uint8_t* src, uint8_t* dst, int64_t dxBegin, int64_t dxEnd, int64_t shift,
            int32_t* fresh) {
  auto nibble = [src](int64_t sx) {
    return static_cast<uint8_t>((sx % 2 == 0) ? src[sx / 2] >> 4 : src[sx / 2] & 15);
  };
  if (dxBegin >= dxEnd) return;
  const int64_t firstByte = dxBegin / 2;
  const int64_t endByte = (dxEnd - 1) / 2 + 1;
  int64_t held = fresh ? *fresh : endByte;  // bytes before this one hold pixels or zero
  if (held < firstByte) {
    std::memset(dst + held, 0, static_cast<size_t>(firstByte - held));
    held = firstByte;
  }
  auto put = [dst, held](int64_t at, uint8_t v) {
    dst[at] = at < held ? static_cast<uint8_t>(dst[at] | v) : v;
  };
  if (dxBegin % 2 != 0) {  // a leading low nibble
    put(dxBegin / 2, nibble(dxBegin + shift));
    ++dxBegin;
  }
  if (dxBegin < dxEnd && dxEnd % 2 != 0) {  // a trailing high nibble
    --dxEnd;
    put(dxEnd / 2, static_cast<uint8_t>(nibble(dxEnd + shift) << 4));
  }
  // Now whole destination bytes: both nibbles of each come from the window.
  const int64_t begin = dxBegin / 2;
  const int64_t end = begin + (dxEnd - dxBegin) / 2;
  const int64_t sx = dxBegin + shift;
  const uint8_t* s = src + sx / 2;
  const bool shifted = sx % 2 != 0;
  const int64_t split = std::clamp(held, begin, end);
  PutBytes<true>(s, dst + begin, split - begin, shifted);
  PutBytes<false>(s + (split - begin), dst + split, end - split, shifted);
  if (fresh) *fresh = static_cast<int32_t>(std::max(held, endByte));
}

}  // namespace

TilePart TileBandPart(float tileLeft, float tileTop, const CanvasBand& band, int32_t x, int32_t y,
                      int32_t w, int32_t h, float east, float south) {
  return PlanCopy(tileLeft, tileTop, band, x, y, w, h, east, south).Part();
}

CanvasBand BandRows(const CanvasBand& band, int32_t top, int32_t rows) {
  // The band's southern row comes first in memory.
  const size_t skipped = static_cast<size_t>(band.top + band.rows - (top + rows));
  return {band.pixels + skipped * static_cast<size_t>(RowStride(band.canvasW)),
          band.fresh ? band.fresh + skipped : nullptr,
          band.canvasW,
          band.canvasH,
          top,
          rows};
}

TilePieces TileBandPieces(float tileLeft, float tileTop, const CanvasBand& band, int32_t x,
                          int32_t y, int32_t w, int32_t h, float east, float south) {
  TilePieces pieces;
  const BandCopy copy = PlanCopy(tileLeft, tileTop, band, x, y, w, h, east, south);
  if (copy.Empty()) return pieces;
  // The picture's rows lie in its eight bands of sub-tiles, so there are
  // eight pieces at most; picture row r lands on canvas row r + rowShift.
  const TilePart part = copy.Part();
  for (int32_t y0 = part.y0; y0 < part.y1;) {
    const int32_t y1 = std::min(part.y1, (y0 / kSubTileSize + 1) * kSubTileSize);
    pieces.rows[pieces.count] = BandRows(band, static_cast<int32_t>(y0 + copy.rowShift), y1 - y0);
    pieces.part[pieces.count] = {part.x0, part.x1, y0, y1};
    ++pieces.count;
    y0 = y1;
  }
  return pieces;
}

int CopyTileToBand(const CSTBFile& tile, const CanvasBand& band, int32_t x, int32_t y, int32_t w,
                   int32_t h, float east, float south) {
  const BandCopy copy = PlanCopy(tile.Left(), tile.Top(), band, x, y, w, h, east, south);
  if (!tile.Holds(copy.Part())) return 0;
  if (copy.Empty()) return 1;
  const auto [shift, dxBegin, dxEnd, rowShift, dyBegin, dyEnd, canvasW] = copy;
  const int32_t firstByte = static_cast<int32_t>((dxBegin + shift) / 2);
  const int32_t endByte = static_cast<int32_t>((dxEnd - 1 + shift) / 2 + 1);
  const int64_t dstStride = RowStride(canvasW);
  alignas(64) uint8_t row[kRowBytes];
  for (int64_t dy = dyBegin; dy < dyEnd; ++dy) {
    GatherRow(tile, static_cast<int32_t>(dy - rowShift), firstByte, endByte, row);
    // The band's last row (southernmost) is its first in memory.
    const int64_t at = band.top + band.rows - 1 - dy;
    PutRow(row, band.pixels + at * dstStride, dxBegin, dxEnd, shift,
           band.fresh ? band.fresh + at : nullptr);
  }
  return 1;
}

void FinishBand(const CanvasBand& band) {
  if (!band.fresh) return;
  const int64_t stride = RowStride(band.canvasW);
  for (int32_t r = 0; r < band.rows; ++r) {
    std::memset(band.pixels + r * stride + band.fresh[r], 0,
                static_cast<size_t>(stride - band.fresh[r]));
  }
}
