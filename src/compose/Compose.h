// Map composition: a rectangle in metres (west X, north Y, width W eastward,
// height H southward) becomes a 4-bit bitmap built from every catalogued
// tile it meets, at 1024 pixels per 3251 metres.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "catalogue/Catalogue.h"
#include "tiles/STBFile.h"

// Sets bSelected of every record: 1 when its extent overlaps the rectangle
// with positive area. A record whose edges are not finite or do not fit 32
// bits meets nothing. Always 1.
int MarkTiles(CTileCatalogue& catalogue, int32_t x, int32_t y, int32_t w, int32_t h);

struct MapOptions {
  // Also write the map's world file (compose/WorldFile.h) beside it. Both
  // are written whole before either is put in place, the map first: when
  // anything about the map fails, neither file changes. Only a world file
  // that cannot be put in place after the map was (its rename failing a
  // moment after the map's succeeded) leaves the new map beside the earlier
  // world file; the result is then a failure.
  bool worldFile = false;
  // Rows per band at most. One tile's height lets every tile meet two bands
  // at most; tests take fewer to cross many band edges on small maps.
  int32_t bandRows = kMosaicSize;
  // Called on the calling thread after band `band` (0 the southernmost) was
  // handed to the writer: for tests that change the library mid-map.
  std::function<void(int32_t band)> bandDone;
};

// What one map request did: what the dialog and tessary-cli tell their user.
struct MapReport {
  Reason reason = Reason::kNone;  // kNone: the map (and its world file) were written
  int32_t width = 0, height = 0;  // the canvas in pixels, once its size was accepted
  uint64_t bytesWritten = 0;      // the bitmap file's length, when written
  std::vector<PassedOverFile> skipped;  // marked tiles that did not load, in catalogue order
  uint64_t uncoveredPixels = 0;  // pixels of the written map under no tile: colour 0

  bool Written() const { return reason == Reason::kNone; }
};

// Composes the map and writes it to pszPath. What went wrong is the report's
// reason, checked in this order: a rectangle of no area (kMapNoArea), an
// empty catalogue (kCatalogueEmpty), a rectangle that meets no record
// (kNoTile), one of no pixel (kMapNoPixel, before any tile is read), marked
// tiles none of which loads (kNoTileReadable), a map beyond the limits of
// MapCanvasSize (kMapTooLarge, before any pixel is written), an output path
// that names the catalogue file, a catalogued tile or a file that reads as
// a tile (kOutputNamesCatalogue, kOutputNamesTile: kept whole), then the
// writing itself. On any failure the earlier file at pszPath is as it was.
//
// The map is composed in horizontal bands, south first as the file stores
// its rows, and each band is written while the next is composed; memory
// grows with the map's width, not its height. Bands are planned from each
// marked tile's own corner, read from its head, so the result is byte for
// byte the one of composing the whole canvas at once even when a file was
// replaced since the scan.
MapReport GenerateMap(CTileCatalogue& catalogue, const char* pszPath, int32_t x, int32_t y,
                      int32_t w, int32_t h, const MapOptions& options = {});

// Why the existing file at path must not be replaced by a map or world file:
// kOutputNamesCatalogue when it is the catalogue's own file,
// kOutputNamesTile when the catalogue lists it as a tile or it reads as one;
// kNone otherwise, also when nothing is there.
Reason ProtectedOutput(const CTileCatalogue& catalogue, const char* path);

// GenerateMap, the map handed band by band to sink instead of written as a
// bitmap file (options.worldFile is not looked at); pszPath is where the
// sink writes, which is refused as GenerateMap refuses it. Failures as
// there; a failing sink gives its own LastReason, and bytesWritten is the
// sink's BytesWritten.
class MapSink;
MapReport GenerateMapInto(CTileCatalogue& catalogue, MapSink* sink, const char* pszPath,
                          int32_t x, int32_t y, int32_t w, int32_t h, const MapOptions& options);

// The canvas of a w × h metre map: (w × 1024) / 3251 by (h × 1024) / 3251
// pixels, truncated. Returns 0 for a size no map can have: negative, a
// product beyond 32 bits, or a bitmap file longer than its 32-bit length
// field can say. The outputs are written only on success.
int MapCanvasSize(int32_t w, int32_t h, int32_t* pnWidth, int32_t* pnHeight);
