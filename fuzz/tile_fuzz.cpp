// Tile loading, whole and head-only, then the mosaic, a small canvas and the
// transfer into it. The first 25 bytes steer the run; the rest is the file.
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzFile.h"
#include "platform/Bytes.h"
#include "tiles/STBFile.h"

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

  // Inputs rarely reach the one accepted length by themselves: bit 0 pads
  // (or cuts) the file to it, so the checks after the length get exercised.
  std::vector<uint8_t> file(data, data + size);
  if (mode & 1) file.resize(kSTBFileLength, 0x37);
  const std::string path = fuzzing::ScratchFolder() + "t.stb";
  if (!fuzzing::WriteScratch(path, file.data(), file.size())) return 0;

  CSTBFile head;
  const int headOk = head.Load(path.c_str(), 1);
  CSTBFile tile;
  const int wholeOk = tile.Load(path.c_str(), 0);
  if (headOk != wholeOk) __builtin_trap();
  if (!wholeOk) return 0;
  if (std::memcmp(&head.m_fLeft, &tile.m_fLeft, 4) != 0) __builtin_trap();

  platform::Block mosaic;
  if (!tile.BuildMosaic(&mosaic)) return 0;
  platform::Block canvas;
  uint32_t headerSize = 0, pixelSize = 0;
  const int32_t cw = (mode & 2) ? static_cast<int32_t>(static_cast<uint32_t>(w) % 1200) : 629;
  const int32_t ch = (mode & 4) ? static_cast<int32_t>(static_cast<uint32_t>(h) % 1200) : 629;
  if (!tile.CreateCanvas(cw, ch, &canvas, &headerSize, &pixelSize)) return 0;
  tile.CopyToMap(canvas.get(), x, y, w, h, east, south);
  return 0;
}
