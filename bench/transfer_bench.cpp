// The transfer alone, without process start, tile reads or the file write:
// every tile of a 20 km map (7 × 7 loaded tiles) put into one canvas, by the
// real transfer and by the plain one (whole picture per tile, one nibble at a
// time). The corner lies 2 m inside a tile, so every window starts on an odd
// column and lands on an even one. The canvas is allocated and touched once.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "compose/Compose.h"
#include "support/ReferenceTransfer.h"
#include "support/TileBuilder.h"
#include "support/WholeCanvas.h"
#include "tiles/STBFile.h"

namespace {

constexpr float kWest = 300000.0f;
constexpr float kNorth = 2790000.0f;

struct Library {
  testsupport::TempDir dir;
  std::vector<std::unique_ptr<CSTBFile>> tiles;
};

const Library& Tiles() {
  static const Library* library = [] {
    auto* lib = new Library;
    for (int r = 0; r < 7; ++r) {
      for (int c = 0; c < 7; ++c) {
        testsupport::TileParams params;
        params.left = kWest + 3251.0f * static_cast<float>(c);
        params.top = kNorth - 3251.0f * static_cast<float>(r);
        std::string name = std::to_string(r * 7 + c);
        name += ".stb";
        const std::string path = testsupport::WriteTile(lib->dir.path(), name, params);
        lib->tiles.push_back(std::make_unique<CSTBFile>());
        lib->tiles.back()->Load(path.c_str(), 0);
      }
    }
    return lib;
  }();
  return *library;
}

template <bool kPlain>
void BM_Transfer20km(benchmark::State& state) {
  const Library& lib = Tiles();
  const int32_t x = static_cast<int32_t>(kWest) + 2, y = static_cast<int32_t>(kNorth) - 2;
  const int32_t w = 20000, h = 20000;
  int32_t cw = 0, ch = 0;
  MapCanvasSize(w, h, &cw, &ch);
  platform::Block canvas;
  uint32_t headerSize = 0, pixelSize = 0;
  if (!testsupport::CreateCanvas(*lib.tiles[0], cw, ch, &canvas, &headerSize, &pixelSize)) {
    state.SkipWithError("no canvas");
    return;
  }
  std::memset(canvas.get() + headerSize, 0, pixelSize);
  for (auto _ : state) {
    for (const auto& tile : lib.tiles) {
      const float east = tile->Left() + 3251.0f, south = tile->Top() - 3251.0f;
      const int ok = kPlain ? testsupport::ReferenceCopyToMap(*tile, canvas.get(), x, y, w, h, east, south)
                            : testsupport::CopyToMap(*tile, canvas.get(), x, y, w, h, east, south);
      if (!ok) state.SkipWithError("transfer failed");
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * pixelSize);
}

BENCHMARK(BM_Transfer20km<false>)->Name("Transfer20km/real")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Transfer20km<true>)->Name("Transfer20km/plain")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
