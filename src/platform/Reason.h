// Why an operation refused its input or failed: one value per rule, named by
// the code that holds the rule. Operations still return 1 or 0; a caller that
// wants to know why passes a Reason* (written only on failure) or asks the
// object for its last reason. Texts for people are the front ends' business:
// Traditional Chinese in src/dialog/, English in src/cli/.
//
// Values are grouped by the layer whose rule gives them; a lower layer's
// reason is passed up unchanged (a tile that cannot be opened says so, not
// "the tile is bad").
#pragma once

#include <cstdint>

enum class Reason : uint8_t {
  kNone = 0,  // nothing failed, or the operation gives no reason

  // Files (platform/): reading an existing file, replacing one with new content.
  kFileUnreadable,     // the file could not be opened or read (missing, no access, read error)
  kFileEmpty,          // the file holds no byte: nothing to read
  kFileTooLarge,       // its length does not fit 32 bits
  kOutOfMemory,        // a buffer could not be allocated
  kWriteFailed,        // the new content could not be written or put in place
  kFolderMissing,      // the folder a new file would go into does not exist
  kFolderNotWritable,  // nothing may be created in that folder, nor the file rewritten
  kNotRegularFile,     // the path names a folder, device, named pipe or socket: left as it is
  kReadOnly,           // an existing file that its mode (or attribute) marks read-only: left whole
  kDiskFull,           // the disk, or the user's share of it, is full

  // Tiles (tiles/STBFile): a tile file is exactly 524400 bytes and its info
  // header describes a 128 × 128 bottom-up sub-tile of 40-byte header.
  kTileTooShort,  // shorter than 524400 bytes
  kTileTooLong,   // longer than 524400 bytes
  kTileInfoSize,  // biSize is not 40
  kTileWidth,     // biWidth is not 128
  kTileHeight,    // biHeight is not 128 (a top-down sub-tile has -128)

  // Catalogue (catalogue/Store): STBDB.bin is a 12-byte header {version 1 or
  // 2, count, record size 288} and count records, which must fit 32 bits.
  kCatalogueNotEmpty,    // loading into a catalogue that already holds records
  kCatalogueTooShort,    // cut inside the header, before its version or record size
  kCatalogueVersion,     // version neither 1 nor 2
  kCatalogueRecordSize,  // record size not 288
  kCatalogueCount,       // a negative count, or records beyond a 32-bit byte count

  // Folder scan (catalogue/Scan): what enters the catalogue.
  kPathTooLong,  // folder and name together exceed the 259 bytes of a record's path

  // Writers' lock (catalogue/WriterLock): one program writes a catalogue at a time.
  kCatalogueBusy,  // another program held the catalogue's lock for the whole wait

  // Map request and generation (compose/): what the user asked for.
  kKilometresTooLarge,  // a width or height in km whose metres do not fit 32 bits
  kMapTooLarge,  // pixels beyond 32-bit arithmetic, or a bitmap file beyond its 32-bit length
  kMapNoPixel,   // a canvas less than one pixel wide or high: no decoder opens such a file
  kNoTile,       // no marked tile could be loaded (IDS_NO_MAP)

  // Printed sheets (print/Sheet): scale, title and room on the paper.
  kScaleOutOfRange,  // the N of 1:N outside 5000 to 100000
  kTitleNotLatin,    // a title character outside printable ASCII
  kTitleTooLong,     // a title wider than the sheet
  kMapBeyondSheet,   // the map at that scale is larger than the sheet leaves it
};
