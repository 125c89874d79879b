#include "print/SheetImages.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace print {

bool SheetImages::Fail(Reason reason) {
  if (reason_ == Reason::kNone) reason_ = reason == Reason::kNone ? Reason::kWriteFailed : reason;
  return false;
}

bool SheetImages::Begin(const char* nearPath, int32_t sheets) {
  images_.assign(static_cast<size_t>(sheets), Image{});
  if (!scratch_.Create(nearPath)) return Fail(scratch_.LastReason());
  const bool raw = true;
  if (!deflater_.Begin(raw, Deflater::Data::kPixels, [this](const uint8_t* data, size_t n) {
        return scratch_.Append(data, n) || Fail(scratch_.LastReason());
      })) {
    return Fail(deflater_.LastReason());
  }
  return true;
}

bool SheetImages::AddPiece(int32_t sheet, const uint8_t* rows, int32_t count, size_t stride,
                           size_t bytes) {
  Image& image = images_[static_cast<size_t>(sheet)];
  const uint64_t at = scratch_.Length();
  // The rows side by side first: zlib goes much faster through one long
  // input than through a call for each short row.
  gathered_.resize(bytes * static_cast<size_t>(count));
  for (int32_t r = 0; r < count; ++r) {
    std::memcpy(gathered_.data() + bytes * static_cast<size_t>(r),
                rows + static_cast<size_t>(r) * stride, bytes);
  }
  image.adler = static_cast<uint32_t>(adler32_z(image.adler, gathered_.data(), gathered_.size()));
  if (!deflater_.Put(gathered_.data(), gathered_.size())) return Fail(deflater_.LastReason());
  if (!deflater_.EndPiece()) return Fail(deflater_.LastReason());
  image.pieces.push_back({at, scratch_.Length() - at});
  return true;
}

bool SheetImages::CopyTo(int32_t sheet, PdfWriter* pdf) {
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
