// Where a composed map goes: the bands of map composition handed over as
// they are composed, so that no output ever holds the whole map. A bitmap
// file, a PDF print and the other kinds of output are each a sink; the map
// writer (output/WriteMap.h) picks one by the output's name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "compose/Coverage.h"
#include "platform/Reason.h"
#include "tiles/TileLayout.h"

// How large an output would be, in the figure its kind is measured by, and
// the most of it written without being asked for (output/OutputKinds.h):
// for the runaway maps one stray point or a size typed in the wrong unit
// would make.
struct OutputSize {
  enum class Unit : uint8_t { kBytes, kSheets, kImages };
  Unit unit = Unit::kBytes;
  uint64_t figure = 0;
  uint64_t limit = UINT64_MAX;
  // Beyond this much the output is written with a warning: more than most
  // of the devices it is for show (a Garmin custom map's images).
  uint64_t warnAbove = UINT64_MAX;

  bool BeyondWarning() const { return figure > warnAbove; }
};

class MapSink {
 public:
  virtual ~MapSink() = default;

  // Called once, before any band, with the map's size in pixels and the
  // first loaded tile's 104-byte info header and palette (tiles/BitmapInfo.h),
  // of which only the palette is the map's own.
  virtual bool Begin(int32_t width, int32_t height, const uint8_t* info) = 0;
  // The next band: whole rows, south first as the bitmap stores them, each
  // RowStride(width) bytes, the left pixel of a pair in the high nibble.
  // Called in order, never two at once, perhaps on another thread than
  // Begin; the bytes are the caller's again when it returns. Before the
  // first band's rows lie HeadRoom() bytes that are the sink's to fill
  // (and write with the band in one go); before later bands, none.
  virtual bool WriteRows(const uint8_t* rows, size_t bytes) = 0;
  // Right before each WriteRows, on its thread: the band's pixels that
  // tiles were copied to, as canvas rectangles (rows from the map's north
  // edge) that may overlap. Every other pixel of the band is colour 0 for
  // want of a tile. The rectangles are the caller's again on return.
  virtual void BandCoverage(std::span<const PixelRect> drawn) { (void)drawn; }
  // Every band was handed over: puts the output in place.
  virtual bool Commit() = 0;
  // Why Begin, WriteRows or Commit returned false.
  virtual Reason LastReason() const = 0;
  // The length of the output put in place by Commit, in bytes.
  virtual uint64_t BytesWritten() const = 0;

  // Bytes left free in front of the first band, asked once before Begin.
  virtual size_t HeadRoom() const { return 0; }
  // The most rows a band may have (at least 1), asked once before Begin.
  // One tile's height lets every tile meet two bands at most.
  virtual int32_t MaxBandRows() const { return kMosaicSize; }
};
