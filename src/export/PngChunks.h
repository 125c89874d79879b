// PNG's framing, shared by every PNG we write (docs/formats/png.md): the
// signature, then chunks of a big-endian 32-bit length, a 4-letter type,
// the body and the CRC-32 of type and body.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/File.h"

// Big-endian, as every PNG field is.
void StoreBig32(uint8_t* p, uint32_t v);

// Writes the signature and chunks into a file being replaced; the file is
// borrowed and its LastReason tells why a write failed.
class PngChunkWriter {
 public:
  explicit PngChunkWriter(platform::FileReplacement& file) : file_(file) {}

  bool Signature();
  // IHDR: deflate, adaptive filtering, no interlace.
  bool Header(int32_t width, int32_t height, uint8_t bitDepth, uint8_t colourType);
  // One chunk; body may be null when n is 0. n must be under 2^31.
  bool Chunk(const char type[4], const void* body, size_t n);
  // Bytes written so far, the signature included.
  uint64_t Written() const { return written_; }

 private:
  platform::FileReplacement& file_;
  uint64_t written_ = 0;
};
