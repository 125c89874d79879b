// PNG writing: docs/formats/png.md.
#include "export/PngSink.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <thread>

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
  const int32_t count = static_cast<int32_t>(bytes / stride);
  // The band in parts of kPartRows rows from its north, each filtered and
  // deflated apart by the PDF images' deflater (Up or None a row; a part's
  // first row against the row north of it, the band's top row unfiltered,
  // since its northern neighbour comes with a later band) and joined in
  // order. The parts do not depend on the number of threads, so neither do
  // the file's bytes.
  const int32_t parts = (count + kPartRows - 1) / kPartRows;
  const ptrdiff_t south = -static_cast<ptrdiff_t>(stride);
  std::vector<pdf::ImageDeflater::Rows> jobs(static_cast<size_t>(parts));
  for (int32_t j = 0; j < parts; ++j) {
    const int32_t first = j * kPartRows;  // counted from the band's north
    const uint8_t* top = rows + static_cast<size_t>(count - 1 - first) * stride;
    jobs[static_cast<size_t>(j)] = {top,      std::min(kPartRows, count - first),
                                    south,    rowBytes,
                                    first == 0 ? nullptr : top + stride, nullptr};
  }
  std::vector<pdf::ImageDeflater::Piece> made(jobs.size());
  std::vector<Reason> failed(jobs.size(), Reason::kNone);
  std::atomic<size_t> next{0};
  const auto work = [&](pdf::ImageDeflater* deflater) {
    for (size_t j; (j = next++) < jobs.size();) {
      if (!deflater->Deflate(jobs[j], &made[j])) failed[j] = deflater->LastReason();
    }
  };
  const unsigned processors = std::thread::hardware_concurrency();
  const size_t threads =
      std::max<size_t>(std::min<size_t>(std::clamp(processors, 1u, kThreads), jobs.size()), 1);
  std::vector<pdf::ImageDeflater> deflaters(threads);
  std::vector<std::thread> helpers;
  // std::thread reports a failure to start by throwing; the core does not,
  // and this thread takes every part that no helper takes.
  try {
    for (size_t k = 1; k < threads; ++k) helpers.emplace_back(work, &deflaters[k]);
  } catch (const std::exception&) {
  }
  work(&deflaters[0]);
  for (std::thread& helper : helpers) helper.join();
  for (const Reason why : failed) {
    if (why != Reason::kNone) return Fail(why);
  }
  rowsDone_ += count;
  bands_.push_back(std::move(made));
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
  for (size_t i = bands_.size(); ok && i-- > 0;) {
    for (const pdf::ImageDeflater::Piece& piece : bands_[i]) {
      adler = adler32_combine(adler, piece.adler, static_cast<z_off_t>(piece.inflated));
      for (size_t done = 0; ok && done < piece.data.size(); done += kChunkBody) {
        const size_t n = std::min(kChunkBody, piece.data.size() - done);
        ok = ok && chunks.Chunk("IDAT", piece.data.data() + done, n);
      }
    }
  }
  uint8_t end[6] = {0x03, 0x00};  // a last block, fixed codes, holding only its end
  PutBig32(end + 2, static_cast<uint32_t>(adler));
  ok = ok && chunks.Chunk("IDAT", end, sizeof end) && chunks.Chunk("IEND", nullptr, 0);
  if (!ok || !file_.Commit()) return Fail(file_.LastReason());
  written_ = sizeof kSignature + chunks.written();
  return true;
}
