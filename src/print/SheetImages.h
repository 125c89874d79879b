// The images of a print's sheets, deflated while the map is composed and
// kept in a scratch file until each sheet is whole (docs/formats/pdf.md).
//
// One band of the map holds rows of several sheets at once: those side by
// side and, where sheets overlap, those above and below. A PDF stream
// cannot be written in turns with another, so each sheet's share of a band
// is deflated as a piece of its own: one deflater serves every sheet,
// starting afresh for each piece, and every piece ends on a byte with an
// empty stored block. A sheet's pieces one after another, between a zlib
// header and the Adler-32 of all their input and closed by an empty final
// block, are one zlib stream, which CopyTo hands to the PDF. Memory: one
// deflater, one piece's rows, and for each sheet where its pieces lie.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/File.h"
#include "platform/Reason.h"
#include "print/Deflater.h"
#include "print/PdfWriter.h"

namespace print {

class SheetImages {
 public:
  // The scratch file is made beside nearPath when it can be (see
  // platform::ScratchFile). False when it or the deflater cannot be made.
  bool Begin(const char* nearPath, int32_t sheets);
  // Deflates count rows, stride bytes apart, bytes of each, as the next
  // piece of the sheet's image.
  bool AddPiece(int32_t sheet, const uint8_t* rows, int32_t count, size_t stride, size_t bytes);
  // Writes the sheet's image as a Flate stream's data into pdf's open
  // stream, and forgets its pieces.
  bool CopyTo(int32_t sheet, PdfWriter* pdf);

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
  bool Fail(Reason reason);

  platform::ScratchFile scratch_;
  Deflater deflater_;
  std::vector<Image> images_;
  std::vector<uint8_t> gathered_;  // one piece's rows, at most a band's
  Reason reason_ = Reason::kNone;
};

}  // namespace print
