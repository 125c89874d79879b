// PNG writing: docs/formats/png.md.
#include "export/PngSink.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <thread>

#include "export/PngChunks.h"
#include "tiles/BitmapInfo.h"

namespace {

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
  PngChunkWriter chunks(file_);
  if (!chunks.Signature()) return Fail(file_.LastReason());
  // The zlib stream: its head (deflate, 32 KiB window), the pieces north
  // first, an empty last block, and the Adler-32 of all the filtered rows.
  static const uint8_t kZlibHead[2] = {0x78, 0x01};
  // 4 bits a pixel, palette indices.
  bool ok = chunks.Header(width_, height_, 4, 3) && chunks.Chunk("PLTE", palette_, 48) &&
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
  StoreBig32(end + 2, static_cast<uint32_t>(adler));
  ok = ok && chunks.Chunk("IDAT", end, sizeof end) && chunks.Chunk("IEND", nullptr, 0);
  if (!ok || !file_.Commit()) return Fail(file_.LastReason());
  written_ = chunks.Written();
  return true;
}
