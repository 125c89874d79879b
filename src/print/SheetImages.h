// The images of a print's sheets, deflated while the map is composed and
// kept in a scratch file until each sheet is whole (docs/formats/pdf.md).
//
// One band of the map holds rows of several sheets at once: those side by
// side and, where sheets overlap, those above and below. A PDF stream
// cannot be written in turns with another, so each sheet's share of a band
// is deflated as pieces of its own, its southern and northern halves, each
// starting afresh with nothing to refer back to and ending on a byte with
// an empty stored block. The pieces of one band are independent, so two
// threads deflate them, the largest first: this one and a helper
// that lives as long as the images, since a thread started afresh for each
// band may wait milliseconds for a processor. A sheet's pieces one after
// another, between a zlib header and the Adler-32 of all their input and
// closed by an empty final block, are one zlib stream, which CopyTo hands
// to the PDF. Memory: two deflaters, a band's deflated pieces until they
// are in the scratch file, and for each sheet where its pieces lie.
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
#include "print/RowDeflater.h"

namespace print {

class SheetImages {
 public:
  SheetImages() = default;
  // Stops the helper thread.
  ~SheetImages();
  SheetImages(const SheetImages&) = delete;
  SheetImages& operator=(const SheetImages&) = delete;

  // The scratch file is made beside nearPath when it can be (see
  // platform::ScratchFile). False when it cannot be made.
  bool Begin(const char* nearPath, int32_t sheets);
  // The next piece of a sheet's image: count rows, stride bytes apart,
  // bytes of each.
  struct PieceRows {
    int32_t sheet;
    const uint8_t* rows;
    int32_t count;
    size_t stride, bytes;
  };
  // Deflates the pieces, each of another sheet, in halves on this thread
  // and a helper that the first call with more than one half starts and
  // that waits between calls (all on this one when no thread starts). The
  // rows are the caller's again when it returns.
  bool AddPieces(const std::vector<PieceRows>& given);
  // Writes the sheet's image as a Flate stream's data into pdf's open
  // stream, and forgets its pieces.
  bool CopyTo(int32_t sheet, pdf::PdfWriter* pdf);

  // Why the latest call returned false.
  Reason LastReason() const { return reason_; }

 private:
  struct Piece {
    uint64_t at, length;  // in the scratch file
  };
  struct Image {
    std::vector<Piece> pieces;
    uint32_t adler = 1;  // of every byte put in so far
  };
  // What a thread made of one piece.
  struct Deflated {
    std::vector<uint8_t> data;
    uint32_t adler = 1;  // of the piece's rows alone
    uint64_t length = 0;
  };
  bool Fail(Reason reason);
  // Deflates the pieces of the job in hand that no thread has taken yet,
  // one at a time, until none is left; called with lock held, which it
  // lets go while it deflates.
  void TakePieces(RowDeflater* deflater, std::unique_lock<std::mutex>* lock);
  void Help();

  platform::ScratchFile scratch_;
  RowDeflater deflaters_[2];  // this thread's and the helper's
  std::vector<Image> images_;
  Reason reason_ = Reason::kNone;

  // A band's pieces are shared out one at a time: the thread that takes
  // piece i, moving next_ past it under lock_, is the only one to touch
  // results_[i], and it holds the lock again before it takes another.
  // AddPieces reads the results once no piece is left and the helper holds
  // none (helping_ false), so every one is whole.
  std::mutex lock_;
  std::condition_variable changed_;
  // Guarded by lock_:
  const std::vector<PieceRows>* job_ = nullptr;  // while AddPieces runs
  std::vector<Deflated>* results_ = nullptr;     // one for each of job_'s pieces
  const std::vector<size_t>* order_ = nullptr;   // job_'s pieces in the order to take them
  size_t next_ = 0;                              // how many of order_ are taken
  uint64_t jobs_ = 0;                            // jobs handed over so far
  bool helping_ = false;                         // the helper holds a piece of job_
  bool stopping_ = false;
  std::thread helper_;
};

}  // namespace print
