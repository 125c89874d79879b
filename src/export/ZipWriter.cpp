// The zip writer: docs/formats/zip.md. Every field little-endian.
#include "export/ZipWriter.h"

#include <zlib.h>

#include "platform/Bytes.h"

namespace {

constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint16_t kVersion = 20;          // 2.0: deflate and folders
constexpr uint16_t kUtf8Names = 1 << 11;   // general purpose flag bit 11
constexpr uint16_t kStored = 0, kDeflated = 8;
// Every member's time: 1 January 2000, 00:00, so that the same map gives
// the same archive.
constexpr uint16_t kDosTime = 0;
constexpr uint16_t kDosDate = (20 << 9) | (1 << 5) | 1;
constexpr uint64_t kZipLimit = 0xFFFFFFFFu;

// The 22 bytes that the local header (from its byte 6) and the central
// directory's entry (from its byte 8) share: flags, method, time, date,
// CRC-32, compressed and plain sizes, the name's length.
void StoreShared(uint8_t* p, uint16_t method, uint32_t crc, uint32_t compressed, uint32_t size,
                 size_t nameLength) {
  platform::StoreLE16(p, kUtf8Names);
  platform::StoreLE16(p + 2, method);
  platform::StoreLE16(p + 4, kDosTime);
  platform::StoreLE16(p + 6, kDosDate);
  platform::StoreLE32(p + 8, crc);
  platform::StoreLE32(p + 12, compressed);
  platform::StoreLE32(p + 16, size);
  platform::StoreLE16(p + 20, static_cast<uint16_t>(nameLength));
}

// The raw deflate of the data (no zlib head or check); false when zlib
// could not work.
bool Deflate(const uint8_t* data, size_t size, std::vector<uint8_t>* out) {
  z_stream z{};
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    return false;
  }
  out->resize(deflateBound(&z, static_cast<uLong>(size)));
  z.next_in = const_cast<uint8_t*>(data);
  z.avail_in = static_cast<uInt>(size);
  z.next_out = out->data();
  z.avail_out = static_cast<uInt>(out->size());
  const bool ok = deflate(&z, Z_FINISH) == Z_STREAM_END;
  out->resize(z.total_out);
  deflateEnd(&z);
  return ok;
}

}  // namespace

bool ZipWriter::Fail(Reason reason) {
  if (reason_ == Reason::kNone) reason_ = reason != Reason::kNone ? reason : Reason::kWriteFailed;
  file_.Abandon();
  return false;
}

bool ZipWriter::Write(const void* data, size_t n) {
  if (!file_.Write(data, n)) return Fail(file_.LastReason());
  offset_ += n;
  return true;
}

bool ZipWriter::Begin(const char* path) {
  if (!file_.Begin(path)) return Fail(file_.LastReason());
  return true;
}

bool ZipWriter::Add(std::string_view name, const uint8_t* data, size_t size, bool deflate) {
  if (reason_ != Reason::kNone) return false;
  // zlib's lengths are 32-bit, as the zip's are.
  if (size > kZipLimit || name.size() > 0xFFFF || members_.size() >= 0xFFFF) {
    return Fail(Reason::kMapTooLarge);
  }
  std::vector<uint8_t> packed;
  if (deflate && !Deflate(data, size, &packed)) return Fail(Reason::kOutOfMemory);
  const uint8_t* body = deflate ? packed.data() : data;
  const size_t bodySize = deflate ? packed.size() : size;
  if (offset_ + 30 + name.size() + bodySize > kZipLimit) return Fail(Reason::kMapTooLarge);

  Member m{std::string(name),
           static_cast<uint32_t>(crc32(crc32(0L, nullptr, 0), data, static_cast<uInt>(size))),
           static_cast<uint32_t>(bodySize), static_cast<uint32_t>(size),
           static_cast<uint32_t>(offset_), deflate ? kDeflated : kStored};
  uint8_t head[30];
  platform::StoreLE32(head, kLocalSignature);
  platform::StoreLE16(head + 4, kVersion);
  StoreShared(head + 6, m.method, m.crc, m.compressed, m.size, name.size());
  platform::StoreLE16(head + 28, 0);  // no extra field
  if (!Write(head, sizeof head) || !Write(name.data(), name.size()) ||
      (bodySize > 0 && !Write(body, bodySize))) {
    return false;
  }
  members_.push_back(std::move(m));
  return true;
}

bool ZipWriter::Commit() {
  if (reason_ != Reason::kNone) return false;
  const uint64_t directory = offset_;
  for (const Member& m : members_) {
    uint8_t head[46];
    platform::StoreLE32(head, kCentralSignature);
    platform::StoreLE16(head + 4, kVersion);  // made by: MS-DOS attributes, version 2.0
    platform::StoreLE16(head + 6, kVersion);
    StoreShared(head + 8, m.method, m.crc, m.compressed, m.size, m.name.size());
    platform::StoreLE16(head + 30, 0);  // extra field
    platform::StoreLE16(head + 32, 0);  // comment
    platform::StoreLE16(head + 34, 0);  // disk number
    platform::StoreLE16(head + 36, 0);  // internal attributes
    platform::StoreLE32(head + 38, 0);  // external attributes
    platform::StoreLE32(head + 42, m.offset);
    if (!Write(head, sizeof head) || !Write(m.name.data(), m.name.size())) return false;
  }
  if (offset_ > kZipLimit) return Fail(Reason::kMapTooLarge);
  uint8_t end[22];
  const auto count = static_cast<uint16_t>(members_.size());
  platform::StoreLE32(end, kEndSignature);
  platform::StoreLE16(end + 4, 0);  // this disk
  platform::StoreLE16(end + 6, 0);  // the directory's disk
  platform::StoreLE16(end + 8, count);
  platform::StoreLE16(end + 10, count);
  platform::StoreLE32(end + 12, static_cast<uint32_t>(offset_ - directory));
  platform::StoreLE32(end + 16, static_cast<uint32_t>(directory));
  platform::StoreLE16(end + 20, 0);  // no comment
  if (!Write(end, sizeof end)) return false;
  if (!file_.Commit()) return Fail(file_.LastReason());
  return true;
}
