// The catalogue's linking and folder scans, side by side with the plain
// quadratic procedures of the test support on the same data, then alone at
// growing catalogue sizes, and first scans of warm 3500- and 6000-tile
// folders. FirstScan3500 is timed beside Heads3500, the least a first scan
// can cost: open each tile, measure it, read its 96-byte head, close it, and
// one stat of its path besides; its ratio_to_heads counter divides the two,
// taken in turns so that both meet the same load.
//
// The catalogue's opens and reads are counted by taking over open() and
// read() in this program: the core is linked in statically, so its calls
// land here and are passed on to the kernel unchanged.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/Catalogue.h"
#include "support/CatalogueSupport.h"
#include "support/TileBuilder.h"

namespace {

std::atomic<long> g_opens{0};
std::atomic<long> g_reads{0};
std::atomic<long> g_bytesRead{0};

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list args;
    va_start(args, flags);
    mode = va_arg(args, mode_t);
    va_end(args);
  }
  g_opens.fetch_add(1, std::memory_order_relaxed);
  return static_cast<int>(::syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
  const ssize_t got = ::syscall(SYS_read, fd, buffer, count);
  g_reads.fetch_add(1, std::memory_order_relaxed);
  if (got > 0) g_bytesRead.fetch_add(got, std::memory_order_relaxed);
  return got;
}

