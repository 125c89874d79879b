// zlib's deflate behind a fixed output buffer, for the PDF's streams: data
// goes in in any pieces, and each buffer of deflated bytes goes out to a
// function as soon as it is full, so nothing grows with the data's length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/Reason.h"

struct z_stream_s;

namespace print {

class Deflater {
 public:
  // Takes each piece of deflated output; false stops the deflater.
  using Output = std::function<bool(const uint8_t* data, size_t n)>;

  Deflater() = default;
  ~Deflater();
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  // What the data is, which decides how deflate looks for repeats.
  enum class Data {
    kText,    // PDF's own content: repeats anywhere in the window
    kPixels,  // a map's rows: runs of one byte, found much faster
  };
  // Starts a zlib stream (header, data, Adler-32), or with raw a bare
  // deflate one. False (kOutOfMemory) when zlib cannot start.
  bool Begin(bool raw, Data data, Output out);
  // Deflates n bytes.
  bool Put(const void* data, size_t n);
  // Ends the stream with its final block (and trailer, unless raw).
  bool Finish();
  // Ends what was put so far on a byte boundary with an empty stored block
  // but no final one, and starts afresh with nothing to refer back to: what
  // comes next may follow these bytes anywhere in another raw stream.
  bool EndPiece();
  // Frees zlib's state; Begin may start again.
  void End();

  Reason LastReason() const { return reason_; }

 private:
  // Runs deflate with this flush mode until it wants more input.
  bool Run(int flush);

  z_stream_s* zs_ = nullptr;
  Output out_;
  std::vector<uint8_t> buffer_;
  Reason reason_ = Reason::kNone;
};

}  // namespace print
