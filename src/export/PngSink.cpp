// PNG writing: docs/formats/png.md.
#include "export/PngSink.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "tiles/BitmapInfo.h"

namespace {

void PutBig32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

// A chunk's body may be split over several calls; the CRC covers its type
// and body.
class ChunkWriter {
 public:
  explicit ChunkWriter(platform::FileReplacement& file) : file_(file) {}

  bool Chunk(const char* type, const void* body, size_t n) {
    uint8_t head[8];
    PutBig32(head, static_cast<uint32_t>(n));
    std::memcpy(head + 4, type, 4);
    uLong crc = crc32(0L, head + 4, 4);
    // zlib's lengths are 32-bit: a body is taken in pieces of 1 GiB.
    const auto* p = static_cast<const uint8_t*>(body);
    for (size_t done = 0; done < n;) {
      const size_t step = std::min<size_t>(n - done, size_t{1} << 30);
      crc = crc32(crc, p + done, static_cast<uInt>(step));
      done += step;
    }
    uint8_t tail[4];
    PutBig32(tail, static_cast<uint32_t>(crc));
    written_ += 12 + n;
    return file_.Write(head, 8) && (n == 0 || file_.Write(body, n)) && file_.Write(tail, 4);
  }
  uint64_t written() const { return written_; }

 private:
  platform::FileReplacement& file_;
  uint64_t written_ = 0;
};

// The largest chunk body written; PNG allows 2^31 − 1 bytes.
constexpr size_t kChunkBody = size_t{1} << 30;

}  // namespace

bool PngSink::Begin(int32_t width, int32_t height, const uint8_t* info) {
  width_ = width;
  height_ = height;
  // The bitmap keeps blue, green, red and a reserved byte per colour.
  for (int c = 0; c < 16; ++c) {
    const uint8_t* quad = info + sizeof(BITMAPINFOHEADER) + 4 * c;
    palette_[3 * c] = quad[2];
    palette_[3 * c + 1] = quad[1];
    palette_[3 * c + 2] = quad[0];
  }
  if (!file_.Begin(path_.c_str())) return Fail(file_.LastReason());
  return true;
}

bool PngSink::WriteRows(const uint8_t* rows, size_t bytes) {
  const size_t stride = static_cast<size_t>(RowStride(width_));
  const size_t rowBytes = (static_cast<size_t>(width_) + 1) / 2;
  const size_t count = bytes / stride;
  // Each row: a filter byte, then its pixels. The band's top row has its
  // northern neighbour in a later band and goes unfiltered (type 0); every
  // other row takes the difference to the row above (type 2, "Up"), which a
  // map's vertical runs turn into zeros.
  std::vector<uint8_t> filtered(count * (rowBytes + 1));
  for (size_t j = 0; j < count; ++j) {
    const uint8_t* cur = rows + (count - 1 - j) * stride;
    uint8_t* out = filtered.data() + j * (rowBytes + 1);
    if (j == 0) {
      out[0] = 0;
      std::memcpy(out + 1, cur, rowBytes);
      continue;
    }
    const uint8_t* above = cur + stride;
    out[0] = 2;
    for (size_t k = 0; k < rowBytes; ++k) out[1 + k] = static_cast<uint8_t>(cur[k] - above[k]);
  }

  Piece piece;
  piece.length = filtered.size();
  piece.adler = 1;
  z_stream z{};
  // Raw deflate, a stream of its own per band: the bands are joined in the
  // other order by Commit, which no back-reference between them survives.
  if (deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_RLE) != Z_OK) return Fail(Reason::kOutOfMemory);
  piece.deflated.resize(deflateBound(&z, static_cast<uLong>(filtered.size())) + 16);
  z.next_in = filtered.data();
  z.next_out = piece.deflated.data();
  z.avail_out = static_cast<uInt>(piece.deflated.size());
  bool ok = true;
  for (size_t done = 0; ok && done < filtered.size();) {
    const size_t step = std::min<size_t>(filtered.size() - done, size_t{1} << 30);
    piece.adler = static_cast<uint32_t>(adler32(piece.adler, filtered.data() + done,
                                                static_cast<uInt>(step)));
    z.avail_in = static_cast<uInt>(step);
    ok = deflate(&z, Z_NO_FLUSH) == Z_OK;
    done += step;
  }
  // A sync flush ends the piece on a byte, in a block that is not the last.
  ok = ok && deflate(&z, Z_SYNC_FLUSH) == Z_OK;
  piece.deflated.resize(z.total_out);
  deflateEnd(&z);
  if (!ok) return Fail(Reason::kOutOfMemory);
  rowsDone_ += static_cast<int32_t>(count);
  pieces_.push_back(std::move(piece));
  return true;
}

bool PngSink::Commit() {
  if (reason_ != Reason::kNone) return false;
  if (rowsDone_ != height_) return Fail(Reason::kWriteFailed);
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (!file_.Write(kSignature, sizeof kSignature)) return Fail(file_.LastReason());
  ChunkWriter chunks(file_);
  uint8_t ihdr[13];
  PutBig32(ihdr, static_cast<uint32_t>(width_));
  PutBig32(ihdr + 4, static_cast<uint32_t>(height_));
  ihdr[8] = 4;  // bits per pixel
  ihdr[9] = 3;  // palette indices
  ihdr[10] = ihdr[11] = ihdr[12] = 0;  // deflate, adaptive filters, no interlace
  // The zlib stream: its head (deflate, 32 KiB window), the pieces north
  // first, an empty last block, and the Adler-32 of all the filtered rows.
  static const uint8_t kZlibHead[2] = {0x78, 0x01};
  bool ok = chunks.Chunk("IHDR", ihdr, sizeof ihdr) && chunks.Chunk("PLTE", palette_, 48) &&
            chunks.Chunk("IDAT", kZlibHead, 2);
  uLong adler = adler32(0L, nullptr, 0);
  for (size_t i = pieces_.size(); ok && i-- > 0;) {
    const Piece& piece = pieces_[i];
    adler = adler32_combine(adler, piece.adler, static_cast<z_off_t>(piece.length));
    for (size_t done = 0; ok && done < piece.deflated.size(); done += kChunkBody) {
      const size_t n = std::min(kChunkBody, piece.deflated.size() - done);
      ok = chunks.Chunk("IDAT", piece.deflated.data() + done, n);
    }
  }
  uint8_t end[6] = {0x03, 0x00};  // a last block, fixed codes, holding only its end
  PutBig32(end + 2, static_cast<uint32_t>(adler));
  ok = ok && chunks.Chunk("IDAT", end, sizeof end) && chunks.Chunk("IEND", nullptr, 0);
  if (!ok || !file_.Commit()) return Fail(file_.LastReason());
  written_ = sizeof kSignature + chunks.written();
  return true;
}
