// A zip archive written front to back into a file replacement: each member's
// local header and data as it is added, the central directory at the end.
// Only what a KMZ needs: members stored as they are or deflated by zlib,
// names in UTF-8 (flag bit 11), no zip64 (at most 65535 members and 4 GiB).
// Layout: docs/formats/zip.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/File.h"

class ZipWriter {
 public:
  // Starts the archive at path (platform::FileReplacement's rules).
  bool Begin(const char* path);
  // Appends a member named name (UTF-8, "/" between folders): deflated, or
  // stored as it is (for data that does not compress, a JPEG). False once
  // anything failed; the archive is then spoilt.
  bool Add(std::string_view name, const uint8_t* data, size_t size, bool deflate);
  // Writes the central directory and puts the archive in place.
  bool Commit();
  // Why Begin, Add or Commit returned false: the file's reason,
  // kOutOfMemory, or kMapTooLarge beyond what a zip without zip64 holds.
  Reason LastReason() const { return reason_; }
  uint64_t BytesWritten() const { return offset_; }

 private:
  struct Member {
    std::string name;
    uint32_t crc, compressed, size, offset;
    uint16_t method;
  };
  bool Fail(Reason reason);
  bool Write(const void* data, size_t n);

  platform::FileReplacement file_;
  std::vector<Member> members_;
  uint64_t offset_ = 0;
  Reason reason_ = Reason::kNone;
};
