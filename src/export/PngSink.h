// A map as a PNG file: the bitmap's own 4-bit pixels and 16-colour palette
// (colour type 3, bit depth 4), compressed with zlib. Layout:
// docs/formats/png.md.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "compose/MapSink.h"
#include "pdf/ImageDeflater.h"
#include "platform/File.h"

class PngSink final : public MapSink {
 public:
  explicit PngSink(std::string path) : path_(std::move(path)) {}

  bool Begin(int32_t width, int32_t height, const uint8_t* info) override;
  // Each band is filtered and deflated as it comes, in parts side by side,
  // top row first within the band; the compressed bands are kept (a small
  // part of the pixels) and written north first by Commit, since PNG stores
  // the top row first.
  bool WriteRows(const uint8_t* rows, size_t bytes) override;
  bool Commit() override;
  Reason LastReason() const override { return reason_; }
  uint64_t BytesWritten() const override { return written_; }

 private:
  // Rows a part holds, and the threads that deflate a band's parts at most.
  static constexpr int32_t kPartRows = 128;
  static constexpr unsigned kThreads = 4;

  bool Fail(Reason reason) {
    if (reason_ == Reason::kNone) reason_ = reason != Reason::kNone ? reason : Reason::kWriteFailed;
    return false;
  }

  std::string path_;
  int32_t width_ = 0, height_ = 0;
  uint8_t palette_[48] = {};  // red, green, blue of each of the 16 colours
  // Each band's parts, north first; the bands south first, as they came.
  std::vector<std::vector<pdf::ImageDeflater::Piece>> bands_;
  int32_t rowsDone_ = 0;
  platform::FileReplacement file_;
  uint64_t written_ = 0;
  Reason reason_ = Reason::kNone;
};
