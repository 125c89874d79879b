// Map generation in bands. The map's rows are split into bands of at most
// one tile's height (compose/BandPlan.h); each band is composed from the
// tiles whose windows meet it, then handed to a writer thread while the next
// band is composed in a second buffer. The file goes to a temporary that
// replaces the earlier map only when every band was written.
//
// The result is the whole-canvas result: where a tile lands is computed on
// the whole canvas, pixels combine by OR whatever the order, and the header
// and palette come from the first marked tile that loads, found before any
// band is composed.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "compose/BandPlan.h"
#include "compose/BandWriter.h"
#include "compose/Compose.h"
#include "compose/Coverage.h"
#include "compose/MapSink.h"
#include "compose/Transfer.h"
#include "compose/TransferWindow.h"
#include "compose/WorldFile.h"
#include "platform/File.h"
#include "platform/Memory.h"
#include "tiles/Bitmap.h"
#include "tiles/BitmapInfo.h"

namespace {

constexpr size_t kLargeBuffer = size_t{2} << 20;  // one large page

struct MapGeometry {
  int32_t x, y, w, h;
  int32_t canvasW, canvasH;
};

struct MarkedTile {
  const STBRecord* record;
  RowSpan rows;     // canvas rows its window covers; empty when it gives nothing
  bool fromFile;    // rows computed from the file's own corner, not the record's
  bool failed;      // would not load: skipped from then on
  PixelRect drawn;  // the canvas pixels it was copied to; empty until it was
};

// The canvas pixels a tile with this north-west corner (and the record's
// east and south edges, as the transfer takes them) puts pixels on; empty
// ({0, 0, 0, 0}) when none.
PixelRect WindowRect(float left, float top, const STBRecord& record, const MapGeometry& g) {
  TransferWindow win;
  if (!ComputeTransferWindow(left, top, record.fRight, record.fBottom, g.canvasW, g.canvasH, g.x,
                             g.y, g.w, g.h, &win)) {
    return {0, 0, 0, 0};
  }
  const PixelRect r = {std::max<int64_t>(win.dx0, 0), std::max<int64_t>(win.dy0, 0),
                       std::min<int64_t>(win.dx0 + (win.sx1 - win.sx0), g.canvasW),
                       std::min<int64_t>(win.dy0 + (win.sy1 - win.sy0), g.canvasH)};
  if (r.x0 >= r.x1 || r.y0 >= r.y1) return {0, 0, 0, 0};
  return r;
}

// The canvas rows of WindowRect.
RowSpan WindowRows(float left, float top, const STBRecord& record, const MapGeometry& g) {
  const PixelRect r = WindowRect(left, top, record, g);
  return {static_cast<int32_t>(r.y0), static_cast<int32_t>(r.y1)};
}

bool Meets(const RowSpan& rows, const RowSpan& band) {
  return rows.begin < rows.end && rows.begin < band.end && band.begin < rows.end;
}

// Metres per pixel of the tiles as they are copied: the first tile's extent
// over its 1024 pixels, as the transfer measures it. The nominal scale when
// that extent is empty or not finite.
double PixelMetres(float extent) {
  if (!(extent > 0.0f) || !std::isfinite(extent)) extent = static_cast<float>(kTileMetres);
  return static_cast<double>(extent) / kMosaicSize;
}

class BandedMap {
 public:
  // A null sink writes a bitmap file (and its world file when asked).
  BandedMap(CTileCatalogue& catalogue, const MapOptions& options, MapSink* sink)
      : catalogue_(catalogue), options_(options), sink_(sink) {}

  int Generate(const char* pszPath, int32_t x, int32_t y, int32_t w, int32_t h);
  // Why Generate returned 0.
  Reason LastReason() const { return reason_; }

