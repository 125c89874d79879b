// Tile checks, whole and head-only, on bytes in memory, then the mosaic and
// the banded transfer onto a small canvas. The first 25 bytes steer the run;
// the rest is the file.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "compose/Transfer.h"
#include "platform/Bytes.h"
#include "tiles/BitmapInfo.h"
#include "tiles/STBFile.h"

namespace {

// Inputs rarely reach the one accepted length by themselves, so bit 0 of the
// mode pads (or cuts) the file to it. The padded file lives in one buffer for
// the whole run; only the bytes the previous input wrote are restored.
std::span<const uint8_t> PaddedFile(const uint8_t* data, size_t size) {
  static std::vector<uint8_t> file(kSTBFileLength, 0x37);
  static size_t written = 0;
  const size_t n = std::min<size_t>(size, kSTBFileLength);
  std::memcpy(file.data(), data, n);
  if (written > n) std::memset(file.data() + n, 0x37, written - n);
  written = n;
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 25) return 0;
  const uint8_t mode = data[0];
  const int32_t x = platform::LoadLE32s(data + 1);
  const int32_t y = platform::LoadLE32s(data + 5);
  const int32_t w = platform::LoadLE32s(data + 9);
  const int32_t h = platform::LoadLE32s(data + 13);
  const float east = platform::LoadLEFloat(data + 17);
  const float south = platform::LoadLEFloat(data + 21);
  data += 25;
  size -= 25;

  const std::span<const uint8_t> file =
      (mode & 1) ? PaddedFile(data, size) : std::span<const uint8_t>(data, size);
  const uint32_t length = static_cast<uint32_t>(std::min<size_t>(file.size(), UINT32_MAX));
  // A head-only read gives 96 bytes, zero past the end of a shorter file.
  uint8_t head96[kSTBHeadLength] = {};
  std::memcpy(head96, file.data(), std::min<size_t>(file.size(), sizeof head96));

  CSTBFile head;
  Reason headWhy = Reason::kNone, wholeWhy = Reason::kNone;
  const int headOk = head.LoadBytes(head96, length, 1, &headWhy);
  CSTBFile tile;
  const int wholeOk = tile.LoadBytes(file, length, 0, &wholeWhy);
  // Both loads apply the same rules to the same bytes, so they agree on the
  // result and on the rule that refused.
  if (headOk != wholeOk || headWhy != wholeWhy) __builtin_trap();
  if ((wholeWhy == Reason::kNone) != (wholeOk == 1)) __builtin_trap();
  if (!wholeOk) return 0;
  const float headLeft = head.Left(), wholeLeft = tile.Left();
  if (std::memcmp(&headLeft, &wholeLeft, 4) != 0) __builtin_trap();

  // The mosaic's copies depend on nothing but the checked header, so a run
  // builds it only when bit 3 asks: reading all 64 sub-tiles is what shows a
  // block shorter than a tile slipping through LoadBytes.
  platform::Block mosaic;
  if ((mode & 8) && !tile.BuildMosaic(&mosaic)) return 0;

  // The transfer as map generation runs it: band by band into buffers that
  // are not cleared first, each band taking the tile piece by piece, each
  // piece only the part TileBandPieces names, in one band of sub-tiles, which
  // is the part the copy of its rows asks for. Canvases stay small, so that
  // runs stay fast, yet wide enough for windows that cross sub-tile and byte
  // boundaries; bits 1 and 2 take the size from the rectangle, bits 4 to 7
  // the band height. The bands must
  // hold what one transfer onto the whole cleared canvas gives.
  const int32_t cw = (mode & 2) ? static_cast<int32_t>(static_cast<uint32_t>(w) % 300) : 63;
  const int32_t ch = (mode & 4) ? static_cast<int32_t>(static_cast<uint32_t>(h) % 300) : 63;
  const int32_t bandRows = 1 + (mode >> 4) * 7;
  const size_t stride = static_cast<size_t>(RowStride(cw));
  if (stride == 0 || ch == 0) return 0;
  std::vector<uint8_t> whole(stride * static_cast<size_t>(ch), 0);
  const CanvasBand all{whole.data(), nullptr, cw, ch, 0, ch};
  if (!CopyTileToBand(tile, all, x, y, w, h, east, south)) __builtin_trap();
  std::vector<uint8_t> band(stride * static_cast<size_t>(bandRows), 0xA5);
  std::vector<int32_t> fresh(static_cast<size_t>(bandRows));
  for (int32_t end = ch; end > 0; end -= bandRows) {
    const int32_t top = std::max(0, end - bandRows);
    std::fill(fresh.begin(), fresh.end(), 0);
    const CanvasBand part{band.data(), fresh.data(), cw, ch, top, end - top};
    const TilePieces pieces =
        TileBandPieces(tile.Left(), tile.Top(), part, x, y, w, h, east, south);
    int32_t rows = 0;
    for (int32_t i = 0; i < pieces.count; ++i) {
      const TilePart& p = pieces.part[i];
      const TilePart asked =
          TileBandPart(tile.Left(), tile.Top(), pieces.rows[i], x, y, w, h, east, south);
      if (p.y0 / kSubTileSize != (p.y1 - 1) / kSubTileSize || asked.x0 != p.x0 ||
          asked.x1 != p.x1 || asked.y0 != p.y0 || asked.y1 != p.y1 ||
          !CopyTileToBand(tile, pieces.rows[i], x, y, w, h, east, south)) {
        __builtin_trap();
      }
      rows += p.y1 - p.y0;
    }
    const TilePart named = TileBandPart(tile.Left(), tile.Top(), part, x, y, w, h, east, south);
    if (rows != (named.Empty() ? 0 : named.y1 - named.y0)) __builtin_trap();
    FinishBand(part);
    // The band's rows are the canvas's, south first as both store them.
    const size_t at = static_cast<size_t>(ch - end) * stride;
    if (std::memcmp(band.data(), whole.data() + at, stride * static_cast<size_t>(end - top)) != 0) {
      __builtin_trap();
    }
  }
  return 0;
}
