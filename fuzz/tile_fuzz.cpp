// Tile checks, whole and head-only, on bytes in memory, then the mosaic, a
// small canvas and the transfer into it. The first 25 bytes steer the run;
// the rest is the file.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "platform/Bytes.h"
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
  if (std::memcmp(&head.m_fLeft, &tile.m_fLeft, 4) != 0) __builtin_trap();

  // The mosaic's copies depend on nothing but the checked header, so a run
  // builds it only when bit 3 asks: reading all 64 sub-tiles is what shows a
  // block shorter than a tile slipping through LoadBytes.
  platform::Block mosaic;
  if ((mode & 8) && !tile.BuildMosaic(&mosaic)) return 0;
  // Canvases stay small, so that runs stay fast, yet wide enough for windows
  // that cross sub-tile and byte boundaries; bits 1 and 2 take the size from
  // the rectangle.
  platform::Block canvas;
  uint32_t headerSize = 0, pixelSize = 0;
  const int32_t cw = (mode & 2) ? static_cast<int32_t>(static_cast<uint32_t>(w) % 300) : 63;
  const int32_t ch = (mode & 4) ? static_cast<int32_t>(static_cast<uint32_t>(h) % 300) : 63;
  if (!tile.CreateCanvas(cw, ch, &canvas, &headerSize, &pixelSize)) return 0;
  tile.CopyToMap(canvas.get(), x, y, w, h, east, south);
  return 0;
}