 private:
  int Fail(Reason reason) {
    reason_ = reason;
    return 0;
  }
  // A write step of the map or its world file failed; the file says why,
  // or, when no write ran (the writer's thread could not start), memory.
  int FailWriting(const platform::FileReplacement& file) {
    return Fail(file.LastReason() != Reason::kNone ? file.LastReason() : Reason::kOutOfMemory);
  }
  int FailOutput() {
    if (!sink_) return FailWriting(map_);
    return Fail(sink_->LastReason() != Reason::kNone ? sink_->LastReason() : Reason::kOutOfMemory);
  }
  bool WriteOutput(const uint8_t* data, size_t n) {
    return sink_ ? sink_->WriteRows(data, n) : map_.Write(data, n);
  }
  // Names a marked tile that did not load to the host, once.
  void PassOver(MarkedTile& tile, const CSTBFile& loaded);
  // Tells the host how much of the map written no tile covers.
  void ReportCoverage();

  // Loads marked tiles in index order until one loads; it gives the header
  // and palette, and stays loaded until its last band is composed.
  bool FindFirstTile();
  bool BeginFiles(const char* pszPath);
  bool ComposeAndWrite(size_t stride);
  // ORs every tile that meets the band into it.
  bool ComposeBand(const CanvasBand& band, const RowSpan& rows);

