// A PDF image's rows through zlib, in pieces that are deflated apart and
// joined later (docs/formats/pdf.md#the-image). Rows are stored top row
// first, each after its PNG filter byte: Up (the difference from the row
// above), or None (the row as it is) for a row that Up does not make
// shorter and for a piece's first row when the row above it is not at hand. Each piece is raw
// deflate from an empty window with the run-length strategy, ended on a byte by a sync flush (an
// empty stored block that is not final); the pieces in order between Header() and Trailer() are one
// zlib stream of all their rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Reason.h"

struct z_stream_s;

namespace pdf {

class ImageDeflater {
 public:
  ImageDeflater() = default;
  ~ImageDeflater();
  ImageDeflater(const ImageDeflater&) = delete;
  ImageDeflater& operator=(const ImageDeflater&) = delete;

  // A piece's bytes and the Adler-32 and length of what it holds inflated:
  // its rows with their filter bytes.
  struct Piece {
    std::vector<uint8_t> data;
    uint32_t adler = 1;
    uint64_t inflated = 0;
  };

  // A piece's rows, each `bytes` long: count rows from top, its northmost,
  // the next row south `step` bytes from each (negative for rows stored
  // south first, as a bitmap's are), and then tail, when it is not null: a
  // row kept from elsewhere that lies south of them. above is the row north
  // of the piece, or null when that row is not at hand.
  struct Rows {
    const uint8_t* top;
    int32_t count;
    ptrdiff_t step;
    size_t bytes;
    const uint8_t* above;
    const uint8_t* tail;
  };
  // Deflates the rows into *out (its data replaced). False, *out
  // untouched, when zlib cannot start (kOutOfMemory).
  bool Deflate(const Rows& rows, Piece* out);

  Reason LastReason() const { return reason_; }

  // The image dictionary's entries that say how the rows are coded, for an
  // image `columns` pixels wide of 4-bit samples.
  static std::string DecodeEntries(int32_t columns);
  // What stands before the first piece, and after the last: the Adler-32
  // of every piece's inflated bytes in stream order.
  static std::vector<uint8_t> Header();
  static std::vector<uint8_t> Trailer(uint32_t adler);
  // The Adler-32 of a piece followed by what came after it (lengthAfter
  // bytes whose Adler-32 is adlerAfter): pieces are often made last first.
  static uint32_t Prepend(uint32_t piece, uint32_t adlerAfter, uint64_t lengthAfter);

 private:
  z_stream_s* zs_ = nullptr;
  std::vector<uint8_t> filtered_;  // the piece's rows with their filter bytes
  std::vector<uint8_t> deflated_;  // what deflate makes of them
  Reason reason_ = Reason::kNone;
};

}  // namespace pdf
