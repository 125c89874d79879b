// Layout: docs/formats/png.md, "The map window's picture".
#include "view/PngFile.h"

#include <zlib.h>

#include <cstring>
#include <vector>

#include "platform/Bytes.h"
#include "platform/File.h"

namespace view {
namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr size_t kChunkData = 1 << 16;  // IDAT chunks of this much, the last shorter

void StoreBE32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

// One chunk: length, type, data, CRC of type and data, big-endian.
bool WriteChunk(platform::FileReplacement& file, const char type[4], const uint8_t* data, size_t n) {
  uint8_t head[8];
  StoreBE32(head, static_cast<uint32_t>(n));
  std::memcpy(head + 4, type, 4);
  uLong crc = crc32(0L, head + 4, 4);
  if (n) crc = crc32(crc, data, static_cast<uInt>(n));
  uint8_t tail[4];
  StoreBE32(tail, static_cast<uint32_t>(crc));
  return file.Write(head, 8) && (n == 0 || file.Write(data, n)) && file.Write(tail, 4);
}

}  // namespace

bool WriteRgbPng(const char* path, const PixelBuffer& picture, Reason* reason) {
  auto fail = [&](Reason r) {
    if (reason) *reason = r;
    return false;
  };
  if (picture.width < 1 || picture.height < 1) return fail(Reason::kMapNoPixel);
  platform::FileReplacement file;
  if (!file.Begin(path)) return fail(file.LastReason());
  uint8_t ihdr[13];
  StoreBE32(ihdr, static_cast<uint32_t>(picture.width));
  StoreBE32(ihdr + 4, static_cast<uint32_t>(picture.height));
  ihdr[8] = 8;   // bits a channel
  ihdr[9] = 2;   // RGB
  ihdr[10] = 0;  // deflate
  ihdr[11] = 0;  // adaptive filtering
  ihdr[12] = 0;  // no interlace
  if (!file.Write(kSignature, sizeof kSignature) || !WriteChunk(file, "IHDR", ihdr, sizeof ihdr))
    return fail(file.LastReason());

  // One zlib stream of the filtered rows, Z_RLE (runs alone, no search
  // for matches: a map's rows are runs, and it is several times faster),
  // written out in IDAT chunks as its buffer fills.
  std::vector<uint8_t> pending(kChunkData);
  z_stream zs{};
  if (deflateInit2(&zs, Z_BEST_SPEED, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK) return fail(Reason::kOutOfMemory);
  zs.next_out = pending.data();
  zs.avail_out = static_cast<uInt>(pending.size());
  bool written = true;
  auto pump = [&](int flush) {
    for (;;) {
      const int status = deflate(&zs, flush);
      if (status == Z_STREAM_ERROR) return false;
      if (zs.avail_out == 0) {
        written = written && WriteChunk(file, "IDAT", pending.data(), pending.size());
        zs.next_out = pending.data();
        zs.avail_out = static_cast<uInt>(pending.size());
        continue;
      }
      if (flush == Z_FINISH ? status == Z_STREAM_END : zs.avail_in == 0) return written;
    }
  };
  const size_t rowBytes = 3 * static_cast<size_t>(picture.width);
  std::vector<uint8_t> row(1 + rowBytes), above(rowBytes, 0), line(rowBytes);
  bool ok = true;
  for (int32_t y = 0; y < picture.height && ok; ++y) {
    const uint32_t* src = picture.pixels.data() + static_cast<size_t>(y) * picture.width;
    for (int32_t x = 0; x < picture.width; ++x) {
      line[3 * x] = static_cast<uint8_t>(RedOf(src[x]));
      line[3 * x + 1] = static_cast<uint8_t>(GreenOf(src[x]));
      line[3 * x + 2] = static_cast<uint8_t>(BlueOf(src[x]));
    }
    row[0] = y == 0 ? 0 : 2;  // None, then Up: each byte less the one above it
    for (size_t i = 0; i < rowBytes; ++i) row[1 + i] = static_cast<uint8_t>(line[i] - above[i]);
    zs.next_in = row.data();
    zs.avail_in = static_cast<uInt>(row.size());
    ok = pump(Z_NO_FLUSH);
    above.swap(line);
  }
  ok = ok && pump(Z_FINISH);
  const size_t tail = pending.size() - zs.avail_out;
  deflateEnd(&zs);
  if (!ok) return fail(written ? Reason::kOutOfMemory : file.LastReason());
  pending.resize(tail);
  if (!pending.empty() && !WriteChunk(file, "IDAT", pending.data(), pending.size()))
    return fail(file.LastReason());
  if (!WriteChunk(file, "IEND", nullptr, 0) || !file.Commit()) return fail(file.LastReason());
  return true;
}

}  // namespace view
