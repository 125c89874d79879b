// Layout: docs/formats/png.md.
#include "export/PngChunks.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

// Shifts give the same bytes whatever the host's byte order: 300 is stored as 00 00 01 2C.
void StoreBig32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

bool PngChunkWriter::Signature() {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Counted before the write, so the total holds only if the writes succeed; PngSink reads it
  // after its file is committed.
  written_ += sizeof kSignature;
  return file_.Write(kSignature, sizeof kSignature);
}

bool PngChunkWriter::Header(int32_t width, int32_t height, uint8_t bitDepth, uint8_t colourType) {
  uint8_t ihdr[13];
  StoreBig32(ihdr, static_cast<uint32_t>(width));
  StoreBig32(ihdr + 4, static_cast<uint32_t>(height));
  ihdr[8] = bitDepth;
  ihdr[9] = colourType;
  ihdr[10] = ihdr[11] = ihdr[12] = 0;  // deflate, adaptive filtering, no interlace
  return Chunk("IHDR", ihdr, sizeof ihdr);
}

bool PngChunkWriter::Chunk(const char type[4], const void* body, size_t n) {
  uint8_t head[8];
  StoreBig32(head, static_cast<uint32_t>(n));
  std::memcpy(head + 4, type, 4);
  uLong crc = crc32(0L, head + 4, 4);
  // zlib's lengths are 32-bit: a body is taken in pieces of 1 GiB.
  const auto* p = static_cast<const uint8_t*>(body);
  // The loop does not run when n is 0, which matters for a null body: zlib's crc32 answers a null
  // buffer with its initial value, and the type's CRC would be lost.
  for (size_t done = 0; done < n;) {
    const size_t step = std::min<size_t>(n - done, size_t{1} << 30);
    crc = crc32(crc, p + done, static_cast<uInt>(step));
    done += step;
  }
  uint8_t tail[4];
  StoreBig32(tail, static_cast<uint32_t>(crc));
  // The framing is 12 bytes, four each for length, type and CRC, so an empty IEND counts 12.
  written_ += 12 + n;
  return file_.Write(head, 8) && (n == 0 || file_.Write(body, n)) && file_.Write(tail, 4);
}
