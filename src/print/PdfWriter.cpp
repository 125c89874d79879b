/*
 * Writes a PDF's numbered objects to a file one after another, counting bytes so that the closing
 * cross-reference table can say where each begins. Numbers are reserved first and may be written
 * in any order, but Finish refuses while a reserved one is unwritten or a stream is open. Stream
 * data passes through one zlib state, from BeginStream through any number of StreamData calls to
 * EndStream. The first failure sticks, and nothing more is written after it.
 */
#include "print/PdfWriter.h"

#include <zlib.h>

#include <cstdio>
#include <new>
#include <string>

namespace print {
namespace {

constexpr size_t kDeflateBuffer = size_t{64} << 10;

}  // namespace

PdfWriter::PdfWriter() = default;

PdfWriter::~PdfWriter() {
  if (zs_) {
    deflateEnd(zs_);
    delete zs_;
  }
}

// Later calls fail as a consequence of the first failure, so only that one's reason is kept. The
// result is false so that callers can return it directly.
bool PdfWriter::Fail(Reason reason) {
  if (!failed_) {
    failed_ = true;
    reason_ = reason;
  }
  return false;
}

bool PdfWriter::PutBytes(const void* data, size_t n) {
  if (failed_) return false;
  if (!file_.Write(data, n)) return Fail(file_.LastReason());
  offset_ += n;
  return true;
}

bool PdfWriter::Put(std::string_view text) { return PutBytes(text.data(), text.size()); }

bool PdfWriter::Begin(const char* path) {
  if (!file_.Begin(path)) return Fail(file_.LastReason());
  // The second line's bytes above 127 tell transfer programs the file is binary.
  return Put("%PDF-1.5\n%\xE2\xE3\xCF\xD3\n");
}

uint32_t PdfWriter::Reserve() {
  // Zero marks a number as reserved but unwritten; no object can begin there, because the file's
  // header does. Numbers start at 1, one past the index.
  offsets_.push_back(0);
  return static_cast<uint32_t>(offsets_.size());
}

bool PdfWriter::Open(uint32_t n) {
  // Refuses a number never reserved, and one already opened.
  if (n == 0 || n > offsets_.size() || offsets_[n - 1] != 0) return Fail(Reason::kWriteFailed);
  offsets_[n - 1] = offset_;
  return Put(std::to_string(n) + " 0 obj\n");
}

bool PdfWriter::Object(uint32_t n, std::string_view body) {
  return Open(n) && Put(body) && Put("\nendobj\n");
}

bool PdfWriter::BeginStream(uint32_t n, std::string_view entries) {
  if (zs_) return Fail(Reason::kWriteFailed);
  // The deflated length is unknown until the data ends, so the dictionary refers to an object that
  // EndStream writes after the stream.
  lengthObject_ = Reserve();
  if (!Open(n) || !Put("<<") || !Put(entries) ||
      !Put(" /Filter /FlateDecode /Length " + std::to_string(lengthObject_) + " 0 R >>\nstream\n")) {
    return false;
  }
  zs_ = new (std::nothrow) z_stream{};
  if (!zs_) return Fail(Reason::kOutOfMemory);
  // A map's 16 colours deflate well even at the fastest level, which keeps a
  // sheet near the bitmap's time (bench/print_bench.sh).
  if (deflateInit(zs_, Z_BEST_SPEED) != Z_OK) {
    delete zs_;
    zs_ = nullptr;
    return Fail(Reason::kOutOfMemory);
  }
  out_.resize(kDeflateBuffer);
  streamStart_ = offset_;
  return true;
}

bool PdfWriter::Deflate(int flush) {
  for (;;) {
    zs_->next_out = out_.data();
    zs_->avail_out = static_cast<uInt>(out_.size());
    const int rc = deflate(zs_, flush);
    if (rc == Z_STREAM_ERROR) return Fail(Reason::kWriteFailed);
    const size_t produced = out_.size() - zs_->avail_out;
    if (produced > 0 && !PutBytes(out_.data(), produced)) return false;
    // Without Z_FINISH, room left in the buffer shows that zlib has used all its input; a full
    // buffer may mean more is waiting. If the last round filled it exactly, the next may return
    // Z_BUF_ERROR with no output, which ends the loop normally.
    if (flush == Z_FINISH ? rc == Z_STREAM_END : zs_->avail_out != 0) return true;
  }
}

bool PdfWriter::StreamData(const void* data, size_t n) {
  if (failed_ || !zs_) return Fail(Reason::kWriteFailed);
  auto* bytes = static_cast<const uint8_t*>(data);
  // avail_in is 32 bits wide: large inputs go in pieces.
  while (n > 0) {
    // For example, 2.5 GiB goes as 1, 1 and 0.5 GiB.
    const size_t piece = n < (size_t{1} << 30) ? n : (size_t{1} << 30);
    zs_->next_in = const_cast<Bytef*>(bytes);
    zs_->avail_in = static_cast<uInt>(piece);
    if (!Deflate(Z_NO_FLUSH)) return false;
    bytes += piece;
    n -= piece;
  }
  return true;
}

bool PdfWriter::EndStream() {
  if (failed_ || !zs_) return Fail(Reason::kWriteFailed);
  zs_->next_in = nullptr;
  zs_->avail_in = 0;
  if (!Deflate(Z_FINISH)) return false;
  deflateEnd(zs_);
  delete zs_;
  zs_ = nullptr;
  out_.clear();
  out_.shrink_to_fit();
  // Taken before the newline ahead of endstream, which is not part of the data.
  const uint64_t length = offset_ - streamStart_;
  return Put("\nendstream\nendobj\n") && Object(lengthObject_, std::to_string(length));
}

bool PdfWriter::Finish(uint32_t root, uint32_t info) {
  if (failed_ || zs_) return Fail(Reason::kWriteFailed);
  const uint64_t xref = offset_;
  // The extra entry is object 0, the head of the free list: five objects give "0 6".
  std::string table = "xref\n0 " + std::to_string(offsets_.size() + 1) + "\n0000000000 65535 f \n";
  for (const uint64_t at : offsets_) {
    if (at == 0) return Fail(Reason::kWriteFailed);  // reserved, never written
    char entry[40];
    // Each entry is exactly 20 bytes, its end of line two.
    std::snprintf(entry, sizeof entry, "%010llu 00000 n \n", static_cast<unsigned long long>(at));
    table += entry;
  }
  table += "trailer\n<< /Size " + std::to_string(offsets_.size() + 1) + " /Root " +
           std::to_string(root) + " 0 R /Info " + std::to_string(info) + " 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
  if (!Put(table)) return false;
  if (!file_.Commit()) return Fail(file_.LastReason());
  return true;
}

}  // namespace print
