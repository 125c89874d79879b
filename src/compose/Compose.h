// Map composition: a rectangle in metres (west X, north Y, width W eastward,
// height H southward) becomes a 4-bit bitmap built from every catalogued
// tile it meets, at 1024 pixels per 3251 metres.
#pragma once

#include <cstdint>
#include <functional>

#include "catalogue/Catalogue.h"
#include "tiles/STBFile.h"

// A tile's nominal extent in metres, for kMosaicSize pixels either way.
inline constexpr int32_t kTileMetres = 3251;

// Sets bSelected of every record: 1 when its extent overlaps the rectangle
// with positive area. A record whose edges are not finite or do not fit 32
// bits meets nothing. Always 1.
int MarkTiles(CTileCatalogue& catalogue, int32_t x, int32_t y, int32_t w, int32_t h);

// Composes the map and writes it to pszPath. Returns 1 when the file was
// written. Shows IDS_NO_MAP through the catalogue's host when no tile could
// be used (kNoTile); every other failure is only its result, with *reason
// (may be null) saying why, and leaves the earlier file at pszPath as it
// was. A map beyond the limits of MapCanvasSize (kMapTooLarge) is refused
// before any pixel is written, and one of no pixel (kMapNoPixel) before any
// tile is read. Each marked tile that does not load is named to the host's
// PassOver, and a written map's share that no tile covers to ShowUncovered.
//
// The map is composed in horizontal bands, south first as the file stores
// its rows, and each band is written while the next is composed; memory
// grows with the map's width, not its height. The result is byte for byte
// the one of composing the whole canvas at once.
int GenerateMap(CTileCatalogue& catalogue, const char* pszPath, int32_t x, int32_t y, int32_t w,
                int32_t h, Reason* reason = nullptr);

struct MapOptions {
  // Also write the map's world file (compose/WorldFile.h) beside it. Both
  // are written whole before either is put in place, the map first: when
  // anything about the map fails, neither file changes. Only a world file
  // that cannot be put in place after the map was (its rename failing a
  // moment after the map's succeeded) leaves the new map beside the earlier
  // world file; the result is then 0.
  bool worldFile = false;
  // Rows per band at most. One tile's height lets every tile meet two bands
  // at most; tests take fewer to cross many band edges on small maps.
  int32_t bandRows = kMosaicSize;
  // Called on the calling thread after band `band` (0 the southernmost) was
  // handed to the writer: for tests that change the library mid-map.
  std::function<void(int32_t band)> bandDone;
};
int GenerateMapWith(CTileCatalogue& catalogue, const char* pszPath, int32_t x, int32_t y, int32_t w,
                    int32_t h, const MapOptions& options, Reason* reason = nullptr);

// GenerateMapWith, the map handed band by band to sink instead of written as
// a bitmap file (options.worldFile is not looked at). Failures as there; a
// failing sink gives its own LastReason.
class MapSink;
int GenerateMapInto(CTileCatalogue& catalogue, MapSink* sink, int32_t x, int32_t y, int32_t w,
                    int32_t h, const MapOptions& options, Reason* reason = nullptr);

// The canvas of a w × h metre map: (w × 1024) / 3251 by (h × 1024) / 3251
// pixels, truncated. Returns 0 for a size no map can have: negative, a
// product beyond 32 bits, or a bitmap file longer than its 32-bit length
// field can say. The outputs are written only on success.
int MapCanvasSize(int32_t w, int32_t h, int32_t* pnWidth, int32_t* pnHeight);