  CTileCatalogue& catalogue_;
  const MapOptions& options_;
  MapSink* sink_;
  MapGeometry geometry_{};
  std::vector<MarkedTile> marked_;
  std::unique_ptr<CSTBFile> first_;
  size_t firstIndex_ = 0;
  std::vector<RowSpan> bands_;
  platform::FileReplacement map_;
  platform::FileReplacement world_;
  Reason reason_ = Reason::kNone;
};

int BandedMap::Generate(const char* pszPath, int32_t x, int32_t y, int32_t w, int32_t h) {
  MarkTiles(catalogue_, x, y, w, h);
  const STBRecord* records = catalogue_.m_pSTBRecords;
  for (int32_t i = 0; records && i < catalogue_.m_nSTBCount; ++i) {
    if (records[i].bSelected == 1) marked_.push_back({&records[i], {0, 0}, false, false, {}});
  }
  // A map of no pixel (W or H of 1 to 3 metres) would be a bitmap no decoder
  // opens: refused before any tile is read, and the earlier file stays.
  int32_t canvasW = 0, canvasH = 0;
  if (!marked_.empty() && MapCanvasSize(w, h, &canvasW, &canvasH) &&
      (canvasW == 0 || canvasH == 0)) {
    return Fail(Reason::kMapNoPixel);
  }
  if (!FindFirstTile()) {
    if (catalogue_.Host()) catalogue_.Host()->ShowMessage(IDS_NO_MAP);
    return Fail(Reason::kNoTile);
  }
  // The size limits are checked only now: a rectangle that meets no usable
  // tile is reported as such, however large it is.
  geometry_ = {x, y, w, h, 0, 0};
  if (!MapCanvasSize(w, h, &geometry_.canvasW, &geometry_.canvasH)) {
    return Fail(Reason::kMapTooLarge);
  }

  // Until a tile is read, its record's corner tells where it lands, and a
  // tile that its record puts on no canvas pixel is never read (a file moved
  // since the scan is then missing from the map, as the catalogue says).
  std::vector<RowSpan> windows;
  for (size_t i = 0; i < marked_.size(); ++i) {
    MarkedTile& tile = marked_[i];
    if (tile.failed) continue;
    if (i == firstIndex_) {
      tile.rows = WindowRows(first_->m_fLeft, first_->m_fTop, *tile.record, geometry_);
      tile.fromFile = true;
    } else {
      tile.rows = WindowRows(tile.record->fLeft, tile.record->fTop, *tile.record, geometry_);
    }
    if (tile.rows.begin < tile.rows.end) windows.push_back(tile.rows);
  }
  const size_t stride = static_cast<size_t>(RowStride(geometry_.canvasW));
  if (stride > 0) bands_ = PlanBands(windows, geometry_.canvasH, options_.bandRows);

  if (!BeginFiles(pszPath) || !ComposeAndWrite(stride)) return 0;
  // The map first: when it cannot be put in place, the world file is
  // abandoned with it.
  if (sink_ ? !sink_->Commit() : !map_.Commit()) return FailOutput();
  if (!sink_ && options_.worldFile && !world_.Commit()) return FailWriting(world_);
  ReportCoverage();
  return 1;
}

void BandedMap::PassOver(MarkedTile& tile, const CSTBFile& loaded) {
  tile.failed = true;
  if (catalogue_.Host()) catalogue_.Host()->PassOver(RecordPath(*tile.record), loaded.LastReason());
}

void BandedMap::ReportCoverage() {
  if (!catalogue_.Host()) return;
  std::vector<PixelRect> drawn;
  for (const MarkedTile& tile : marked_) drawn.push_back(tile.drawn);
  uint64_t covered = 0;
  if (!CoveredPixels(drawn, &covered)) return;
  const uint64_t pixels =
      static_cast<uint64_t>(geometry_.canvasW) * static_cast<uint64_t>(geometry_.canvasH);
  catalogue_.Host()->ShowUncovered(pixels - covered, pixels);
}

bool BandedMap::FindFirstTile() {
  for (size_t i = 0; i < marked_.size(); ++i) {
    auto tile = std::make_unique<CSTBFile>();
    if (tile->Load(marked_[i].record->szPath, 0)) {
      first_ = std::move(tile);
      firstIndex_ = i;
      return true;
    }
    PassOver(marked_[i], *tile);
  }
  return false;
}

bool BandedMap::BeginFiles(const char* pszPath) {
  const MapGeometry& g = geometry_;
  if (sink_) {
    if (first_->m_nInfoSize != kInfoSize) return Fail(Reason::kMapTooLarge);
    return sink_->Begin(g.canvasW, g.canvasH, first_->m_pInfoHeader) || FailOutput();
  }
  const uint64_t pixelSize =
      static_cast<uint64_t>(RowStride(g.canvasW)) * static_cast<uint64_t>(g.canvasH);
  uint8_t fileHeader[kFileHeaderSize];
  if (first_->m_nInfoSize != kInfoSize || !MakeBitmapFileHeader(kInfoSize, pixelSize, fileHeader)) {
    return Fail(Reason::kMapTooLarge);
  }
  uint8_t head[kFileHeaderSize + kInfoSize];
  std::memcpy(head, fileHeader, kFileHeaderSize);
  // The first tile's header and palette; only the size is the map's own.
  std::memcpy(head + kFileHeaderSize, first_->m_pInfoHeader, kInfoSize);
  SetInfoWidth(head + kFileHeaderSize, g.canvasW);
  SetInfoHeight(head + kFileHeaderSize, g.canvasH);
  if (!map_.Begin(pszPath) || !map_.Write(head, sizeof head)) return FailWriting(map_);

  if (!options_.worldFile) return true;
  const STBRecord& record = *marked_[firstIndex_].record;
  const WorldFile world = MapWorldFile(g.x, g.y, g.w, g.h, g.canvasW, g.canvasH,
                                       PixelMetres(record.fRight - first_->m_fLeft),
                                       PixelMetres(first_->m_fTop - record.fBottom));
  const std::string text = WorldFileText(world);
  if (!world_.Begin(WorldFilePath(pszPath).c_str()) || !world_.Write(text.data(), text.size())) {
    return FailWriting(world_);
  }
  return true;
}

bool BandedMap::ComposeAndWrite(size_t stride) {
  if (bands_.empty()) return true;
  int32_t tallest = 0;
  for (const RowSpan& band : bands_) tallest = std::max(tallest, band.end - band.begin);
  // Two buffers when there is a band to compose while another is written.
  // Large ones straight from the system on large pages: thousands of page
  // faults fewer; small ones from the heap, where a sanitizer watches them.
  // Neither is cleared: the transfer stores where a band has nothing yet.
  const size_t bufferBytes = stride * static_cast<size_t>(tallest);
  platform::Block buffers[2];
  for (size_t k = 0; k < std::min<size_t>(2, bands_.size()); ++k) {
    buffers[k] = bufferBytes >= kLargeBuffer ? platform::MapZeroedBlock(bufferBytes)
                                             : platform::AllocateBlock(bufferBytes);
    if (!buffers[k]) return Fail(Reason::kOutOfMemory);
  }
  std::vector<int32_t> fresh(static_cast<size_t>(tallest));

  // Declared after the buffers, so that it stops before they are freed.
  BandWriter writer([this](const uint8_t* data, size_t n) { return WriteOutput(data, n); });
  for (size_t k = 0; k < bands_.size(); ++k) {
    const RowSpan& rows = bands_[k];
    // A reused buffer holds the band before last, whose write has finished
    // (Write saw to it).
    uint8_t* pixels = buffers[k % 2].get();
    const size_t bytes = stride * static_cast<size_t>(rows.end - rows.begin);
    std::fill(fresh.begin(), fresh.end(), 0);
    const CanvasBand band{pixels,     fresh.data(),         geometry_.canvasW, geometry_.canvasH,
                          rows.begin, rows.end - rows.begin};
    if (!ComposeBand(band, rows)) return false;
    FinishBand(band);
    // The last band has nothing to overlap with: it is written here, and a
    // map of one band starts no thread.
    if (k + 1 == bands_.size()) {
      if (!writer.Finish() || !WriteOutput(pixels, bytes)) return FailOutput();
    } else if (!writer.Write(pixels, bytes)) {
      return FailOutput();
    }
    if (options_.bandDone) options_.bandDone(static_cast<int32_t>(k));
  }
  return true;
}

bool BandedMap::ComposeBand(const CanvasBand& band, const RowSpan& rows) {
  const MapGeometry& g = geometry_;
  for (size_t i = 0; i < marked_.size(); ++i) {
    MarkedTile& tile = marked_[i];
    if (tile.failed || !Meets(tile.rows, rows)) continue;
    CSTBFile loaded;
    const CSTBFile* source = first_.get();
    if (i != firstIndex_ || !first_) {
      if (!loaded.Load(tile.record->szPath, 0)) {
        PassOver(tile, loaded);
        continue;
      }
      source = &loaded;
      if (!tile.fromFile) {
        // A file replaced since the scan may land elsewhere than its record
        // says; later bands go by the file. Rows it has in bands already
        // written are lost: the catalogue no longer describes the library.
        tile.rows = WindowRows(loaded.m_fLeft, loaded.m_fTop, *tile.record, g);
        tile.fromFile = true;
      }
    }
    if (!CopyTileToBand(*source, band, g.x, g.y, g.w, g.h, tile.record->fRight,
                        tile.record->fBottom)) {
      return Fail(Reason::kFileUnreadable);  // a tile not loaded whole: never here
    }
    if (tile.drawn.x0 >= tile.drawn.x1) {
      tile.drawn = WindowRect(source->m_fLeft, source->m_fTop, *tile.record, g);
    }
  }
  // Bands go north from here: the first tile is done once its window begins
  // in this band, or at once when it has none.
  const RowSpan& firstRows = marked_[firstIndex_].rows;
  if (first_ && (firstRows.begin >= firstRows.end || firstRows.begin >= rows.begin)) {
    first_.reset();
  }
  return true;
}

}  // namespace

int GenerateMap(CTileCatalogue& catalogue, const char* pszPath, int32_t x, int32_t y, int32_t w,
                int32_t h, Reason* reason) {
  return GenerateMapWith(catalogue, pszPath, x, y, w, h, MapOptions{}, reason);
}

int GenerateMapWith(CTileCatalogue& catalogue, const char* pszPath, int32_t x, int32_t y, int32_t w,
                    int32_t h, const MapOptions& options, Reason* reason) {
  BandedMap map(catalogue, options, nullptr);
  const int written = map.Generate(pszPath, x, y, w, h);
  if (!written && reason) *reason = map.LastReason();
  return written;
}

int GenerateMapInto(CTileCatalogue& catalogue, MapSink* sink, int32_t x, int32_t y, int32_t w,
                    int32_t h, const MapOptions& options, Reason* reason) {
  BandedMap map(catalogue, options, sink);
  const int written = map.Generate(nullptr, x, y, w, h);
  if (!written && reason) *reason = map.LastReason();
  return written;
}
