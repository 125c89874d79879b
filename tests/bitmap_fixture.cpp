// Writes a mosaic, a sub-tile and a canvas with known pixels into a folder,
// for decode_check.py to read back with an independent decoder.
#include <cstdio>
#include <string>

#include "support/TileBuilder.h"
#include "support/WholeCanvas.h"
#include "tiles/Bitmap.h"
#include "tiles/STBFile.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string folder = std::string(argv[1]) + "/";
  testsupport::TileParams params;
  // Must match decode_check.py.
  params.pixel = [](int x, int y) { return (x * 7 + y * 13 + (x * y) % 5) & 15; };
  const std::string path = testsupport::WriteTile(argv[1], "tile.stb", params);
  CSTBFile tile;
  if (!tile.Load(path.c_str(), 0) || !tile.SaveMosaic(folder.c_str()) || !tile.SaveTiles(folder.c_str())) {
    return 1;
  }
  // A canvas with an odd width (padded rows) and a pattern set nibble by nibble.
  const int w = 629, h = 317;
  platform::Block canvas;
  uint32_t header = 0, pixels = 0;
  if (!testsupport::CreateCanvas(tile, w, h, &canvas, &header, &pixels)) return 1;
  const int stride = ((w + 1) / 2 + 3) & ~3;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int v = (x / 3 + y * 5) & 15;
      uint8_t& b = canvas[header + static_cast<size_t>(h - 1 - y) * stride + x / 2];
      b = static_cast<uint8_t>(b | (x % 2 == 0 ? v << 4 : v));
    }
  }
  if (!WriteBitmapFile((folder + "canvas.bmp").c_str(), canvas.get(), header, canvas.get() + header, pixels)) {
    return 1;
  }
  std::puts("ok");
  return 0;
}
