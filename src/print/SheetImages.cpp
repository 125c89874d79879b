#include "print/SheetImages.h"

#include <zlib.h>

#include <algorithm>
#include <system_error>
#include <thread>

namespace print {

bool SheetImages::Fail(Reason reason) {
  if (reason_ == Reason::kNone) reason_ = reason == Reason::kNone ? Reason::kWriteFailed : reason;
  return false;
}

bool SheetImages::Begin(const char* nearPath, int32_t sheets) {
  images_.assign(static_cast<size_t>(sheets), Image{});
  return scratch_.Create(nearPath) || Fail(scratch_.LastReason());
}

SheetImages::~SheetImages() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (helper_.joinable()) helper_.join();
}

void SheetImages::TakePieces(RowDeflater* deflater, std::unique_lock<std::mutex>* lock) {
  const std::vector<PieceRows>& pieces = *job_;
  std::vector<Deflated>& results = *results_;
  while (next_ < pieces.size()) {
    const size_t i = (*order_)[next_++];
    lock->unlock();
    const PieceRows& piece = pieces[i];
    Deflated& out = results[i];
    out.length = piece.bytes * static_cast<uint64_t>(piece.count);
    deflater->Deflate(piece.rows, piece.count, piece.stride, piece.bytes, &out.data, &out.adler);
    lock->lock();
  }
}

void SheetImages::Help() {
  std::unique_lock<std::mutex> lock(lock_);
  uint64_t seen = 0;
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || (job_ != nullptr && jobs_ != seen); });
    if (stopping_) return;
    seen = jobs_;
    helping_ = true;
    TakePieces(&deflaters_[1], &lock);
    helping_ = false;
    changed_.notify_all();
  }
}

bool SheetImages::AddPieces(const std::vector<PieceRows>& given) {
  // Each piece of more than a row goes as two, its northern rows after its
  // southern: a band meets a few sheets side by side, and five pieces on
  // two threads would leave one idle for a fifth of the band.
  std::vector<PieceRows> pieces;
  for (const PieceRows& piece : given) {
    PieceRows south = piece, north = piece;
    south.count = piece.count / 2;
    north.rows += static_cast<size_t>(south.count) * south.stride;
    north.count -= south.count;
    if (south.count > 0) pieces.push_back(south);
    pieces.push_back(north);
  }
  // The largest first, so that the last to be taken are small.
  std::vector<size_t> order(pieces.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  auto work = [&](size_t i) { return static_cast<uint64_t>(pieces[i].count) * pieces[i].bytes; };
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return work(a) > work(b); });
  std::vector<Deflated> deflated(pieces.size());
  if (pieces.size() > 1 && !helper_.joinable()) {
    // std::thread reports a failure to start by throwing; the core does
    // not, and without a helper this thread takes every piece.
    try {
      helper_ = std::thread(&SheetImages::Help, this);
    } catch (const std::system_error&) {
    }
  }
  {
    std::unique_lock<std::mutex> lock(lock_);
    job_ = &pieces;
    order_ = &order;
    results_ = &deflated;
    next_ = 0;
    ++jobs_;
    changed_.notify_all();
    TakePieces(&deflaters_[0], &lock);
    changed_.wait(lock, [this] { return !helping_; });
    job_ = nullptr;
    order_ = nullptr;
    results_ = nullptr;
  }
  for (size_t i = 0; i < pieces.size(); ++i) {
    Image& image = images_[static_cast<size_t>(pieces[i].sheet)];
    const uint64_t at = scratch_.Length();
    const std::vector<uint8_t>& data = deflated[i].data;
    if (!scratch_.Append(data.data(), data.size())) return Fail(scratch_.LastReason());
    image.pieces.push_back({at, data.size()});
    // A piece is at most a band of one sheet's rows: a few MiB, which
    // z_off_t holds even where it is 32 bits wide.
    image.adler = static_cast<uint32_t>(
        adler32_combine(image.adler, deflated[i].adler, static_cast<z_off_t>(deflated[i].length)));
  }
  return true;
}

bool SheetImages::CopyTo(int32_t sheet, pdf::PdfWriter* pdf) {
  Image& image = images_[static_cast<size_t>(sheet)];
  // The zlib header of deflate's fastest level with a 32 KiB window: 78 01.
  static constexpr uint8_t kHeader[] = {0x78, 0x01};
  // An empty fixed-code block marked final: BFINAL 1, BTYPE 01, end code.
  static constexpr uint8_t kFinalBlock[] = {0x03, 0x00};
  if (!pdf->StreamData(kHeader, sizeof kHeader)) return Fail(pdf->LastReason());
  std::vector<uint8_t> buffer(size_t{64} << 10);
  for (const Piece& piece : image.pieces) {
    for (uint64_t done = 0; done < piece.length;) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(buffer.size(), piece.length - done));
      if (!scratch_.ReadAt(piece.at + done, buffer.data(), n)) return Fail(scratch_.LastReason());
      if (!pdf->StreamData(buffer.data(), n)) return Fail(pdf->LastReason());
      done += n;
    }
  }
  const uint8_t trailer[] = {kFinalBlock[0],
                             kFinalBlock[1],
                             static_cast<uint8_t>(image.adler >> 24),
                             static_cast<uint8_t>(image.adler >> 16),
                             static_cast<uint8_t>(image.adler >> 8),
                             static_cast<uint8_t>(image.adler)};
  image = Image{};
  return pdf->StreamData(trailer, sizeof trailer) || Fail(pdf->LastReason());
}

}  // namespace print
