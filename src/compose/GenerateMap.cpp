// Map generation in bands. The map's rows are split into bands of at most
// one tile's height (compose/BandPlan.h); each band is composed from the
// tiles whose windows meet it, reading of each only the sub-tile rows that
// land on the band, one band of sub-tiles at a time, then handed to a writer
// thread while the next band is composed in a second buffer. The file goes
// to a temporary that replaces the earlier map only when every band was
// written.
//
// The result is the whole-canvas result: where a tile lands is computed on
// the whole canvas from the tile's own corner (read from its head before the
// bands are planned, never taken from the catalogue, which may be older than
// the file), pixels combine by OR whatever the order, and the header and
// palette come from the first marked tile that loads, found before any band
// is composed.
#include <algorithm>
#include <cmath>
#include <cstring>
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
#include "platform/FileSystem.h"
#include "platform/Path.h"
#include "platform/Text.h"
#include "platform/Memory.h"
#include "tiles/Bitmap.h"
#include "tiles/BitmapInfo.h"

namespace {

// Band buffers from this size on come straight from the system, on large
// pages where it has them; smaller ones from the heap, which touches only
// what is used.
constexpr size_t kLargeBuffer = size_t{2} << 20;  // one large page

struct MapGeometry {
  int32_t x, y, w, h;
  int32_t canvasW, canvasH;
};

struct MarkedTile {
  const STBRecord* record;
  RowSpan rows;     // canvas rows its window covers, from its file's corner; empty: none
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

  MapReport Generate(const char* pszPath, int32_t x, int32_t y, int32_t w, int32_t h);

 private:
  bool Fail(Reason reason) {
    report_.reason = reason;
    return false;
  }
  // A write step of the map or its world file failed; the file says why
  // (a sink that gives no reason has failed to write all the same).
  bool FailWriting(Reason why) { return Fail(why != Reason::kNone ? why : Reason::kWriteFailed); }
  bool FailWriting(const platform::FileReplacement& file) { return FailWriting(file.LastReason()); }
  bool Run(const char* pszPath, int32_t x, int32_t y, int32_t w, int32_t h);
  // Records a marked tile that did not load in the report, once.
  void PassOver(MarkedTile& tile, Reason reason);
  // PassOver while the band is composed: of what the tile drew, only the
  // rows of the bands written before stay (south of the band).
  void PassOverFrom(MarkedTile& tile, Reason reason, const CanvasBand& band);
  // Puts how much of the written map no tile covers in the report.
  void CountUncovered();
  bool FailOutput() { return FailWriting(sink_ ? sink_->LastReason() : map_.LastReason()); }
  bool WriteOutput(const uint8_t* data, size_t n) {
    return sink_ ? sink_->WriteRows(data, n) : map_.Write(data, n);
  }

  // Opens marked tiles in index order until one passes the tile's checks;
  // it gives the header and palette.
  bool FindFirstTile();
  // The canvas rows of every other marked tile, from its head.
  void PlanTiles();
  bool BeginFiles(const char* pszPath);
  bool ComposeAndWrite(size_t stride);
  // ORs every tile that meets the band into it. False once the map failed.
  bool ComposeBand(const CanvasBand& band, const RowSpan& rows);
  enum class TileOutcome {
    kComposed,
    kPassedOver,         // before any of it reached the band
    kPassedOverPartWay,  // after some of its rows did
    kMapFailed,
  };
  // ORs one tile into the band.
  TileOutcome ComposeTile(MarkedTile& tile, const CanvasBand& band);

