// The images of a print's sheets, deflated while the map is composed and
// kept in a scratch file until each sheet is whole (docs/formats/pdf.md).
//
// One band of the map holds rows of several sheets at once: those side by
// side and, where sheets overlap, those above and below. A PDF stream
// cannot be written in turns with another, so each sheet's share of a band
// is deflated as pieces of its own, one or more parts of its rows
// (pdf/ImageDeflater.h: each starts afresh with nothing to refer back to).
// The pieces of one band are independent, so up to kThreads threads
// deflate them, the largest first: this one and helpers that live as long
// as the images, since a thread started afresh for each band may wait
// milliseconds for a processor. Bands come south first and an image is
// stored top row first, so CopyTo hands a sheet's pieces to the PDF last
// first, as one zlib stream. Memory: a deflater a thread, a band's deflated
// pieces until they are in the scratch file, and for each sheet where its
// pieces lie and the row that waits for the next band.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/File.h"
#include "platform/Reason.h"
#include "pdf/PdfWriter.h"
#include "pdf/ImageDeflater.h"

namespace print {

class SheetImages {
 public:
  // The most threads that deflate a band's pieces, this one among them.
  static constexpr unsigned kThreads = 4;

  SheetImages() = default;
  // Stops the helper threads.
  ~SheetImages();
  SheetImages(const SheetImages&) = delete;
  SheetImages& operator=(const SheetImages&) = delete;

  // The scratch file is made beside nearPath when it can be (see
  // platform::ScratchFile). False when it cannot be made.
  bool Begin(const char* nearPath, int32_t sheets);
  // The next piece of a sheet's image, north of those before: count rows,
  // bytes of each, stored south first stride bytes apart from rows, the
  // southernmost; top when they reach the sheet's northmost row, the last
  // piece of its image.
  struct PieceRows {
    int32_t sheet;
    const uint8_t* rows;
    int32_t count;
    size_t stride, bytes;
    bool top;
  };
  // Deflates the pieces, each of another sheet, in parts on this thread
  // and helpers that the first call with more than one row starts (one
  // fewer than the processors, kThreads in all at most) and that wait
  // between calls (all on this one when no thread starts). The rows are
  // the caller's again when it returns.
  bool AddPieces(const std::vector<PieceRows>& given);
  // The length of the sheet's image as CopyTo writes it, once every piece
  // of it is in.
  uint64_t StreamLength(int32_t sheet) const;
  // Writes the sheet's image, top row first, as a Flate stream's data into
  // pdf's open stream, and forgets its pieces.
  bool CopyTo(int32_t sheet, pdf::PdfWriter* pdf);

  // Why the latest call returned false.
  Reason LastReason() const { return reason_; }

 private:
  struct Piece {
    uint64_t at, length;  // in the scratch file
  };
  struct Image {
    std::vector<Piece> pieces;  // south first, the reverse of the stream's order
    uint32_t adler = 1;         // of the inflated stream of the pieces so far
    uint64_t inflated = 0;      // its length
    // The northmost row of the latest piece, which waits for the next band
    // to follow the row above it there (empty when none waits); and the
    // one this band keeps back, while the threads may read the other.
    std::vector<uint8_t> waiting, kept;
  };
  // A piece as a thread deflates it.
  struct Half {
    int32_t sheet;
    pdf::ImageDeflater::Rows rows;
  };
  // What a thread made of one piece, and whether it could.
  struct Deflated {
    pdf::ImageDeflater::Piece piece;
    bool made = false;
    Reason reason = Reason::kNone;
  };
  bool Fail(Reason reason);
  // Deflates the pieces of the job in hand that no thread has taken yet,
  // one at a time, until none is left; called with lock held, which it
  // lets go while it deflates.
  void TakePieces(pdf::ImageDeflater* deflater, std::unique_lock<std::mutex>* lock);
  void Help(size_t deflater);

  platform::ScratchFile scratch_;
  pdf::ImageDeflater deflaters_[kThreads];  // this thread's first, then the helpers
  std::vector<Image> images_;
  Reason reason_ = Reason::kNone;

  // A band's pieces are shared out one at a time: the thread that takes
  // piece i, moving next_ past it under lock_, is the only one to touch
  // results_[i], and it holds the lock again before it takes another.
  // AddPieces reads the results once no piece is left and no helper holds
  // one (helping_ 0), so every one is whole.
  std::mutex lock_;
  std::condition_variable changed_;
  // Guarded by lock_:
  const std::vector<Half>* job_ = nullptr;      // while AddPieces runs
  std::vector<Deflated>* results_ = nullptr;     // one for each of job_'s pieces
  const std::vector<size_t>* order_ = nullptr;   // job_'s pieces in the order to take them
  size_t next_ = 0;                              // how many of order_ are taken
  uint64_t jobs_ = 0;                            // jobs handed over so far
  unsigned helping_ = 0;                         // helpers that hold pieces of job_
  bool stopping_ = false;
  bool started_ = false;  // the helpers, when they could be
  std::vector<std::thread> helpers_;
};

}  // namespace print
