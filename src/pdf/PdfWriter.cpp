/*
 * Gathers a PDF's bytes in a small buffer ahead of the file and counts them in offset_, which
 * gives each object's place for the table at the end. Calls go Begin, Reserve for numbers, then
 * Object or one stream at a time (begun, fed, ended), then Finish. Stream data goes through the
 * deflater and comes back to Deflated, which holds it or writes it behind the stream's dictionary.
 * The first failure sticks in failed_, and the calls that write then return false.
 */
#include "pdf/PdfWriter.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace pdf {

PdfWriter::PdfWriter() = default;
PdfWriter::~PdfWriter() = default;

// The first reason is kept: calls made after it fail with kWriteFailed of their own, which would
// hide it. The result is false so that callers can return it directly.
bool PdfWriter::Fail(Reason reason) {
  if (!failed_) {
    failed_ = true;
    reason_ = reason;
  }
  return false;
}

bool PdfWriter::PutBytes(const void* data, size_t n) {
  if (failed_) return false;
  // Counted before it is written, so offsets hold for bytes still in buffer_.
  offset_ += n;
  if (buffer_.size() + n <= kBufferBytes) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    buffer_.insert(buffer_.end(), bytes, bytes + n);
    return true;
  }
  // What does not fit goes straight to the file after the buffer.
  return Flush() && (file_.Write(data, n) || Fail(file_.LastReason()));
}

bool PdfWriter::Flush() {
  if (failed_) return false;
  const bool written = buffer_.empty() || file_.Write(buffer_.data(), buffer_.size());
  buffer_.clear();
  return written || Fail(file_.LastReason());
}

bool PdfWriter::Put(std::string_view text) { return PutBytes(text.data(), text.size()); }

bool PdfWriter::Begin(const char* path) {
  if (!file_.Begin(path)) return Fail(file_.LastReason());
  buffer_.reserve(kBufferBytes);
  // The second line's bytes above 127 tell transfer programs the file is binary.
  return Put("%PDF-1.5\n%\xE2\xE3\xCF\xD3\n");
}

uint32_t PdfWriter::Reserve() {
  // 0 marks an object not yet written; the header takes up the file's start, so no object really
  // lies there. Numbers start at 1.
  offsets_.push_back(0);
  return static_cast<uint32_t>(offsets_.size());
}

bool PdfWriter::Open(uint32_t n) {
  if (n == 0 || n > offsets_.size() || offsets_[n - 1] != 0) return Fail(Reason::kWriteFailed);
  offsets_[n - 1] = offset_;
  return Put(std::to_string(n) + " 0 obj\n");
}

bool PdfWriter::Object(uint32_t n, std::string_view body) {
  // Inside a stream it would land in the stream's data.
  if (inStream_) return Fail(Reason::kWriteFailed);
  return Open(n) && Put(body) && Put("\nendobj\n");
}

bool PdfWriter::StreamHead(uint64_t length) {
  std::string head = "<<";
  head += entries_;
  head += " /Filter /FlateDecode /Length ";
  // 0 can stand for an unknown length because Flate data has some bytes even for empty input.
  if (length == 0) {
    lengthObject_ = Reserve();
    head += std::to_string(lengthObject_) + " 0 R";
  } else {
    lengthObject_ = 0;
    head += std::to_string(length);
  }
  head += " >>\nstream\n";
  if (!Open(stream_) || !Put(head)) return false;
  headWritten_ = true;
  streamStart_ = offset_;
  return true;
}

// The deflater's output arrives here. With 1,048,000 bytes held, a piece of 1,000 passes the limit
// of 1,048,576: the head, the held bytes and the piece are written in that order, and later pieces
// go straight on.
bool PdfWriter::Deflated(const uint8_t* data, size_t n) {
  if (headWritten_) return PutBytes(data, n);
  if (held_.size() + n <= kHeldBytes) {
    held_.insert(held_.end(), data, data + n);
    return true;
  }
  // Too long to hold: the length comes after it.
  if (!StreamHead(0) || !PutBytes(held_.data(), held_.size())) return false;
  held_.clear();
  return PutBytes(data, n);
}

bool PdfWriter::BeginStream(uint32_t n, std::string_view entries) {
  if (failed_ || inStream_) return Fail(Reason::kWriteFailed);
  inStream_ = true;
  deflating_ = true;
  stream_ = n;
  entries_.assign(entries);
  headWritten_ = false;
  fastest_ = false;
  streamIn_ = 0;
  held_.clear();
  return deflater_.Begin([this](const uint8_t* data, size_t size) {
    return Deflated(data, size);
  }) || Fail(deflater_.LastReason());
}

bool PdfWriter::BeginDeflatedStream(uint32_t n, std::string_view entries, uint64_t length) {
  // A length of 0 is refused because StreamHead would take it for unknown.
  if (failed_ || inStream_ || length == 0) return Fail(Reason::kWriteFailed);
  inStream_ = true;
  deflating_ = false;
  stream_ = n;
  entries_.assign(entries);
  expected_ = length;
  return StreamHead(length);
}

bool PdfWriter::StreamData(const void* data, size_t n) {
  if (failed_ || !inStream_) return Fail(Reason::kWriteFailed);
  if (!deflating_) return PutBytes(data, n);
  // Past kFastAfter bytes of data (a long track's drawing) the rest goes at
  // zlib's fastest level, which the default would make take seconds; all of
  // it, when it comes at once: the fastest level from the start deflates
  // better than after a switch.
  if (streamIn_ == 0 && n > kFastAfter) {
    fastest_ = true;
    if (!deflater_.Fastest()) return Fail(deflater_.LastReason());
  }
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (size_t done = 0; done < n;) {
    // The level can change only between pieces: after 200 KB, a call with 100 KB is deflated whole
    // at the default level, and the total of 300 KB then switches what follows.
    const size_t piece = std::min<size_t>(kFastAfter, n - done);
    if (!deflater_.Put(bytes + done, piece)) return Fail(deflater_.LastReason());
    done += piece;
    streamIn_ += piece;
    if (streamIn_ >= kFastAfter && !fastest_) {
      fastest_ = true;
      if (!deflater_.Fastest()) return Fail(deflater_.LastReason());
    }
  }
  return true;
}

bool PdfWriter::EndStream() {
  if (failed_ || !inStream_) return Fail(Reason::kWriteFailed);
  if (deflating_) {
    // Finish can still hand bytes to Deflated, so headWritten_ is tested after it.
    if (!deflater_.Finish()) return Fail(deflater_.LastReason());
    if (!headWritten_) {
      if (!StreamHead(held_.size()) || !PutBytes(held_.data(), held_.size())) return false;
      held_.clear();
    }
  }
  // Cleared before the length object is written, as Object refuses to write inside a stream.
  inStream_ = false;
  const uint64_t length = offset_ - streamStart_;
  if (!deflating_ && length != expected_) return Fail(Reason::kWriteFailed);
  if (!Put("\nendstream\nendobj\n")) return false;
  return lengthObject_ == 0 || Object(lengthObject_, std::to_string(length));
}

bool PdfWriter::Finish(uint32_t root, uint32_t info) {
  if (failed_ || inStream_) return Fail(Reason::kWriteFailed);
  // Taken before the table is put: startxref must point at the word xref.
  const uint64_t xref = offset_;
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
  if (!Put(table) || !Flush()) return false;
  if (!file_.Commit()) return Fail(file_.LastReason());
  return true;
}

}  // namespace pdf