  CTileCatalogue& catalogue_;
  const MapOptions& options_;
  MapSink* sink_;
  MapGeometry geometry_{};
  std::vector<MarkedTile> marked_;
  // Every tile is read through this one object, into one buffer it keeps.
  CSTBFile reader_;
  size_t firstIndex_ = 0;
  uint8_t firstInfo_[kInfoSize] = {};  // the first tile's header and palette
  // A bitmap file's head, written with the first band (ComposeAndWrite).
  static constexpr size_t kHeadBytes = kFileHeaderSize + kInfoSize;
  uint8_t head_[kHeadBytes] = {};
  float firstLeft_ = 0, firstTop_ = 0;  // and its corner
  std::vector<RowSpan> bands_;
  platform::FileReplacement map_;
  platform::FileReplacement world_;
  MapReport report_;
};

MapReport BandedMap::Generate(const char* pszPath, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (Run(pszPath, x, y, w, h)) {
    report_.reason = Reason::kNone;
  } else {
    // A map not written has no size or uncovered share to tell.
    report_.bytesWritten = 0;
    report_.uncoveredPixels = 0;
  }
  return std::move(report_);
}

bool BandedMap::Run(const char* pszPath, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (w <= 0 || h <= 0) return Fail(Reason::kMapNoArea);
  if (catalogue_.Records().empty()) return Fail(Reason::kCatalogueEmpty);
  MarkTiles(catalogue_, x, y, w, h);
  for (const STBRecord& record : catalogue_.Records()) {
    if (record.bSelected == 1) marked_.push_back({&record, {0, 0}, false, {}});
  }
  if (marked_.empty()) return Fail(Reason::kNoTile);
  // A map of no pixel (W or H of 1 to 3 metres) would be a bitmap no decoder
  // opens: refused before any tile is read, and the earlier file stays.
  int32_t canvasW = 0, canvasH = 0;
  if (MapCanvasSize(w, h, &canvasW, &canvasH) && (canvasW == 0 || canvasH == 0)) {
    return Fail(Reason::kMapNoPixel);
  }
  if (!FindFirstTile()) return Fail(Reason::kNoTileReadable);
  // The size limits are checked only now: a rectangle that meets no usable
  // tile is reported as such, however large it is.
  geometry_ = {x, y, w, h, 0, 0};
  if (!MapCanvasSize(w, h, &geometry_.canvasW, &geometry_.canvasH)) {
    return Fail(Reason::kMapTooLarge);
  }
  report_.width = geometry_.canvasW;
  report_.height = geometry_.canvasH;
  // Nothing the catalogue relies on is ever written over by a map.
  Reason refused = ProtectedOutput(catalogue_, pszPath);
  if (refused == Reason::kNone && !sink_ && options_.worldFile) {
    refused = ProtectedOutput(catalogue_, WorldFilePath(pszPath).c_str());
  }
  if (refused != Reason::kNone) return Fail(refused);

  PlanTiles();
  std::vector<RowSpan> windows;
  for (const MarkedTile& tile : marked_) {
    if (!tile.failed && tile.rows.begin < tile.rows.end) windows.push_back(tile.rows);
  }
  const size_t stride = static_cast<size_t>(RowStride(geometry_.canvasW));
  if (stride > 0) bands_ = PlanBands(windows, geometry_.canvasH, options_.bandRows);

  if (!BeginFiles(pszPath) || !ComposeAndWrite(stride)) return false;
  // The map first: when it cannot be put in place, the world file is
  // abandoned with it.
  if (sink_ ? !sink_->Commit() : !map_.Commit()) return FailOutput();
  if (!sink_ && options_.worldFile && !world_.Commit()) return FailWriting(world_);
  report_.bytesWritten =
      sink_ ? sink_->BytesWritten()
            : kFileHeaderSize + kInfoSize +
                  static_cast<uint64_t>(stride) * static_cast<uint64_t>(geometry_.canvasH);
  CountUncovered();
  return true;
}

void BandedMap::PassOver(MarkedTile& tile, Reason reason) {
  tile.failed = true;
  report_.skipped.push_back({std::string(RecordPath(*tile.record)), reason});
}

void BandedMap::PassOverFrom(MarkedTile& tile, Reason reason, const CanvasBand& band) {
  PassOver(tile, reason);
  tile.drawn.y0 = std::max<int64_t>(tile.drawn.y0, int64_t{band.top} + band.rows);
  if (tile.drawn.y0 >= tile.drawn.y1) tile.drawn = {0, 0, 0, 0};
}

void BandedMap::CountUncovered() {
  std::vector<PixelRect> drawn;
  for (const MarkedTile& tile : marked_) drawn.push_back(tile.drawn);
  uint64_t covered = 0;
  if (!CoveredPixels(drawn, &covered)) return;
  const uint64_t pixels =
      static_cast<uint64_t>(geometry_.canvasW) * static_cast<uint64_t>(geometry_.canvasH);
  report_.uncoveredPixels = pixels - covered;
}

void BandedMap::PlanTiles() {
  for (size_t i = 0; i < marked_.size(); ++i) {
    MarkedTile& tile = marked_[i];
    if (tile.failed) continue;
    if (i == firstIndex_) {
      tile.rows = WindowRows(firstLeft_, firstTop_, *tile.record, geometry_);
      continue;
    }
    // The head alone tells where the tile lands. One that does not pass the
    // checks even so would not load whole either.
    Reason why = Reason::kNone;
    if (!reader_.OpenPart(tile.record->szPath, &why)) {
      PassOver(tile, why);
      continue;
    }
    tile.rows = WindowRows(reader_.Left(), reader_.Top(), *tile.record, geometry_);
  }
  reader_.EndPart();
}

bool BandedMap::FindFirstTile() {
  for (size_t i = 0; i < marked_.size(); ++i) {
    Reason why = Reason::kNone;
    if (reader_.OpenPart(marked_[i].record->szPath, &why)) {
      std::memcpy(firstInfo_, reader_.InfoHeader(), kInfoSize);
      firstLeft_ = reader_.Left();
      firstTop_ = reader_.Top();
      firstIndex_ = i;
      return true;
    }
    PassOver(marked_[i], why);
  }
  return false;
}

bool BandedMap::BeginFiles(const char* pszPath) {
  const MapGeometry& g = geometry_;
  if (sink_) return sink_->Begin(g.canvasW, g.canvasH, firstInfo_) || FailOutput();
  const uint64_t pixelSize =
      static_cast<uint64_t>(RowStride(g.canvasW)) * static_cast<uint64_t>(g.canvasH);
  uint8_t fileHeader[kFileHeaderSize];
  if (!MakeBitmapFileHeader(kInfoSize, pixelSize, fileHeader)) return Fail(Reason::kMapTooLarge);
  std::memcpy(head_, fileHeader, kFileHeaderSize);
  // The first tile's header and palette; only the size is the map's own.
  std::memcpy(head_ + kFileHeaderSize, firstInfo_, kInfoSize);
  SetInfoWidth(head_ + kFileHeaderSize, g.canvasW);
  SetInfoHeight(head_ + kFileHeaderSize, g.canvasH);
  if (!map_.Begin(pszPath)) return FailWriting(map_);

  if (!options_.worldFile) return true;
  const STBRecord& record = *marked_[firstIndex_].record;
  const WorldFile world = MapWorldFile(g.x, g.y, g.w, g.h, g.canvasW, g.canvasH,
                                       PixelMetres(record.fRight - firstLeft_),
                                       PixelMetres(firstTop_ - record.fBottom));
  const std::string text = WorldFileText(world);
  if (!world_.Begin(WorldFilePath(pszPath).c_str()) || !world_.Write(text.data(), text.size())) {
    return FailWriting(world_);
  }
  return true;
}

bool BandedMap::ComposeAndWrite(size_t stride) {
  // A bitmap file's head goes out in one write with the first band, which
  // starts the file right after it; without a band, on its own.
  const size_t headRoom = sink_ ? 0 : kHeadBytes;
  if (bands_.empty()) return sink_ || map_.Write(head_, kHeadBytes) || FailOutput();
  int32_t tallest = 0;
  for (const RowSpan& band : bands_) tallest = std::max(tallest, band.end - band.begin);
  // Two buffers when there is a band to compose while another is written.
  // Large ones straight from the system on large pages: a page fault or two
  // instead of one every 4 KiB; small ones from the heap, where a sanitizer
  // watches them and a small map takes no large page. Neither is cleared:
  // the transfer stores where a band has nothing yet.
  const size_t bufferBytes = headRoom + stride * static_cast<size_t>(tallest);
  platform::Block buffers[2];
  for (size_t k = 0; k < std::min<size_t>(2, bands_.size()); ++k) {
    buffers[k] = bufferBytes >= kLargeBuffer ? platform::MapZeroedBlock(bufferBytes)
                                             : platform::AllocateBlock(bufferBytes);
    if (!buffers[k]) return Fail(Reason::kOutOfMemory);
    if (bufferBytes < kLargeBuffer) platform::Prefault(buffers[k].get(), bufferBytes);
  }
  std::memcpy(buffers[0].get(), head_, headRoom);
  std::vector<int32_t> fresh(static_cast<size_t>(tallest));

  // Declared after the buffers, so that it stops before they are freed. A
  // map of one band has nothing to overlap its write with.
  BandWriter writer([this](const uint8_t* data, size_t n) { return WriteOutput(data, n); },
                    bands_.size() > 1 ? BandWriter::Mode::kThread : BandWriter::Mode::kInline);
  for (size_t k = 0; k < bands_.size(); ++k) {
    const RowSpan& rows = bands_[k];
    // This buffer last held the band before last, which the writer gave
    // back when the last band was handed over.
    uint8_t* pixels = buffers[k % 2].get() + headRoom;
    const size_t bytes = stride * static_cast<size_t>(rows.end - rows.begin);
    const CanvasBand band{pixels,     fresh.data(),         geometry_.canvasW, geometry_.canvasH,
                          rows.begin, rows.end - rows.begin};
    if (!ComposeBand(band, rows)) return false;
    FinishBand(band);
    const bool first = k == 0;
    if (!writer.Write(pixels - (first ? headRoom : 0), bytes + (first ? headRoom : 0))) {
      return FailOutput();
    }
    if (options_.bandDone) options_.bandDone(static_cast<int32_t>(k));
  }
  return writer.Finish() || FailOutput();
}

bool BandedMap::ComposeBand(const CanvasBand& band, const RowSpan& rows) {
  // A tile that stops reading part way has put some of its rows into the
  // band already: the band is then composed afresh without it, so that a
  // tile passed over is not in it at all.
  for (bool again = true; again;) {
    again = false;
    std::fill(band.fresh, band.fresh + band.rows, 0);
    for (MarkedTile& tile : marked_) {
      if (tile.failed || !Meets(tile.rows, rows)) continue;
      const TileOutcome outcome = ComposeTile(tile, band);
      if (outcome == TileOutcome::kMapFailed) return false;
      if (outcome == TileOutcome::kPassedOverPartWay) {
        again = true;
        break;
      }
    }
  }
  return true;
}

BandedMap::TileOutcome BandedMap::ComposeTile(MarkedTile& tile, const CanvasBand& band) {
  const MapGeometry& g = geometry_;
  const STBRecord& record = *tile.record;
  Reason why = Reason::kNone;
  if (!reader_.OpenPart(record.szPath, &why)) {
    PassOverFrom(tile, why, band);
    return TileOutcome::kPassedOver;
  }
  const float left = reader_.Left(), top = reader_.Top();
  // A file replaced while the map is being made may land elsewhere than its
  // head said a moment ago; later bands go by the file now.
  tile.rows = WindowRows(left, top, record, g);
  // One band of sub-tiles at a time, read and then copied: the buffer stays
  // one band of sub-tiles long, and what was just read is still in the cache
  // when it is copied.
  const TilePieces pieces =
      TileBandPieces(left, top, band, g.x, g.y, g.w, g.h, record.fRight, record.fBottom);
  for (int32_t i = 0; i < pieces.count; ++i) {
    if (!reader_.ReadPart(pieces.part[i], &why)) {
      reader_.EndPart();
      PassOverFrom(tile, why, band);
      return i > 0 ? TileOutcome::kPassedOverPartWay : TileOutcome::kPassedOver;
    }
    if (!CopyTileToBand(reader_, pieces.rows[i], g.x, g.y, g.w, g.h, record.fRight,
                        record.fBottom)) {
      Fail(Reason::kFileUnreadable);  // a part not read: never here
      return TileOutcome::kMapFailed;
    }
  }
  reader_.EndPart();
  if (tile.drawn.x0 >= tile.drawn.x1) tile.drawn = WindowRect(left, top, record, g);
  return TileOutcome::kComposed;
}

}  // namespace

