// Where a composed map goes when it is not a bitmap file: the bands of
// map generation handed over as they are composed, so that the output, like
// the bitmap, never holds the whole map.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Reason.h"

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
  // Begin; the bytes are the caller's again when it returns.
  virtual bool WriteRows(const uint8_t* rows, size_t bytes) = 0;
  // Every band was handed over: puts the output in place.
  virtual bool Commit() = 0;
  // Why Begin, WriteRows or Commit returned false.
  virtual Reason LastReason() const = 0;
  // The length of the output put in place by Commit, in bytes.
  virtual uint64_t BytesWritten() const = 0;
};
