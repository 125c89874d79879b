#include "tiles/TileDump.h"

#include <string>

#include "platform/Path.h"
#include "tiles/Bitmap.h"

namespace {

// Writes file number `file` of the dump (DumpFileName) to path; kNone when
// it was written.
Reason WriteDumpFile(const CSTBFile& tile, int32_t file, const std::string& path) {
  // A name that would not fit a path is refused, never cut short.
  if (path.size() > platform::kMaxPathBytes) return Reason::kPathTooLong;
  const uint8_t* header = tile.m_pInfoHeader;
  const uint8_t* pixels = nullptr;
  uint32_t pixelBytes = tile.m_nTileBytes;
  platform::Block mosaic;
  if (file == kDumpFiles - 1) {
    // The tile is whole in memory, so only the allocation can fail.
    if (!tile.BuildMosaic(&mosaic)) return Reason::kOutOfMemory;
    header = mosaic.get();
    pixels = mosaic.get() + tile.m_nInfoSize;
    pixelBytes = tile.m_nTileBytes * tile.m_nTileCount;
  } else {
    pixels = tile.m_pTileBits + size_t{tile.m_nTileBytes} * static_cast<size_t>(file);
  }
  Reason why = Reason::kWriteFailed;
  return WriteBitmapFile(path.c_str(), header, tile.m_nInfoSize, pixels, pixelBytes, &why)
             ? Reason::kNone
             : why;
}

}  // namespace

std::string DumpFileName(int32_t file) {
  return file < kDumpFiles - 1 ? "Topo_" + std::to_string(file + 1) + ".bmp" : "Topo.bmp";
}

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
    const Reason why = WriteDumpFile(tile_, file, path);
    if (why != Reason::kNone) {
      report.reason = why;
      report.failedPath = path;
      return report;
    }
    ++report.filesWritten;
  }
  return report;
}
