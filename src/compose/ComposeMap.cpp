// Map generation in bands. The map's rows are split into bands of at most
// one tile's height (compose/BandPlan.h); each band is composed from the
// tiles whose windows meet it, reading of each only the sub-tile rows that
// land on the band, one band of sub-tiles at a time, then handed to the sink
// on a writer thread while the next band is composed in a second buffer.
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
#include "compose/FolderOverlap.h"
#include "compose/MapSink.h"
#include "compose/Transfer.h"
#include "compose/TransferWindow.h"
#include "platform/Memory.h"
#include "tiles/BitmapInfo.h"
#include "tiles/STBFile.h"

namespace {

// Band buffers from this size on come straight from the system, on large
// pages where it has them; smaller ones from the heap, which touches only
// what is used.
constexpr size_t kLargeBuffer = size_t{2} << 20;  // one large page

struct MarkedTile {
  const STBRecord* record;
  RowSpan rows;     // canvas rows its window covers, from its file's corner; empty: none
  bool failed;      // would not load: skipped from then on
  PixelRect drawn;  // the canvas pixels it was copied to; empty until it was
};

// The canvas pixels a tile with this north-west corner (and the record's
// east and south edges, as the transfer takes them) puts pixels on; empty
// ({0, 0, 0, 0}) when none.
PixelRect WindowRect(float left, float top, const STBRecord& record, const MapFrame& f) {
  TransferWindow win;
  const MapRect& m = f.rect;
  if (!ComputeTransferWindow(left, top, record.fRight, record.fBottom, f.width, f.height, m.x,
                             m.y, m.w, m.h, &win)) {
    return {0, 0, 0, 0};
  }
  const PixelRect r = {std::max<int64_t>(win.dx0, 0), std::max<int64_t>(win.dy0, 0),
                       std::min<int64_t>(win.dx0 + (win.sx1 - win.sx0), f.width),
                       std::min<int64_t>(win.dy0 + (win.sy1 - win.sy0), f.height)};
  if (r.x0 >= r.x1 || r.y0 >= r.y1) return {0, 0, 0, 0};
  return r;
}

// The canvas rows of WindowRect.
RowSpan WindowRows(float left, float top, const STBRecord& record, const MapFrame& f) {
  const PixelRect r = WindowRect(left, top, record, f);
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

}  // namespace

class MapComposition::Bands {
 public:
  Bands(CTileCatalogue& catalogue, const MapRect& rect) : catalogue_(catalogue) {
    frame_.rect = rect;
  }

  bool Prepare();
  bool ComposeInto(MapSink& sink);
  const MapFrame& Frame() const { return frame_; }
  MapReport TakeReport() {
    if (!report_.Written()) {
      report_.bytesWritten = 0;
      report_.uncoveredPixels = 0;
      report_.mixedFolders.clear();
      report_.mixedPixels = 0;
    }
    return std::move(report_);
  }

 private:
  bool Fail(Reason reason) {
    report_.reason = reason;
    return false;
  }
  // The sink failed; it says why (one that gives no reason has failed to
  // write all the same).
  bool FailOutput() {
    const Reason why = sink_->LastReason();
    return Fail(why != Reason::kNone ? why : Reason::kWriteFailed);
  }
  // Records a marked tile that did not load in the report, once.
  void PassOver(MarkedTile& tile, Reason reason);
  // PassOver while the band is composed: of what the tile drew, only the
  // rows of the bands written before stay (south of the band).
  void PassOverFrom(MarkedTile& tile, Reason reason, const CanvasBand& band);
  // Puts how much of the written map no tile covers in the report.
  void CountUncovered();

