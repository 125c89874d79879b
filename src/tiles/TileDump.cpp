#include "tiles/TileDump.h"

#include <string>

#include "platform/Path.h"
#include "tiles/Bitmap.h"
#include "tiles/BitmapInfo.h"

namespace {

// Writes file number `file` of the dump (DumpFileName) to path: a sub-tile
// straight from the tile file's bytes (`file` at its own offsets), which
// carry the header and palette they need, or the tile's mosaic. kNone when
// it was written.
Reason WriteDumpFile(const uint8_t* file, const CSTBFile& tile, int32_t number,
                     const std::string& path) {
  // A name that would not fit a path is refused, never cut short.
  if (path.size() > platform::kMaxPathBytes) return Reason::kPathTooLong;
  const uint8_t* header = file + kSTBInfoOffset;
  const uint8_t* pixels = nullptr;
  uint32_t pixelBytes = kSubTileBytes;
  platform::Block mosaic;
  if (number == kDumpFiles - 1) {
    // The tile is whole in memory, so only the allocation can fail.
    if (!tile.BuildMosaic(&mosaic)) return Reason::kOutOfMemory;
    header = mosaic.get();
    pixels = mosaic.get() + kInfoSize;
    pixelBytes = kSTBPixelBytes;
  } else {
    pixels = file + kSTBTileOffset + size_t{kSubTileBytes} * static_cast<size_t>(number);
  }
  Reason why = Reason::kWriteFailed;
  return WriteBitmapFile(path.c_str(), header, kInfoSize, pixels, pixelBytes, &why)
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
    const Reason why = WriteDumpFile(bytes_.get(), tile_, file, path);
    if (why != Reason::kNone) {
      report.reason = why;
      report.failedPath = path;
      return report;
    }
    ++report.filesWritten;
  }
  return report;
}
