// Why an operation refused its input or failed: one value per rule, named by
// the code that holds the rule. Texts for people are the front ends' business:
// Traditional Chinese in src/dialog/, English in src/cli/.
//
// One way to report, in the whole core: an operation returns 1 or 0, and why
// it returned 0 travels back on one path only, the value the caller gets. A
// short operation takes a Reason* (may be null), written only on failure; a
// long one (a folder scan, a map) hands back a report that holds its Reason,
// kNone when it succeeded, and what it passed over on the way. The one
// object written piece by piece, platform::FileReplacement, is a stream: a
// failed step spoils it until Commit, and its LastReason tells why. Nothing
// in the core shows a message: the front ends read these values and decide.
// The core calls a front end only for progress (TessaryHost).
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
  kPermissionDenied,   // the system refused access to an existing file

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
  kCatalogueMissing,     // no catalogue file: no folder was ever scanned into it
  kCatalogueEmpty,       // a catalogue that lists no tile

  // Folder scan (catalogue/Scan): the folder, and what enters the catalogue.
  kScanFolderMissing,     // the folder to scan does not exist
  kScanNotAFolder,        // it names a file, not a folder
  kScanFolderUnreadable,  // the system does not let us list it
  kScanNoTileFiles,       // it holds no *.stb entry
  kPathTooLong,  // folder and name together exceed a record's path (platform::kMaxPathBytes)
  kCatalogueInTheWay,  // a file that does not load as a catalogue holds its place: not written over

  // Writers' lock (catalogue/WriterLock): one program writes a catalogue at a time.
  kCatalogueBusy,  // another program held the catalogue's lock for the whole wait

  // Map request and generation (compose/): what the user asked for.
  kKilometresTooLarge,  // a width or height in km whose metres do not fit 32 bits
  kMapTooLarge,  // pixels beyond 32-bit arithmetic, or a bitmap file beyond its 32-bit length
  kMapNoPixel,   // a canvas less than one pixel wide or high: no decoder opens such a file
  kMapNoArea,    // W or H zero or negative: the rectangle has no area
  kNoTile,       // the rectangle meets no catalogued tile
  kNoTileReadable,  // it meets tiles, but none of them could be read
  kOutputNamesCatalogue,  // the output path is the catalogue file in use
  kOutputNamesTile,       // the output path is a catalogued tile, or a file that reads as one

  // The map writer (output/): which kind of file, and how large.
  kOutputKindUnknown,  // the output's extension names no kind of map file (output/OutputKinds.h)
  kOutputTooLarge,     // beyond its kind's size limit, and not asked for (--force, Yes)

  // Printed sheets (print/Sheet): scale, title and room on the paper.
  kScaleOutOfRange,  // the N of 1:N outside 5000 to 100000
  kTitleUnprintable, // a title with a control character, or not UTF-8 within U+FFFF
  kTitleTooLong,     // a title wider than the sheet
  kTooManySheets,    // the map at that scale needs more sheets than one print holds

  // What a sheet draws over the map and the georeference it carries (print/Overlay).
  kDatumNeeded,    // the other datum's grid asked for without the library's datum
  kMagneticNeedsDatum,  // magnetic-north lines asked for without the library's datum
  kDatumZone,      // a TWD67 library in zone 119, where TWD67 has no grid
  kNoOtherGrid,    // the other datum's grid asked for in zone 119, where TWD67 has none
  kSheetOffGrid,   // a corner of the sheet lies beyond the datum's zone

  // Maps for other programs and devices (export/).
  kImageCodec,         // the system's image codec refused the picture, or is missing
  kMapNeedsDatum,      // the output must say where it lies on the earth, and the library's datum is not known
};