MapReport GenerateMap(CTileCatalogue& catalogue, const char* pszPath, int32_t x, int32_t y,
                      int32_t w, int32_t h, const MapOptions& options) {
  BandedMap map(catalogue, options, nullptr);
  return map.Generate(pszPath, x, y, w, h);
}

Reason ProtectedOutput(const CTileCatalogue& catalogue, const char* path) {
  if (platform::KindOf(path) != platform::EntryKind::kFile) return Reason::kNone;
  if (!catalogue.DatabasePath().empty() &&
      platform::SameFile(path, catalogue.DatabasePath().c_str())) {
    return Reason::kOutputNamesCatalogue;
  }
  CSTBFile tile;
  if (tile.Load(path, 1)) return Reason::kOutputNamesTile;
  // A listed tile that no longer reads as one is still the library's: found
  // by its name first, so that only a few paths are asked about. A name that
  // matches ends its path in the same number of bytes, which rules out
  // nearly every record before its name is looked for.
  const std::string_view name = platform::FileNameOf(path);
  for (const STBRecord& record : catalogue.Records()) {
    const std::string_view recordPath = RecordPath(record);
    if (recordPath.size() < name.size() ||
        !platform::EqualsNoCase(recordPath.substr(recordPath.size() - name.size()), name)) {
      continue;
    }
    if (platform::EqualsNoCase(platform::FileNameOf(recordPath), name) &&
        platform::SameFile(path, std::string(recordPath).c_str())) {
      return Reason::kOutputNamesTile;
    }
  }
  return Reason::kNone;
}

MapReport GenerateMapInto(CTileCatalogue& catalogue, MapSink* sink, const char* pszPath,
                          int32_t x, int32_t y, int32_t w, int32_t h, const MapOptions& options) {
  BandedMap map(catalogue, options, sink);
  return map.Generate(pszPath, x, y, w, h);
}
