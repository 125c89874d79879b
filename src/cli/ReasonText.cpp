/*
 * Maps a Reason to the English phrase the command line shows for it. Most phrases are literals;
 * those that quote a limit from a constant, or the list of output kinds, are put together on first
 * use and kept in a static string inside their case. Either way the caller gets a view of text
 * that outlives the call, with nothing to free.
 */
#include "cli/ReasonText.h"

#include <string>

#include "compose/MapRect.h"
#include "output/OutputKinds.h"
#include "print/Sheet.h"
#include "tiles/TileLayout.h"
#include "platform/Path.h"

// The switch has no default case, so a compiler that checks switches over an enum can point out a
// Reason added without a phrase.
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
      return "permission denied: nothing may be created in its folder";
    case Reason::kPermissionDenied:
      return "permission denied";
    case Reason::kNotRegularFile:
      return "not a regular file (a folder, device, pipe or socket); left as it is";
    case Reason::kReadOnly:
      return "read-only; left as it is";
    case Reason::kDiskFull:
      return "the disk is full";
    case Reason::kTileTooShort: {
      // Static because the function returns a view: a local string would be destroyed on return
      // and leave the view dangling. It is built once, by the first call that needs it, and C++
      // makes that initialisation thread-safe.
      static const std::string text = "short (under " + std::to_string(kSTBFileLength) + " bytes)";
      return text;
    }
    case Reason::kTileTooLong: {
      static const std::string text = "long (over " + std::to_string(kSTBFileLength) + " bytes)";
      return text;
    }
    // The 40 here, and the 128, 12, 288 and version numbers in the cases below, are plain text, so
    // a change to those values must be made here by hand too.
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
    case Reason::kCatalogueMissing:
      return "no catalogue there (scan a folder first)";
    case Reason::kCatalogueEmpty:
      return "the catalogue lists no tile (scan a folder first)";
    case Reason::kCatalogueInTheWay:
      return "a file that is not a catalogue lies there; not written over";
    case Reason::kScanFolderMissing:
      return "no such folder";
    case Reason::kScanNotAFolder:
      return "not a folder";
    case Reason::kScanFolderUnreadable:
      return "permission denied: the folder cannot be read";
    case Reason::kScanNoTileFiles:
      return "no *.stb file in it";
    case Reason::kPathTooLong: {
      // The limit counts bytes, not characters, so a path with multi-byte characters reaches it
      // with fewer of them.
      static const std::string text =
          "path too long (over " + std::to_string(platform::kMaxPathBytes) + " bytes)";
      return text;
    }
    case Reason::kCatalogueBusy:
      return "another Tessary is still writing it; gave up waiting";
    case Reason::kKilometresTooLarge: {
      // The minus sign is part of the literal, so one constant gives both ends: a limit of 100
      // would read "between -100 and 100".
      static const std::string text = "W and H in kilometres must lie between -" +
                                      std::to_string(kMaxKilometres) + " and " +
                                      std::to_string(kMaxKilometres);
      return text;
    }
    case Reason::kMapTooLarge:
      return "beyond the size limits of a bitmap";
    case Reason::kMapNoPixel:
      return "the map would be less than one pixel wide or high";
    case Reason::kMapNoArea:
      return "W and H must be greater than 0";
    case Reason::kNoTile:
      return "no catalogued tile covers the rectangle; check the coordinates, or scan the folder "
             "that holds its tiles";
    case Reason::kNoTileReadable:
      return "the rectangle meets catalogued tiles, but none of them could be read";
    case Reason::kOutputNamesCatalogue:
      return "it is the catalogue in use; not written over";
    case Reason::kOutputNamesTile:
      return "it is a tile of the library; not written over";
    case Reason::kOutputKindUnknown: {
      // OutputKindList() is asked once and its answer kept for the rest of the run.
      static const std::string text = "its name must end in one of " + OutputKindList();
      return text;
    }
    case Reason::kOutputTooLarge:
      return "larger than a map is written without --force";
    case Reason::kScaleOutOfRange: {
      // Uses the same two constants as the --scale message in PrintOptions.cpp, so both texts
      // state the same range.
      static const std::string text = "the scale must lie between 1:" +
                                      std::to_string(print::kMinScale) + " and 1:" +
                                      std::to_string(print::kMaxScale);
      return text;
    }
    case Reason::kTitleUnprintable:
      return "the title must be one line of UTF-8 text without control characters (and no "
             "character beyond U+FFFF)";
    case Reason::kTitleTooLong:
      return "the title is wider than the sheet";
    case Reason::kTooManySheets:
      return "the map needs more sheets at that scale than one print holds (choose a smaller "
             "scale, larger paper or a smaller rectangle)";
    // Two reasons share one phrase. kChooseDatum is a string at namespace scope, so a view of it
    // stays valid without a static here.
    case Reason::kDatumNeeded:
    case Reason::kMapNeedsDatum:
      return kChooseDatum;
    case Reason::kMagneticNeedsDatum: {
      // kDatumOptions is a string_view, which + does not join to a literal, hence the std::string
      // around it. kChooseDatum quotes the same constant, so the options are worded once.
      static const std::string text =
          "magnetic north on the grid needs the library's datum: " + std::string(kDatumOptions);
      return text;
    }
    case Reason::kDatumZone:
      return "TWD67 is offered in zone 121 only";
    case Reason::kNoOtherGrid:
      return "the other datum's grid exists in zone 121 only";
    case Reason::kSheetOffGrid:
      return "a corner of the sheet lies more than 3° from the zone's central meridian, so "
             "it cannot carry latitude and longitude; check the rectangle, the datum and --zone";
    case Reason::kImageCodec:
      return "the system's JPEG codec refused the image";
  }
  // Reached only by a value that none of the cases names; it reads the same as kNone.
  return "failed";
}
