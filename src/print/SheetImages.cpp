#include "print/SheetImages.h"

#include <algorithm>
#include <exception>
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
  for (std::thread& helper : helpers_) helper.join();
}

void SheetImages::TakePieces(pdf::ImageDeflater* deflater, std::unique_lock<std::mutex>* lock) {
  const std::vector<Half>& pieces = *job_;
  std::vector<Deflated>& results = *results_;
  while (next_ < pieces.size()) {
    const size_t i = (*order_)[next_++];
    lock->unlock();
    Deflated& out = results[i];
    out.made = deflater->Deflate(pieces[i].rows, &out.piece);
    out.reason = deflater->LastReason();
    lock->lock();
  }
}

void SheetImages::Help(size_t deflater) {
  std::unique_lock<std::mutex> lock(lock_);
  uint64_t seen = 0;
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || (job_ != nullptr && jobs_ != seen); });
    if (stopping_) return;
    seen = jobs_;
    ++helping_;
    TakePieces(&deflaters_[deflater], &lock);
    --helping_;
    changed_.notify_all();
  }
}

bool SheetImages::AddPieces(const std::vector<PieceRows>& given) {
  // Helpers, when the band holds more than one row.
  if (!started_ && (given.size() > 1 || (!given.empty() && given[0].count > 1))) {
    started_ = true;
    const unsigned processors = std::thread::hardware_concurrency();
    const unsigned threads = std::clamp(processors, 2u, kThreads);
    // std::thread reports a failure to start by throwing; the core does
    // not, and this thread takes every piece that no helper takes.
    try {
      helpers_.reserve(threads - 1);
      for (unsigned k = 1; k < threads; ++k) helpers_.emplace_back(&SheetImages::Help, this, k);
    } catch (const std::exception&) {
    }
  }
  // A row is filtered best against the row above it, which for a piece's
  // northmost row comes with the next band: that row waits, and goes after
  // the next piece's rows, unless this piece ends the image or is a single
  // row. A band meets a few sheets side by side, or one: each piece goes as
  // parts, its northern rows after its southern, at least two for each
  // thread in all, since with hardly more parts than threads most threads
  // would wait for the last one. A part's first row is filtered against
  // the last of the part north of it, and the row that waited goes after
  // the southernmost part. The parts are counted for kThreads whatever
  // the threads that run, so that the file does not depend on the
  // processors of the machine that makes it.
  const int32_t parts = static_cast<int32_t>((2 * size_t{kThreads} + given.size() - 1) /
                                             std::max<size_t>(given.size(), 1));
  std::vector<Half> pieces;
  for (const PieceRows& piece : given) {
    Image& image = images_[static_cast<size_t>(piece.sheet)];
    const auto row = [&piece](int32_t r) {
      return piece.rows + static_cast<size_t>(r) * piece.stride;
    };
    const ptrdiff_t step = -static_cast<ptrdiff_t>(piece.stride);
    const bool keep = !piece.top && piece.count >= 2;
    const int32_t count = piece.count - (keep ? 1 : 0), k = std::min(count, parts);
    const uint8_t* waiting = image.waiting.empty() ? nullptr : image.waiting.data();
    if (keep) image.kept.assign(row(piece.count - 1), row(piece.count - 1) + piece.bytes);
    // Part j holds the rows [count j / k, count (j + 1) / k) from the south.
    for (int32_t j = 0; j < k; ++j) {
      const int32_t low = count * j / k, high = count * (j + 1) / k;
      const uint8_t* above = high < count ? row(high) : keep ? row(piece.count - 1) : nullptr;
      pieces.push_back(
          {piece.sheet,
           {row(high - 1), high - low, step, piece.bytes, above, j == 0 ? waiting : nullptr}});
    }
  }
  // The largest first, so that the last to be taken are small.
  std::vector<size_t> order(pieces.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  auto work = [&](size_t i) {
    return static_cast<uint64_t>(pieces[i].rows.count) * pieces[i].rows.bytes;
  };
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return work(a) > work(b); });
  std::vector<Deflated> deflated(pieces.size());
  {
    std::unique_lock<std::mutex> lock(lock_);
    job_ = &pieces;
    order_ = &order;
    results_ = &deflated;
    next_ = 0;
    ++jobs_;
    changed_.notify_all();
    TakePieces(&deflaters_[0], &lock);
    changed_.wait(lock, [this] { return helping_ == 0; });
    job_ = nullptr;
    order_ = nullptr;
    results_ = nullptr;
  }
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (!deflated[i].made) return Fail(deflated[i].reason);
    Image& image = images_[static_cast<size_t>(pieces[i].sheet)];
    const uint64_t at = scratch_.Length();
    const pdf::ImageDeflater::Piece& made = deflated[i].piece;
    if (!scratch_.Append(made.data.data(), made.data.size())) return Fail(scratch_.LastReason());
    image.pieces.push_back({at, made.data.size()});
    // Each piece lies north of those before, so it goes before them.
    image.adler = pdf::ImageDeflater::Prepend(made.adler, image.adler, image.inflated);
    image.inflated += made.inflated;
  }
  // What this band kept back waits for the next.
  for (const PieceRows& piece : given) {
    Image& image = images_[static_cast<size_t>(piece.sheet)];
    image.waiting.swap(image.kept);
    image.kept.clear();
  }
  return true;
}

uint64_t SheetImages::StreamLength(int32_t sheet) const {
  uint64_t length =
      pdf::ImageDeflater::Header().size() + pdf::ImageDeflater::Trailer(0).size();
  for (const Piece& piece : images_[static_cast<size_t>(sheet)].pieces) length += piece.length;
  return length;
}

bool SheetImages::CopyTo(int32_t sheet, pdf::PdfWriter* pdf) {
  Image& image = images_[static_cast<size_t>(sheet)];
  const std::vector<uint8_t> header = pdf::ImageDeflater::Header();
  if (!pdf->StreamData(header.data(), header.size())) return Fail(pdf->LastReason());
  std::vector<uint8_t> buffer(size_t{64} << 10);
  for (auto it = image.pieces.rbegin(); it != image.pieces.rend(); ++it) {
    const Piece& piece = *it;
    for (uint64_t done = 0; done < piece.length;) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(buffer.size(), piece.length - done));
      if (!scratch_.ReadAt(piece.at + done, buffer.data(), n)) return Fail(scratch_.LastReason());
      if (!pdf->StreamData(buffer.data(), n)) return Fail(pdf->LastReason());
      done += n;
    }
  }
  const std::vector<uint8_t> trailer = pdf::ImageDeflater::Trailer(image.adler);
  image = Image{};
  return pdf->StreamData(trailer.data(), trailer.size()) || Fail(pdf->LastReason());
}

}  // namespace print
