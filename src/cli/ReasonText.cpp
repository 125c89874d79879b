#include "cli/ReasonText.h"

std::string_view ReasonText(Reason reason) {
  switch (reason) {
    case Reason::kNone:
      return "failed";
    case Reason::kFileUnreadable:
      return "unreadable (missing, no access, or a read error)";
    case Reason::kFileEmpty:
      return "short (empty)";
    case Reason::kFileTooLarge:
      return "long (over 4 GiB)";
    case Reason::kOutOfMemory:
      return "out of memory";
    case Reason::kWriteFailed:
      return "cannot be written";
    case Reason::kFolderMissing:
      return "its folder does not exist";
    case Reason::kFolderNotWritable:
      return "its folder cannot be written";
    case Reason::kNotRegularFile:
      return "not a regular file (a folder, device, pipe or socket); left as it is";
    case Reason::kReadOnly:
      return "read-only; left as it is";
    case Reason::kDiskFull:
      return "the disk is full";
    case Reason::kTileTooShort:
      return "short (under 524400 bytes)";
    case Reason::kTileTooLong:
      return "long (over 524400 bytes)";
    case Reason::kTileInfoSize:
      return "not a tile (info header size is not 40)";
    case Reason::kTileWidth:
      return "not a tile (sub-tile width is not 128)";
    case Reason::kTileHeight:
      return "not a tile (sub-tile height is not 128)";
    case Reason::kCatalogueNotEmpty:
      return "the catalogue already holds records";
    case Reason::kCatalogueTooShort:
      return "not a catalogue (cut inside its 12-byte header)";
    case Reason::kCatalogueVersion:
      return "not a catalogue (version is neither 1 nor 2)";
    case Reason::kCatalogueRecordSize:
      return "not a catalogue (record size is not 288)";
    case Reason::kCatalogueCount:
      return "not a catalogue (record count out of range)";
    case Reason::kPathTooLong:
      return "path too long (over 259 bytes)";
    case Reason::kCatalogueBusy:
      return "another Tessary is still writing it; gave up waiting";
    case Reason::kKilometresTooLarge:
      return "W and H in kilometres must lie between -2147483 and 2147483";
    case Reason::kMapTooLarge:
      return "beyond the size limits of a bitmap";
    case Reason::kMapNoPixel:
      return "the map would be less than one pixel wide or high";
    case Reason::kNoTile:
      return "no catalogued tile covers the rectangle";
    case Reason::kScaleOutOfRange:
      return "the scale must lie between 1:5000 and 1:100000";
    case Reason::kTitleNotLatin:
      return "the title may hold only printable ASCII characters";
    case Reason::kTitleTooLong:
      return "the title is wider than the sheet";
    case Reason::kMapBeyondSheet:
      return "the map is larger than one sheet at that scale (choose a smaller scale, larger "
             "paper or a smaller rectangle)";
  }
  return "failed";
}
