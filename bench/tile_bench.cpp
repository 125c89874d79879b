// Loading a warm tile whole and assembling its mosaic, against the floor: one
// plain read of the same file and one 512 KiB copy.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "support/TileBuilder.h"
#include "tiles/STBFile.h"

namespace {

// The tile is written on the first call and shared by the benchmarks below. Each calls this before
// its timed loop, so the write is not measured. The folder is declared first because the path is
// made inside it.
const std::string& TilePath() {
  static testsupport::TempDir dir;
  static const std::string path = testsupport::WriteTile(dir.path(), "M100100.stb", {});
  return path;
}

void BM_LoadWholeAndBuildMosaic(benchmark::State& state) {
  const std::string& path = TilePath();
  for (auto _ : state) {
    // A new object and a new block each time round, so their set-up and release count in the
    // measured time.
    CSTBFile tile;
    if (!tile.Load(path.c_str(), 0)) state.SkipWithError("load failed");
    platform::Block mosaic;
    if (!tile.BuildMosaic(&mosaic)) state.SkipWithError("mosaic failed");
    benchmark::DoNotOptimize(mosaic.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSTBFileLength);
}

void BM_FloorReadAndCopy(benchmark::State& state) {
  const std::string& path = TilePath();
  for (auto _ : state) {
    // Plain new[] leaves the bytes uninitialised; std::make_unique would zero them first and add
    // work that is no part of the floor.
    std::unique_ptr<uint8_t[]> file(new uint8_t[kSTBFileLength]);
    const int fd = ::open(path.c_str(), O_RDONLY);
    const ssize_t n = ::read(fd, file.get(), kSTBFileLength);
    ::close(fd);
    // This also catches a failed open: read on descriptor -1 returns -1, which differs from the
    // length.
    if (n != static_cast<ssize_t>(kSTBFileLength)) state.SkipWithError("read failed");
    std::unique_ptr<uint8_t[]> copy(new uint8_t[kSTBPixelBytes]);
    std::memcpy(copy.get(), file.get() + kSTBTileOffset, kSTBPixelBytes);
    benchmark::DoNotOptimize(copy.get());
  }
  // Counts the file length once, not the copied bytes again, as the mosaic benchmark does, so the
  // two rates compare directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSTBFileLength);
}

void BM_LoadHeadOnly(benchmark::State& state) {
  const std::string& path = TilePath();
  for (auto _ : state) {
    CSTBFile tile;
    if (!tile.Load(path.c_str(), 1)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(tile.Left());
  }
}

BENCHMARK(BM_LoadWholeAndBuildMosaic);
BENCHMARK(BM_FloorReadAndCopy);
BENCHMARK(BM_LoadHeadOnly);

}  // namespace

BENCHMARK_MAIN();
