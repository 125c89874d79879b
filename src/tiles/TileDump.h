// A tile's pictures written out for a person to look at: its 64 sub-tiles
// as they lie in the file and the mosaic they make, each a 4-bit bitmap
// (docs/formats/bitmap.md) in one folder. For checking a damaged or odd
// tile: a file whose length is wrong is shown as far as it goes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Memory.h"
#include "platform/Reason.h"
#include "tiles/STBFile.h"

// What a dump wrote.
struct TileDumpReport {
  Reason reason = Reason::kNone;  // kNone when every file was written
  std::string failedPath;         // the file that was not written, when one was not
  int32_t filesWritten = 0;       // in name order; they stay when a later one fails

  bool Written() const { return reason == Reason::kNone; }
};

class CTileDump {
 public:
  CTileDump() = default;
  CTileDump(const CTileDump&) = delete;
  CTileDump& operator=(const CTileDump&) = delete;

  // Reads the tile file at path. A file that is not 524400 bytes long is
  // still read when its head (corner, header and palette, 112 bytes) is
  // whole: the pixels it lacks are colour 0, the bytes past 524400 are left
  // out. Its header must be a tile's (Reason::kTileInfoSize and the like
  // otherwise). Returns 1 when the tile can be dumped; on 0, *reason (may
  // be null) says why, and nothing may be dumped.
  int Read(const char* path, Reason* reason = nullptr);
  // The file's length as read: kSTBFileLength for a whole tile.
  uint32_t FileLength() const { return length_; }

  // Writes the files into folder (which must exist), replacing files of
  // those names; stops at the first that cannot be written.
  TileDumpReport WriteInto(std::string_view folder) const;

 private:
  platform::Block bytes_;  // kSTBFileLength bytes, zero past the file's end
  CSTBFile tile_;          // checked over bytes_, and builds the mosaic from them
  uint32_t length_ = 0;
  bool read_ = false;
};
