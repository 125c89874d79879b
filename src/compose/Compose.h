// Map composition: a rectangle in metres (compose/MapRect.h) becomes a 4-bit
// picture built from every catalogued tile it meets, at 1024 pixels per
// 3251 metres, handed band by band to a MapSink. Composition never sees a
// path: which file the bands go into is the sink's, and which sink is the
// map writer's (output/WriteMap.h).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/Catalogue.h"
#include "compose/Coverage.h"
#include "compose/MapRect.h"
#include "compose/MapSink.h"

// Sets bSelected of every record: 1 when its extent overlaps the rectangle
// with positive area. A record whose edges are not finite or do not fit 32
// bits meets nothing. Always 1.
int MarkTiles(CTileCatalogue& catalogue, const MapRect& rect);
// The rule MarkTiles applies to one record.
bool RecordMeetsRect(const STBRecord& record, const MapRect& rect);

// The box every catalogued tile lies within, in metres, its edges truncated
// as MarkTiles takes them.
struct LibraryBounds {
  int64_t west = 0, south = 0, east = 0, north = 0;
};
// Returns 0, *out untouched, when no record has finite 32-bit edges.
int LibraryBoundsOf(const CTileCatalogue& catalogue, LibraryBounds* out);

// A part of a map's pixels as both front ends say it: in tenths of a
// percent, rounded to the nearest with halves up ("37.5"), except that a part
// of more than none but under a thousandth of the whole is "under 0.1".
struct PixelShare {
  bool underTenth = false;  // more than none, and under 0.1 %
  int32_t tenths = 0;       // otherwise the share in tenths of a percent, 1 to 1000
  // "37.5", "100.0"; with underTenth, "0.1" (which the words put "under").
  std::string Percent() const;
};
// The share of part in whole, or nothing when part or whole is 0 (nothing
// to say). part must not exceed whole.
std::optional<PixelShare> ShareOf(uint64_t part, uint64_t whole);

// What one map request did: what the dialog and tessary-cli tell their user.
struct MapReport {
  Reason reason = Reason::kNone;  // kNone: the map (and any file beside it) were written
  int32_t width = 0, height = 0;  // the canvas in pixels, once its size was accepted
  uint64_t bytesWritten = 0;      // the output's length, when written
  std::vector<PassedOverFile> skipped;  // marked tiles that did not load, in catalogue order
  uint64_t uncoveredPixels = 0;  // pixels of the written map under no tile: colour 0
  OutputSize size;  // the output's size, once its kind was chosen and the canvas accepted
  // Where tiles of different folders overlap in the written map, ORed
  // together (compose/FolderOverlap.h): those folders, and the pixels.
  std::vector<std::string> mixedFolders;
  uint64_t mixedPixels = 0;
  std::optional<LibraryBounds> library;  // with kNoTile: where the catalogue's tiles lie
  std::optional<SizeThatFits> fits;      // with kMapTooLarge: what would fit instead
  // A written print whose GPS track runs beyond the rectangle: the sheets
  // show it cut at the frame.
  bool trackCut = false;

  bool Written() const { return reason == Reason::kNone; }
  // Of a written map: the share of its pixels under no tile, and the share
  // where tiles of different folders overlap; nothing when there is none.
  std::optional<PixelShare> UncoveredShare() const;
  std::optional<PixelShare> MixedShare() const;
};

// What a map is before any pixel of it is composed: what a sink needs to
// begin.
struct MapFrame {
  MapRect rect;
  int32_t width = 0, height = 0;  // the canvas in pixels
  // The first marked tile that loads: its 104-byte info header and palette,
  // of which only the palette is the map's own (tiles/BitmapInfo.h), held
  // by the composition ...
  const uint8_t* info = nullptr;
  // ... and its metres per pixel as its pixels are copied, eastward and
  // southward: its extent over 1024 pixels (the nominal scale when that
  // extent is empty or not finite).
  double pixelWidth = 0, pixelHeight = 0;
  // Each marked tile that reads, in catalogue order, and the canvas pixels
  // it lands on, within the canvas (from the corner its head gives; empty
  // when none): for a kind that cuts its output by tile.
  struct Tile {
    PixelRect pixels;
    std::string path;
  };
  std::vector<Tile> tiles;
};

// One map's composition, in two steps: Prepare, then ComposeInto.
//
// The map is composed in horizontal bands, south first as a bitmap file
// stores its rows, and each band is handed to the sink while the next is
// composed; memory grows with the map's width, not its height. Bands are
// planned from each marked tile's own corner, read from its head, so the
// result is byte for byte the one of composing the whole canvas at once
// even when a file was replaced since the scan.
class MapComposition {
 public:
  // The catalogue is borrowed and must outlive this object.
  MapComposition(CTileCatalogue& catalogue, const MapRect& rect);
  ~MapComposition();
  MapComposition(const MapComposition&) = delete;
  MapComposition& operator=(const MapComposition&) = delete;

  // Marks the tiles and reads the heads it needs; no pixel is composed. The
  // refusals, in this order: a rectangle of no area (kMapNoArea), an empty
  // catalogue (kCatalogueEmpty), a rectangle that meets no record (kNoTile),
  // one of no pixel (kMapNoPixel, before any tile is read), marked tiles
  // none of which loads (kNoTileReadable), a map beyond the limits of
  // MapCanvasSize (kMapTooLarge). False with the report's reason set.
  bool Prepare();
  // After a successful Prepare.
  const MapFrame& Frame() const;

  // Composes the map into sink: Begin, the bands, Commit. False, with the
  // report's reason the sink's LastReason (kWriteFailed when it gives
  // none), or kOutOfMemory, when the map was not put in place. Only after a
  // successful Prepare, once.
  bool ComposeInto(MapSink& sink);

  // The report: what was passed over so far and why the last step failed.
  // A map not written has no size in bytes or uncovered share.
  MapReport TakeReport();

 private:
  class Bands;
  std::unique_ptr<Bands> bands_;
};
