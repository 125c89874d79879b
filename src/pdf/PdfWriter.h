// A PDF written as it goes (docs/formats/pdf.md), knowing nothing of what
// its pages show: each object is written when it is ready, its offset
// noted, and the cross-reference table is made from those offsets at the
// end. A stream's deflated data is held until it ends, so that its /Length
// stands in its dictionary, unless it outgrows kHeldBytes (a long track's
// drawing): then it goes to the file as it is deflated, and its length
// follows it as an object of its own, so that nothing that grows with a
// stream's length is held. The file is a
// platform::FileReplacement, so a PDF that cannot be written whole leaves
// the earlier file at its path as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/File.h"
#include "platform/Reason.h"
#include "pdf/Deflater.h"

namespace pdf {

class PdfWriter {
 public:
  // The most deflated bytes of a stream held to put its /Length first: a
  // page's drawing is some KB deflated, a font's map of glyphs a few.
  static constexpr size_t kHeldBytes = size_t{1} << 20;
  // Data of a stream deflated at zlib's default level; the rest at its
  // fastest (a page's drawing is a few KB).
  static constexpr size_t kFastAfter = size_t{256} << 10;

  PdfWriter();
  ~PdfWriter();
  PdfWriter(const PdfWriter&) = delete;
  PdfWriter& operator=(const PdfWriter&) = delete;

  // Starts the replacement of path with the file's header.
  bool Begin(const char* path);
  // The number of a new object, to be referred to before it is written.
  uint32_t Reserve();
  // "n 0 obj", the given text, "endobj": a whole object that is no stream.
  bool Object(uint32_t n, std::string_view body);
  // Opens stream object n with these dictionary entries (no << >>); its
  // data follows through StreamData, Flate-compressed, and EndStream
  // closes it.
  bool BeginStream(uint32_t n, std::string_view entries);
  // As BeginStream, for data that comes already Flate-compressed and is
  // written as it is: exactly length bytes, or EndStream fails.
  bool BeginDeflatedStream(uint32_t n, std::string_view entries, uint64_t length);
  bool StreamData(const void* data, size_t n);
  bool EndStream();
  // Writes the cross-reference table and the trailer naming the catalogue
  // root and the document information, then puts the file in place. Every
  // reserved object must have been written.
  bool Finish(uint32_t root, uint32_t info);

  // Why the latest call returned false; kNone while nothing failed.
  Reason LastReason() const { return reason_; }
  // Bytes put so far, some perhaps not yet in the file: its length once
  // Finish succeeded.
  uint64_t Length() const { return offset_; }

 private:
  bool Put(std::string_view text);
  // Into buffer_, which goes to the file when it is full and at Finish.
  bool PutBytes(const void* data, size_t n);
  bool Flush();
  bool Open(uint32_t n);
  // The stream's object and dictionary up to "stream", its /Length given
  // or, for 0, the number of an object written after it.
  bool StreamHead(uint64_t length);
  // Deflated bytes of the open stream: held, or written once it has a head.
  bool Deflated(const uint8_t* data, size_t n);
  bool Fail(Reason reason);

  // A page's objects are a few dozen writes of some bytes each: gathered
  // here, a print's writes are a few dozen in all, not one or two thousand.
  static constexpr size_t kBufferBytes = size_t{16} << 10;
  platform::FileReplacement file_;
  std::vector<uint8_t> buffer_;    // not yet written
  uint64_t offset_ = 0;            // bytes put so far, in buffer_ or the file
  std::vector<uint64_t> offsets_;  // by object number - 1; 0 until written
  Deflater deflater_;
  bool inStream_ = false;
  bool deflating_ = false;  // the open stream's data is deflated here
  uint32_t stream_ = 0;     // the open stream's object
  std::string entries_;     // and its entries, until its head is written
  bool headWritten_ = false;
  uint64_t streamIn_ = 0;      // its data so far, before deflating
  bool fastest_ = false;       // its deflater at its fastest level from kFastAfter on
  std::vector<uint8_t> held_;  // its deflated data while it has no head
  uint64_t expected_ = 0;      // the length promised of data deflated before
  uint32_t lengthObject_ = 0;  // 0 when the /Length is direct
  uint64_t streamStart_ = 0;
  bool failed_ = false;
  Reason reason_ = Reason::kNone;
};

}  // namespace pdf
