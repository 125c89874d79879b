// Layout: docs/formats/png.md, "The map window's picture".
#include "view/PngFile.h"

#include <zlib.h>

#include <vector>

#include "export/PngChunks.h"
#include "platform/File.h"

namespace view {
namespace {

constexpr size_t kChunkData = 1 << 16;  // IDAT chunks of this much, the last shorter

}  // namespace

bool WriteRgbPng(const char* path, const PixelBuffer& picture, Reason* reason) {
  auto fail = [&](Reason r) {
    if (reason) *reason = r;
    return false;
  };
  if (picture.width < 1 || picture.height < 1) return fail(Reason::kMapNoPixel);
  platform::FileReplacement file;
  if (!file.Begin(path)) return fail(file.LastReason());
  PngChunkWriter chunks(file);
  // 8 bits a channel, RGB.
  if (!chunks.Signature() || !chunks.Header(picture.width, picture.height, 8, 2))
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
        written = written && chunks.Chunk("IDAT", pending.data(), pending.size());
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
  if (!pending.empty() && !chunks.Chunk("IDAT", pending.data(), pending.size()))
    return fail(file.LastReason());
  if (!chunks.Chunk("IEND", nullptr, 0) || !file.Commit()) return fail(file.LastReason());
  return true;
}

}  // namespace view
