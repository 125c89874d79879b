#include "print/SheetImages.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <system_error>
#include <thread>

namespace print {
namespace {

constexpr size_t kGather = size_t{256} << 10;

}  // namespace

bool SheetImages::Fail(Reason reason) {
  if (reason_ == Reason::kNone) reason_ = reason == Reason::kNone ? Reason::kWriteFailed : reason;
  return false;
}

bool SheetImages::Begin(const char* nearPath, int32_t sheets) {
  images_.assign(static_cast<size_t>(sheets), Image{});
  if (!scratch_.Create(nearPath)) return Fail(scratch_.LastReason());
  const bool raw = true;
  for (Worker& worker : workers_) {
    Worker* w = &worker;
    if (!worker.deflater.Begin(raw, Deflater::Data::kPixels, [w](const uint8_t* data, size_t n) {
          w->out->insert(w->out->end(), data, data + n);
          return true;
        })) {
      return Fail(worker.deflater.LastReason());
    }
  }
  return true;
}

void SheetImages::Deflate(Worker* worker, const PieceRows& piece, Deflated* out) {
  worker->out = &out->data;
  // Rows side by side first, up to kGather bytes at a time: zlib goes much
  // faster through one long input than through a call for each short row.
  const size_t bytes = piece.bytes;
  const auto perGather = static_cast<int32_t>(std::max<size_t>(1, kGather / bytes));
  for (int32_t first = 0; first < piece.count; first += perGather) {
    const int32_t n = std::min(perGather, piece.count - first);
    std::vector<uint8_t>& gathered = worker->gathered;
    gathered.resize(bytes * static_cast<size_t>(n));
    for (int32_t r = 0; r < n; ++r) {
      std::memcpy(gathered.data() + bytes * static_cast<size_t>(r),
                  piece.rows + static_cast<size_t>(first + r) * piece.stride, bytes);
    }
    out->adler = static_cast<uint32_t>(adler32_z(out->adler, gathered.data(), gathered.size()));
    out->length += gathered.size();
    if (!worker->deflater.Put(gathered.data(), gathered.size())) return;
  }
  out->ok = worker->deflater.EndPiece();
}

bool SheetImages::AddPieces(const std::vector<PieceRows>& given) {
  // A lone piece (a print of one sheet) goes as two, its northern rows
  // after its southern, so that both threads have work.
  std::vector<PieceRows> halves;
  if (given.size() == 1 && given[0].count > 1) {
    PieceRows south = given[0], north = given[0];
    south.count = given[0].count / 2;
    north.rows += static_cast<size_t>(south.count) * south.stride;
    north.count -= south.count;
    halves = {south, north};
  }
  const std::vector<PieceRows>& pieces = halves.empty() ? given : halves;
  std::vector<Deflated> deflated(pieces.size());
  auto run = [&](Worker* worker, size_t first, size_t step) {
    for (size_t i = first; i < pieces.size(); i += step) Deflate(worker, pieces[i], &deflated[i]);
  };
  std::thread helper;
  if (pieces.size() > 1) {
    // std::thread reports a failure to start by throwing; the core does not.
    try {
      helper = std::thread(run, &workers_[1], 1, 2);
    } catch (const std::system_error&) {
    }
  }
  run(&workers_[0], 0, helper.joinable() ? 2 : 1);
  if (helper.joinable()) helper.join();
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (!deflated[i].ok) return Fail(Reason::kWriteFailed);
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