namespace {

using testsupport::MakeRecord;

constexpr int kFolderTiles = 6000;  // one scan's list holds at most this many

// Grid cell k: names sort column by column, as a scan appends them, so both
// neighbours of a tile come later in the catalogue.
std::string CellName(int k) {
  char name[32];
  std::snprintf(name, sizeof name, "M%03d%03d.stb", k / 1000, k % 1000);
  return name;
}
float CellLeft(int k) { return 150000.0f + 3251.0f * static_cast<float>(k / 1000); }
float CellTop(int k) { return 2800000.0f - 3251.0f * static_cast<float>(k % 1000); }

// A catalogue built by scans of folders of 6000 tiles each: cells 0 to n - 1
// in order, folder by folder.
std::vector<STBRecord> GridCatalogue(int n) {
  std::vector<STBRecord> records;
  records.reserve(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) {
    char folder[48];
    std::snprintf(folder, sizeof folder, "/srv/maps/set%03d/", k / kFolderTiles);
    records.push_back(MakeRecord(folder + CellName(k), CellLeft(k), CellTop(k)));
  }
  return records;
}

// A folder of 6000 sparse tiles (the right length, only the head written):
// cells from `first` on.
struct TileFolder {
  explicit TileFolder(int first) {
    for (int k = first; k < first + kFolderTiles; ++k) {
      testsupport::WriteSparseTile(dir.path(), CellName(k), CellLeft(k), CellTop(k));
    }
  }
  testsupport::TempDir dir;
};

// The rescan's data: the catalogue already holds n records; the folder's
// 6000 tiles are the last 6000 cells, of which 4000 are recorded at this
// folder, 1000 in an old folder (so they move) and 1000 are new.
struct RescanData {
  explicit RescanData(int n) : folder(n - 5000) {
    records = GridCatalogue(n - 5000);
    for (int k = n - 5000; k < n + 1000; ++k) {
      if (k >= n) continue;  // new: not yet catalogued
      const bool moved = k >= n - 1000;
      const std::string path =
          (moved ? std::string("/srv/old/") : folder.dir.folder()) + CellName(k);
      records.push_back(MakeRecord(path, CellLeft(k), CellTop(k)));
    }
  }
  TileFolder folder;
  std::vector<STBRecord> records;
};

RescanData& Rescan(int n) {
  static std::unique_ptr<RescanData> data;
  if (!data || static_cast<int>(data->records.size()) != n) {
    data.reset();
    data = std::make_unique<RescanData>(n);
  }
  return *data;
}

void CountIo(benchmark::State& state, long opens, long reads, long bytes, double files) {
  const double per = files * static_cast<double>(state.iterations());
  state.counters["opens_per_file"] = static_cast<double>(g_opens - opens) / per;
  state.counters["reads_per_file"] = static_cast<double>(g_reads - reads) / per;
  state.counters["bytes_per_file"] = static_cast<double>(g_bytesRead - bytes) / per;
}

template <int (*Link)(CTileCatalogue&)>
void LinkBench(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  CTileCatalogue catalogue(nullptr, "");
  testsupport::SetRecords(catalogue, GridCatalogue(n));
  for (auto _ : state) benchmark::DoNotOptimize(Link(catalogue));
  state.SetComplexityN(n);
  state.counters["s_per_record"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}

int OurLink(CTileCatalogue& c) { return c.LinkNeighbours(); }

template <bool kReference>
void RescanBench(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  RescanData& data = Rescan(n);
  testsupport::TempDir out;
  const std::string folder = data.folder.dir.folder();
  const long opens = g_opens, reads = g_reads, bytes = g_bytesRead;
  for (auto _ : state) {
    state.PauseTiming();
    // The scan merges into the file on disk when there is one; without it,
    // into these records, which is the merge measured here.
    std::filesystem::remove(out / "STBDB.bin");
    auto catalogue = std::make_unique<CTileCatalogue>(nullptr, out / "STBDB.bin");
    testsupport::SetRecords(*catalogue, data.records);
    state.ResumeTiming();
    const int result = kReference ? testsupport::ReferenceScanDirectory(*catalogue, folder.c_str())
                                  : catalogue->ScanDirectory(folder.c_str());
    if (result != 1 || catalogue->Count() != n + 1000) state.SkipWithError("scan went wrong");
    state.PauseTiming();
    catalogue.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(n);
  CountIo(state, opens, reads, bytes, 1000.0);  // per new file
  state.counters["s_per_record"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}

void BM_FirstScan(benchmark::State& state) {
  static TileFolder folder(0);
  testsupport::TempDir out;
  const std::string path = folder.dir.folder();
  const long opens = g_opens, reads = g_reads, bytes = g_bytesRead;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(out / "STBDB.bin");  // a first scan: nothing on disk yet
    state.ResumeTiming();
    CTileCatalogue catalogue(nullptr, out / "STBDB.bin");
    if (catalogue.ScanDirectory(path.c_str()) != 1 || catalogue.Count() != kFolderTiles) {
      state.SkipWithError("scan went wrong");
    }
  }
  CountIo(state, opens, reads, bytes, kFolderTiles);
  state.counters["s_per_1000_tiles"] =
      benchmark::Counter(kFolderTiles / 1000.0, benchmark::Counter::kIsIterationInvariantRate |
                                                    benchmark::Counter::kInvert);
}

constexpr int kLibraryTiles = 3500;

struct LibraryFolder {
  LibraryFolder() {
    for (int k = 0; k < kLibraryTiles; ++k) {
      paths.push_back(
          testsupport::WriteSparseTile(dir.path(), CellName(k), CellLeft(k), CellTop(k)));
    }
  }
  testsupport::TempDir dir;
  std::vector<std::string> paths;
};

LibraryFolder& Library() {
  static LibraryFolder folder;
  return folder;
}

// The yardstick: every tile's head read, and nothing else. Its seconds.
double ReadHeads(const std::vector<std::string>& paths) {
  const auto start = std::chrono::steady_clock::now();
  char head[96];
  for (const std::string& path : paths) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return -1;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fstat(fd, &st) != 0 || ::read(fd, head, sizeof head) != sizeof head) return -1;
    ::close(fd);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_Heads(benchmark::State& state) {
  const LibraryFolder& library = Library();
  for (auto _ : state) {
    if (ReadHeads(library.paths) < 0) state.SkipWithError("a head did not read");
  }
}

void BM_FirstScan3500(benchmark::State& state) {
  const LibraryFolder& library = Library();
  testsupport::TempDir out;
  const std::string folder = library.dir.folder();
  double scanSeconds = 0, headSeconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(out / "STBDB.bin");  // a first scan: nothing on disk yet
    headSeconds += ReadHeads(library.paths);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    CTileCatalogue catalogue(nullptr, out / "STBDB.bin");
    if (catalogue.ScanDirectory(folder.c_str()) != 1 || catalogue.Count() != kLibraryTiles) {
      state.SkipWithError("scan went wrong");
    }
    scanSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["heads_ms"] = 1e3 * headSeconds / n;
  state.counters["ratio_to_heads"] = scanSeconds / headSeconds;
}

// Side by side on the same data: ours, then the quadratic reference.
BENCHMARK(LinkBench<OurLink>)->Name("Link/ours")->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(LinkBench<testsupport::ReferenceLinkNeighbours>)
    ->Name("Link/reference")
    ->Arg(10000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(RescanBench<false>)->Name("Rescan6000/ours")->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(RescanBench<true>)
    ->Name("Rescan6000/reference")
    ->Arg(10000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Ours alone as the catalogue grows; the fitted complexity is printed after each.
BENCHMARK(LinkBench<OurLink>)
    ->Name("Link/ours/grow")
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(RescanBench<false>)
    ->Name("Rescan6000/ours/grow")
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_FirstScan)->Name("FirstScan6000")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Heads)->Name("Heads3500")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstScan3500)->Name("FirstScan3500")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
