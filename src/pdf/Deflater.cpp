#include "pdf/Deflater.h"

#include <zlib.h>

#include <new>

namespace pdf {
namespace {

constexpr size_t kBuffer = size_t{64} << 10;

}  // namespace

Deflater::~Deflater() { End(); }

void Deflater::End() {
  if (!zs_) return;
  deflateEnd(zs_);
  delete zs_;
  zs_ = nullptr;
  buffer_.clear();
  buffer_.shrink_to_fit();
}

bool Deflater::Begin(Output out) {
  reason_ = Reason::kNone;
  out_ = std::move(out);
  // zlib's state is some 300 KiB that the system gives and takes back for
  // each stream when it is made anew: kept, a page of a sheet (its drawing
  // deflated) is written in a third of the time, 0.05 ms instead of 0.15.
  if (zs_ && deflateReset(zs_) == Z_OK &&
      deflateParams(zs_, Z_DEFAULT_COMPRESSION, Z_DEFAULT_STRATEGY) == Z_OK) {
    return true;
  }
  End();
  zs_ = new (std::nothrow) z_stream{};
  if (!zs_) {
    reason_ = Reason::kOutOfMemory;
    return false;
  }
  // zlib's default level: a page's drawing of a few KB takes some
  // hundredths of a millisecond more than at its fastest and comes out a
  // tenth smaller (a long one goes on at the fastest: Fastest).
  if (deflateInit(zs_, Z_DEFAULT_COMPRESSION) != Z_OK) {
    delete zs_;
    zs_ = nullptr;
    reason_ = Reason::kOutOfMemory;
    return false;
  }
  buffer_.resize(kBuffer);
  return true;
}

bool Deflater::Run(int flush) {
  for (;;) {
    zs_->next_out = buffer_.data();
    zs_->avail_out = static_cast<uInt>(buffer_.size());
    const int rc = deflate(zs_, flush);
    if (rc == Z_STREAM_ERROR) {
      reason_ = Reason::kWriteFailed;
      return false;
    }
    const size_t produced = buffer_.size() - zs_->avail_out;
    if (produced > 0 && !out_(buffer_.data(), produced)) return false;
    if (flush == Z_FINISH ? rc == Z_STREAM_END : zs_->avail_out != 0) return true;
  }
}

bool Deflater::Put(const void* data, size_t n) {
  if (!zs_) return false;
  auto* bytes = static_cast<const uint8_t*>(data);
  // avail_in is 32 bits wide: large inputs go in pieces.
  while (n > 0) {
    const size_t piece = n < (size_t{1} << 30) ? n : (size_t{1} << 30);
    zs_->next_in = const_cast<Bytef*>(bytes);
    zs_->avail_in = static_cast<uInt>(piece);
    if (!Run(Z_NO_FLUSH)) return false;
    bytes += piece;
    n -= piece;
  }
  return true;
}

bool Deflater::Fastest() {
  if (!zs_) return false;
  zs_->next_in = nullptr;
  zs_->avail_in = 0;
  // zlib first deflates what it holds at the old level, into the room it
  // is given; it asks for more room with Z_BUF_ERROR.
  for (;;) {
    zs_->next_out = buffer_.data();
    zs_->avail_out = static_cast<uInt>(buffer_.size());
    const int rc = deflateParams(zs_, Z_BEST_SPEED, Z_DEFAULT_STRATEGY);
    const size_t produced = buffer_.size() - zs_->avail_out;
    if (produced > 0 && !out_(buffer_.data(), produced)) return false;
    if (rc == Z_OK) return true;
    if (rc != Z_BUF_ERROR) {
      reason_ = Reason::kWriteFailed;
      return false;
    }
  }
}

bool Deflater::Finish() {
  if (!zs_) return false;
  zs_->next_in = nullptr;
  zs_->avail_in = 0;
  return Run(Z_FINISH);
}

}  // namespace pdf
