// zlib's deflate behind a fixed output buffer, for the PDF's drawings (the
// images are deflated in pieces, pdf/ImageDeflater.h): data goes in in any
// pieces, and each buffer of deflated bytes goes out to a function as soon
// as it is full, so nothing grows with the data's length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/Reason.h"

struct z_stream_s;

namespace pdf {

class Deflater {
 public:
  // Takes each piece of deflated output; false stops the deflater.
  using Output = std::function<bool(const uint8_t* data, size_t n)>;

  Deflater() = default;
  ~Deflater();
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  // Starts a zlib stream (header, data, Adler-32), on the state of the one
  // before if there was one. False (kOutOfMemory) when zlib cannot start.
  bool Begin(Output out);
  // Deflates n bytes.
  bool Put(const void* data, size_t n);
  // Deflates what comes from now on at zlib's fastest level, what came
  // before at the default one: for a stream found long (a long track's
  // drawing), where the default level would cost seconds.
  bool Fastest();
  // Ends the stream with its final block and trailer.
  bool Finish();

  Reason LastReason() const { return reason_; }

 private:
  // Frees zlib's state.
  void End();
  // Runs deflate with this flush mode until it wants more input.
  bool Run(int flush);

  z_stream_s* zs_ = nullptr;
  Output out_;
  std::vector<uint8_t> buffer_;
  Reason reason_ = Reason::kNone;
};

}  // namespace pdf