  // Opens marked tiles in index order until one passes the tile's checks;
  // it gives the header and palette.
  bool FindFirstTile();
  // The canvas rows of every other marked tile, from its head.
  void PlanTiles();
  bool ComposeAndWrite(size_t stride);
  // The canvas pixels of the band just composed that its tiles covered.
  void BandCoverageOf(const RowSpan& rows, std::vector<PixelRect>* out) const;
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
  MapSink* sink_ = nullptr;
  MapFrame frame_;
  std::vector<MarkedTile> marked_;
  // Every tile is read through this one object, into one buffer it keeps.
  CSTBFile reader_;
  size_t firstIndex_ = 0;
  uint8_t firstInfo_[kInfoSize] = {};   // the first tile's header and palette
  float firstLeft_ = 0, firstTop_ = 0;  // and its corner
  std::vector<RowSpan> bands_;
  MapReport report_;
};

bool MapComposition::Bands::Prepare() {
  const MapRect& rect = frame_.rect;
  if (!rect.HasArea()) return Fail(Reason::kMapNoArea);
  if (catalogue_.Records().empty()) return Fail(Reason::kCatalogueEmpty);
  MarkTiles(catalogue_, rect);
  for (const STBRecord& record : catalogue_.Records()) {
    if (record.bSelected == 1) marked_.push_back({&record, {0, 0}, false, {}});
  }
  if (marked_.empty()) {
    LibraryBounds bounds;
    if (LibraryBoundsOf(catalogue_, &bounds)) report_.library = bounds;
    return Fail(Reason::kNoTile);
  }
  // A map of no pixel (W or H of 1 to 3 metres) would be a picture no
  // decoder opens: refused before any tile is read.
  int32_t width = 0, height = 0;
  if (rect.CanvasSize(&width, &height) && (width == 0 || height == 0)) {
    return Fail(Reason::kMapNoPixel);
  }
  if (!FindFirstTile()) return Fail(Reason::kNoTileReadable);
  // The size limits are checked only now: a rectangle that meets no usable
  // tile is reported as such, however large it is.
  if (!rect.CanvasSize(&frame_.width, &frame_.height)) {
    report_.fits = SuggestedSize(rect.w, rect.h);
    return Fail(Reason::kMapTooLarge);
  }
  report_.width = frame_.width;
  report_.height = frame_.height;
  const STBRecord& first = *marked_[firstIndex_].record;
  frame_.pixelWidth = PixelMetres(first.fRight - firstLeft_);
  frame_.pixelHeight = PixelMetres(firstTop_ - first.fBottom);
  // Where every other tile lands, from its head: the kind of output may
  // want it before any pixel is composed.
  PlanTiles();
  return true;
}

bool MapComposition::Bands::ComposeInto(MapSink& sink) {
  sink_ = &sink;
  std::vector<RowSpan> windows;
  for (const MarkedTile& tile : marked_) {
    if (!tile.failed && tile.rows.begin < tile.rows.end) windows.push_back(tile.rows);
  }
  const size_t stride = static_cast<size_t>(RowStride(frame_.width));
  if (stride > 0) {
    bands_ = PlanBands(windows, frame_.height, std::max<int32_t>(1, sink.MaxBandRows()));
  }
  if (!sink.Begin(frame_.width, frame_.height, frame_.info)) return FailOutput();
  if (!ComposeAndWrite(stride)) return false;
  if (!sink.Commit()) return FailOutput();
  report_.bytesWritten = sink.BytesWritten();
  report_.reason = Reason::kNone;
  CountUncovered();
  return true;
}

void MapComposition::Bands::PassOver(MarkedTile& tile, Reason reason) {
  tile.failed = true;
  report_.skipped.push_back({std::string(RecordPath(*tile.record)), reason});
}

void MapComposition::Bands::PassOverFrom(MarkedTile& tile, Reason reason, const CanvasBand& band) {
  PassOver(tile, reason);
  tile.drawn.y0 = std::max<int64_t>(tile.drawn.y0, int64_t{band.top} + band.rows);
  if (tile.drawn.y0 >= tile.drawn.y1) tile.drawn = {0, 0, 0, 0};
}

void MapComposition::Bands::CountUncovered() {
  std::vector<PixelRect> drawn;
  for (const MarkedTile& tile : marked_) drawn.push_back(tile.drawn);
  uint64_t covered = 0;
  if (!CoveredPixels(drawn, &covered)) return;
  const uint64_t pixels =
      static_cast<uint64_t>(frame_.width) * static_cast<uint64_t>(frame_.height);
  report_.uncoveredPixels = pixels - covered;
  std::vector<DrawnTile> tiles;
  for (const MarkedTile& tile : marked_) {
    if (tile.drawn.x0 < tile.drawn.x1) tiles.push_back({tile.drawn, RecordPath(*tile.record)});
  }
  MixedGround mixed;
  if (!FindMixedGround(tiles, &mixed) || mixed.pixels == 0) return;
  report_.mixedFolders = std::move(mixed.folders);
  report_.mixedPixels = mixed.pixels;
}

void MapComposition::Bands::PlanTiles() {
  for (size_t i = 0; i < marked_.size(); ++i) {
    MarkedTile& tile = marked_[i];
    if (tile.failed) continue;
    float left = firstLeft_, top = firstTop_;
    if (i != firstIndex_) {
      // The head alone tells where the tile lands. One that does not pass
      // the checks even so would not load whole either.
      Reason why = Reason::kNone;
      if (!reader_.OpenPart(tile.record->szPath, &why)) {
        PassOver(tile, why);
        continue;
      }
      left = reader_.Left();
      top = reader_.Top();
    }
    const PixelRect pixels = WindowRect(left, top, *tile.record, frame_);
    tile.rows = {static_cast<int32_t>(pixels.y0), static_cast<int32_t>(pixels.y1)};
    frame_.tiles.push_back({pixels, std::string(RecordPath(*tile.record))});
  }
  reader_.EndPart();
}

bool MapComposition::Bands::FindFirstTile() {
  for (size_t i = 0; i < marked_.size(); ++i) {
    Reason why = Reason::kNone;
    if (reader_.OpenPart(marked_[i].record->szPath, &why)) {
      std::memcpy(firstInfo_, reader_.InfoHeader(), kInfoSize);
      frame_.info = firstInfo_;
      firstLeft_ = reader_.Left();
      firstTop_ = reader_.Top();
      firstIndex_ = i;
      return true;
    }
    PassOver(marked_[i], why);
  }
  return false;
}

bool MapComposition::Bands::ComposeAndWrite(size_t stride) {
  // The sink's head goes out in one write with the first band, in the room
  // left before it.
  const size_t headRoom = sink_->HeadRoom();
  if (bands_.empty()) return true;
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
  std::vector<int32_t> fresh(static_cast<size_t>(tallest));

  // Declared after the buffers, so that it stops before they are freed. A
  // map of one band has nothing to overlap its write with.
  // What the tiles covered of each band goes with it, in two halves as
  // the pixels: the writer owns coverage[k % 2] as it owns band k's buffer.
  std::vector<PixelRect> coverage[2];
  size_t handedOver = 0;  // on the writer's side only
  BandWriter writer(
      [&](const uint8_t* data, size_t n) {
        sink_->BandCoverage(coverage[handedOver++ % 2]);
        return sink_->WriteRows(data, n);
      },
      bands_.size() > 1 ? BandWriter::Mode::kThread : BandWriter::Mode::kInline);
  for (size_t k = 0; k < bands_.size(); ++k) {
    const RowSpan& rows = bands_[k];
    // This buffer last held the band before last, which the writer gave
    // back when the last band was handed over.
    uint8_t* pixels = buffers[k % 2].get() + headRoom;
    const size_t bytes = stride * static_cast<size_t>(rows.end - rows.begin);
    const CanvasBand band{pixels,     fresh.data(),         frame_.width, frame_.height,
                          rows.begin, rows.end - rows.begin};
    if (!ComposeBand(band, rows)) return false;
    FinishBand(band);
    BandCoverageOf(rows, &coverage[k % 2]);
    if (!writer.Write(pixels, bytes)) return FailOutput();
  }
  return writer.Finish() || FailOutput();
}

void MapComposition::Bands::BandCoverageOf(const RowSpan& rows,
                                           std::vector<PixelRect>* out) const {
  out->clear();
  // Every tile still in the map that meets the band was composed into it
  // whole: one passed over on the way was left out of it (ComposeBand).
  for (const MarkedTile& tile : marked_) {
    if (tile.failed || !Meets(tile.rows, rows)) continue;
    const PixelRect r = {tile.drawn.x0, std::max<int64_t>(tile.drawn.y0, rows.begin),
                         tile.drawn.x1, std::min<int64_t>(tile.drawn.y1, rows.end)};
    if (r.x0 < r.x1 && r.y0 < r.y1) out->push_back(r);
  }
}

bool MapComposition::Bands::ComposeBand(const CanvasBand& band, const RowSpan& rows) {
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

MapComposition::Bands::TileOutcome MapComposition::Bands::ComposeTile(MarkedTile& tile, const CanvasBand& band) {
  const MapRect& g = frame_.rect;
  const STBRecord& record = *tile.record;
  Reason why = Reason::kNone;
  if (!reader_.OpenPart(record.szPath, &why)) {
    PassOverFrom(tile, why, band);
    return TileOutcome::kPassedOver;
  }
  const float left = reader_.Left(), top = reader_.Top();
  // A file replaced while the map is being made may land elsewhere than its
  // head said a moment ago; later bands go by the file now.
  tile.rows = WindowRows(left, top, record, frame_);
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
  if (tile.drawn.x0 >= tile.drawn.x1) tile.drawn = WindowRect(left, top, record, frame_);
  return TileOutcome::kComposed;
}


MapComposition::MapComposition(CTileCatalogue& catalogue, const MapRect& rect)
    : bands_(std::make_unique<Bands>(catalogue, rect)) {}
MapComposition::~MapComposition() = default;
bool MapComposition::Prepare() { return bands_->Prepare(); }
const MapFrame& MapComposition::Frame() const { return bands_->Frame(); }
bool MapComposition::ComposeInto(MapSink& sink) { return bands_->ComposeInto(sink); }
MapReport MapComposition::TakeReport() { return bands_->TakeReport(); }
