#include "tiles/TileDump.h"

#include <string>

#include "platform/Path.h"

int CTileDump::Read(const char* path, Reason* reason) {
  read_ = false;
  platform::Block bytes;
  uint32_t length = 0;
  Reason why = Reason::kNone;
  // A whole tile's length, whatever the file's: the head reader leaves what
  // a short file lacks zero and leaves out what a long one has beyond.
  if (!ReadFileHead(path, &bytes, kSTBFileLength, &length, &why)) {
    if (reason) *reason = why;
    return 0;
  }
  // A file cut inside its header or palette has no picture to show, and
  // zeros there would be refused for a header they are not.
  if (length < kSTBTileOffset) {
    if (reason) *reason = Reason::kTileTooShort;
    return 0;
  }
  if (!tile_.LoadBytes({bytes.get(), kSTBFileLength}, kSTBFileLength, 0, reason)) return 0;
  bytes_ = std::move(bytes);
  length_ = length;
  read_ = true;
  return 1;
}

TileDumpReport CTileDump::WriteInto(std::string_view folder) const {
  TileDumpReport report;
  if (!read_) {
    report.reason = Reason::kFileUnreadable;
    return report;
  }
  for (int32_t file = 0; file < kDumpFiles; ++file) {
    const std::string path = platform::JoinPath(folder, DumpFileName(file));
    const Reason why = tile_.SaveDumpFile(file, path);
    if (why != Reason::kNone) {
      report.reason = why;
      report.failedPath = path;
      return report;
    }
    ++report.filesWritten;
  }
  return report;
}
