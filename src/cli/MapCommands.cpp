// map, demo and autoname.
#include <memory>

#include "catalogue/Catalogue.h"
#include "cli/Cli.h"
#include "cli/PrintOptions.h"
#include "cli/ReasonText.h"
#include "compose/AutoName.h"
#include "compose/MapRect.h"
#include "demo/DemoLibrary.h"
#include "export/Georeference.h"
#include "output/OutputKinds.h"
#include "output/WorldFile.h"
#include "output/WriteMap.h"
#include "platform/Path.h"
#include "print/PrintFile.h"

namespace cli {
namespace {

// "under 0.1 %", "37.5 %": a share of the map's pixels.
std::string Share(const PixelShare& share) {
  // Adds "under" for a share too small for the one decimal shown, so that a few pixels are not
  // reported as none.
  return (share.underTenth ? "under " : "") + share.Percent() + " %";
}

// Each tile the map skipped, and the share of the map under none.
void PrintWarnings(const MapReport& report) {
  // Gives the path and reason for each skipped tile, and after them the shares that describe the
  // map as a whole.
  for (const PassedOverFile& tile : report.skipped) {
    PrintError("tessary-cli: skipped " + tile.path + ": " + std::string(ReasonText(tile.reason)) +
               "\n");
  }
  // An empty share means that there is nothing to report, and the line is left out.
  if (const auto share = report.UncoveredShare()) {
    PrintError("tessary-cli: " + Share(*share) + " of the map has no tile; those pixels have colour 0\n");
  }
  if (const auto share = report.MixedShare()) {
    std::string folders;
    // Each folder is put after a blank, which also parts the list from the colon in front of it.
    for (const std::string& folder : report.mixedFolders) folders += " " + folder;
    PrintError("tessary-cli: tiles of " + std::to_string(report.mixedFolders.size()) +
               " folders overlap on " + Share(*share) +
               " of the map, their pixels combined there:" + folders + "\n");
  }
}

// "2000 m" or "2097 km (2097151 m)".
std::string Metres(int32_t metres) {
  // From 10000 m the kilometres come first, cut and not rounded: 2097151 gives 2097 km, and the
  // exact metres in brackets make up for the loss. 9999 stays "9999 m".
  if (metres < 10000) return std::to_string(metres) + " m";
  return std::to_string(metres / 1000) + " km (" + std::to_string(metres) + " m)";
}

// What would pass for a map of w × h metres beyond the size limits: the
// height that fits its width, else the width that fits its height, else the
// width alone.
std::string SizeLimits(const SizeThatFits& fits, int32_t w, int32_t h) {
  // What fits.metres measures depends on keeps: the greatest height when the width is kept, the
  // greatest width when the height is kept, or a limit for both. With w 2000, kWidth and 2097151
  // the text is "2000 m wide, it may be at most 2097 km (2097151 m) high".
  switch (fits.keeps) {
    case SizeThatFits::Keeps::kWidth:
      return Metres(w) + " wide, it may be at most " + Metres(fits.metres) + " high";
    case SizeThatFits::Keeps::kHeight:
      return Metres(h) + " high, it may be at most " + Metres(fits.metres) + " wide";
    case SizeThatFits::Keeps::kNeither:
      break;
  }
  return "no map may be more than " + Metres(fits.metres) + " wide or high";
}

// "337 sheets", "1.3 GiB", "620 images": an output's size in its kind's
// figure.
std::string SizeText(OutputSize::Unit unit, uint64_t figure) {
  // The figure is a plain count for sheets and images but a number of bytes for kBytes, which
  // falls out of the switch to be written in GiB.
  switch (unit) {
    case OutputSize::Unit::kSheets:
      return std::to_string(figure) + " sheets";
    case OutputSize::Unit::kImages:
      return std::to_string(figure) + " images";
    case OutputSize::Unit::kBytes:
      break;
  }
  return Gibibytes(figure) + " GiB";
}

// Why a map of w × h metres to out was not written.
std::string MapFailure(const MapReport& report, const std::string& db, const std::string& out,
                       int32_t w, int32_t h) {
  // The size is in metres even when the user typed kilometres: 2 by 3 is reported as "2000 m by
  // 3000 m".
  const std::string size = std::to_string(w) + " m by " + std::to_string(h) + " m";
  switch (report.reason) {
    // This limit is a question and not a barrier, hence the advice to add --force. The figure and
    // the limit share one unit.
    case Reason::kOutputTooLarge:
      return out + " would be " + SizeText(report.size.unit, report.size.figure) +
             ", more than the " + SizeText(report.size.unit, report.size.limit) +
             " a map is written without asking; add --force to write it";
    case Reason::kOutputKindUnknown:
      return "cannot tell what kind of map " + out + " is: its name must end in one of " +
             OutputKindList();
    case Reason::kMapNoArea:
      return "the map would have no area: W and H must be greater than 0 (" + size + ")";
    case Reason::kCatalogueEmpty:
      return "the catalogue " + db + " lists no tile (scan a folder into it first)";
    case Reason::kNoTileReadable:
      // "Named above" holds because RunMap prints the skipped tiles for this reason even with
      // --quiet.
      return "none of the " + std::to_string(report.skipped.size()) +
             " catalogued tiles the rectangle meets could be read (each is named above); "
             "nothing was written";
    case Reason::kMapTooLarge:
      // The advice is added when the report holds a size that would pass; otherwise the sentence
      // ends after the limit.
      return "a map of " + size + " is beyond the size limits of a bitmap" +
             (report.fits ? "; " + SizeLimits(*report.fits, w, h) : std::string());
    case Reason::kMapNoPixel:
      return "a map of " + size + " would be less than one pixel wide or high; nothing was written";
    case Reason::kNoTile: {
      std::string text(ReasonText(report.reason));
      // The bounds of the library are optional. When they are there they show the user how far off
      // the rectangle was, for instance after mixing metres and kilometres.
      if (report.library) {
        const LibraryBounds& b = *report.library;
        text += "; the catalogue's tiles lie within X " + std::to_string(b.west) + " to " +
                std::to_string(b.east) + ", Y " + std::to_string(b.south) + " to " +
                std::to_string(b.north) + " m";
      }
      return text;
    }
    case Reason::kOutputNamesCatalogue:
    case Reason::kOutputNamesTile:
      return "will not write the map over " + out + ": " + std::string(ReasonText(report.reason));
    default:
      return "cannot write " + out + ": " + std::string(ReasonText(report.reason));
  }
}

// Whether text is a decimal fraction such as "2.5": a size the dialog's
// whole kilometres cannot take, which --metres can.
bool IsFraction(const std::string& text) {
  // Both the point and the comma count as the decimal mark. Text that ends at the mark, such as
  // "2.", is not a fraction, while ".5" is.
  const size_t dot = text.find_first_of(".,");
  if (dot == std::string::npos || dot + 1 >= text.size()) return false;
  int32_t whole = 0, part = 0;
  // Everything after the mark must be digits, but just the first nine are parsed: nine digits are
  // at most 999999999 and always fit 32 bits, so a long fraction is still recognised as one.
  return (dot == 0 || ParseInt32(text.substr(0, dot), &whole)) &&
         text.find_first_not_of("0123456789", dot + 1) == std::string::npos &&
         ParseInt32(text.substr(dot + 1, 9), &part);
}

// Reads the four numbers X Y W H at the start of the operands.
bool ParseRectangle(const Invocation& inv, bool kilometres, int32_t (&values)[4],
                    std::string* reason) {
  // The caller must have made sure of at least four operands, as there is no count here. It stops
  // at the first bad number and names it.
  static const char* const kNames[] = {"X", "Y", "W", "H"};
  for (int i = 0; i < 4; ++i) {
    if (ParseInt32(inv.args[i], &values[i])) continue;
    // Just W and H get the advice about --metres, and just when kilometres are being read. For
    // "2.5" as W the message points to metres; for X or Y the general one is used.
    if (kilometres && i >= 2 && IsFraction(inv.args[i])) {
      *reason = std::string(kNames[i]) + " must be whole kilometres, not '" + inv.args[i] +
                "': give W and H in metres with --metres";
    } else {
      *reason = std::string(kNames[i]) + " must be a whole decimal number within 32 bits, not '" +
                inv.args[i] + "'";
    }
    return false;
  }
  return true;
}

// "3042K27862K.bmp: 629 × 629 px, 4-bit, 194 KiB": what was written, its
// length in KiB rounded to the nearest, and the world file written beside
// it; then the rectangle, when a point or a track gave it.
bool PrintWritten(const std::string& path, const MapReport& report, const MapOptions& options,
                  const std::string& rectangle) {
  // A size counted in images marks an output made of JPEG pieces, so their number takes the place
  // of the "4-bit" words.
  const bool images = report.size.unit == OutputSize::Unit::kImages;
  // Adding 512 before the division rounds to the nearest KiB: 1535 bytes give 1 and 1536 give 2.
  std::string line = path + ": " + std::to_string(report.width) + " × " +
                     std::to_string(report.height) + " px, " +
                     (images ? std::to_string(report.size.figure) + " JPEG images, "
                             : std::string("4-bit, ")) +
                     std::to_string((report.bytesWritten + 512) / 1024) + " KiB";
  if (options.worldFile) line += "; world file " + WorldFilePath(path);
  const bool datum = options.print.datumKnown;
  // The coordinate system file is named just when the datum is known, for without it there is no
  // system to state.
  if (options.worldFile && datum) line += "; coordinate system " + AuxXmlPath(path);
  if (options.calibration) line += "; calibration " + OziMapPath(path);
  line += rectangle;
  return Print(line + "\n");
}

}  // namespace

// Settles the options against the kind of output, then the datum, then the rectangle, and opens
// the catalogue last, so that a mistake in the command line is reported before any tile is looked
// at. Several steps take options that a later one would misread, so their order matters.
int RunMap(const Invocation& given) {
  Invocation inv = given;
  const bool metres = TakeFlag(&inv, "--metres");
  const bool quiet = TakeFlag(&inv, "--quiet");
  MapOptions options;
  options.worldFile = TakeFlag(&inv, "--world-file");
  options.force = TakeFlag(&inv, "--force");
  options.calibration = TakeFlag(&inv, "--calibration");
  // The kind comes from the last operand, the output name. With no operand or an unknown ending
  // ext is empty and the three flags below are false.
  const OutputKind* kind = inv.args.empty() ? nullptr : OutputKindOf(inv.args.back());
  const std::string_view ext = kind ? kind->extension : std::string_view();
  const bool pdf = ext == ".pdf", kmz = ext == ".kmz", image = ext == ".bmp" || ext == ".png";
  // A Garmin custom map and a calibration take the map's name from --title.
  std::string title;
  // Taken before TakePrintOptions, so that a title meant for these outputs does not count as a
  // sheet option and get refused just below. For a PDF it is left there on purpose.
  const bool titled = (kmz || (image && options.calibration)) && TakeValue(&inv, "--title", &title);
  print::PrintOptions sheet;
  bool sheetGiven = false;
  std::string error;
  if (!TakePrintOptions(&inv, &sheet, &sheetGiven, &error)) return UsageError("map: " + error);
  if (!pdf && sheetGiven) {
    return UsageError("map: --scale, --paper, --orientation, --grid and --magnetic-lines are for "
                      "OUT.pdf, --title for OUT.pdf, OUT.kmz and --calibration");
  }
  // Put in after TakePrintOptions has filled the sheet, so the title is not overwritten.
  if (titled) sheet.sheet.title = title;
  if (!image && (options.worldFile || options.calibration)) {
    return UsageError("map: --world-file and --calibration are for OUT.bmp and OUT.png");
  }
  // Stands after the flags and sheet options have been taken; a flag still here is one that map
  // does not know.
  if (!inv.flags.empty()) return UsageError("map: unknown option " + inv.flags[0]);
  LibraryDatum datum;
  int code = TakeLibraryDatum(&inv, "map", &datum);
  if (code != kExitOk) return code;
  if (pdf) {
    code = TakeSheetPlace(&inv, datum, &sheet);
    if (code != kExitOk) return code;
  } else if (datum.optionGiven && !MapUsesPlace(inv) && !kmz && !options.worldFile &&
             !options.calibration) {
    // The datum would change nothing in this map, so an option given for it is refused and not
    // silently passed over. A datum from the environment does not lead here.
    return UsageError(
        "map: --datum and --zone go with --corner, --centre, --gpx, OUT.pdf, OUT.kmz, "
        "--world-file or --calibration");
  } else {
    // A Garmin custom map, GDAL's .aux.xml and a calibration place the map
    // in WGS84 by the datum.
    sheet.datumKnown = datum.known;
    // The sheet carries the datum for these outputs too, although no sheet is printed; WriteMap
    // receives it through options.print.
    sheet.datum = datum.datum;
    sheet.zone = datum.zone;
  }
  MapRect rect;
  std::string placed;  // names the rectangle that a point or a track gave
  if (MapUsesPlace(inv)) {
    // The track is kept just for a PDF, which draws it; for the other outputs null is passed and
    // the track serves to find the rectangle.
    code = MapRectangleFromPlace(&inv, datum, metres, quiet, pdf ? &sheet.track : nullptr, &rect,
                                 &placed);
    if (code != kExitOk) return code;
  } else {
    // Also reached with --gpx and five operands for a PDF, since TakeSheetPlace has then taken the
    // option away. The exact count covers the four numbers and the output name.
    if (inv.args.size() != 5) return UsageError("map needs X Y W H OUT.bmp|OUT.pdf|OUT.png|OUT.kmz");
    std::string reason;
    int32_t v[4];
    if (!ParseRectangle(inv, !metres, v, &reason)) return UsageError("map: " + reason);
    // Kilometres as the dialog takes them, unless --metres.
    Reason why = Reason::kNone;
    if (metres) {
      // With --metres the numbers are used as they stand. Otherwise the conversion can fail, and
      // its reason is reported with a hint at --metres.
      rect = MapRect{v[0], v[1], v[2], v[3]};
    } else if (!MapRectFromKilometres(v[0], v[1], v[2], v[3], &rect, &why)) {
      return UsageError("map: " + std::string(ReasonText(why)) + " (or use --metres)");
    }
  }

  std::string out = inv.args.back();
  // The map alone: the records it meets, not the library.
  const MapRecordFilter needed(rect, out.c_str());
  std::unique_ptr<CTileCatalogue> catalogue;
  int exitCode = kExitOk;
  // The filter is passed by address, so it must live at least until the catalogue is open. On
  // failure the exit code is already set.
  if (!OpenCatalogue(inv, nullptr, false, &catalogue, &exitCode, &needed)) return exitCode;

  // sheet is emptied by the move; the track's name is read from options.print from here on.
  options.print = std::move(sheet);
  const MapReport report = WriteMap(*catalogue, rect, out.c_str(), options);
  // The tiles that could not be read are the reason itself when none could.
  if (!quiet || report.reason == Reason::kNoTileReadable) PrintWarnings(report);
  if (report.trackCut && !quiet) {
    PrintError("tessary-cli: warning: the track of " + options.print.trackName +
               " runs beyond the rectangle; the sheet shows it cut at the frame\n");
  }
  // Just for a map that was written: the file is complete, but it may hold more images than a
  // device shows.
  if (report.Written() && report.size.BeyondWarning()) {
    PrintError("tessary-cli: warning: " + std::to_string(report.size.figure) +
               " images; most Garmin models show only " + std::to_string(report.size.warnAbove) +
               " of a custom map (a few " + std::to_string(report.size.limit) + ")\n");
  }
  if (report.Written()) {
    // With --quiet nothing is printed and the result is success; otherwise a line that cannot be
    // printed makes the exit code a failure although the map exists.
    return quiet || PrintWritten(out, report, options, placed) ? kExitOk : kExitFailed;
  }
  if (options.worldFile && report.reason != Reason::kOutputNamesCatalogue &&
      report.reason != Reason::kOutputNamesTile) {
    // The fault may lie with either file, so both are named. The two reasons left out above are
    // about the map's own path, where a second name would mislead.
    out += " or " + WorldFilePath(out);
  }
  return Failure(MapFailure(report, catalogue->DatabasePath(), out, rect.w, rect.h));
}

int RunDemo(const Invocation& inv) {
  if (!inv.flags.empty()) return UsageError("demo: unknown option " + inv.flags[0]);
  if (inv.args.size() != 1) return UsageError("demo needs FOLDER");
  std::string error;
  // WriteLibrary puts its reason in error, which is printed after the command's name.
  if (!demo::WriteLibrary(inv.args[0], &error)) return Failure("demo: " + error);
  Print("wrote " + std::to_string(demo::kColumns * demo::kRows) + " demo tiles and " +
        demo::kWalkName + " into " + inv.args[0] + "\n");
  return kExitOk;
}

// Builds a file name from a rectangle and prints it; no catalogue is opened and no map is written.
int RunAutoName(const Invocation& inv) {
  if (!inv.flags.empty()) return UsageError("autoname: unknown option " + inv.flags[0]);
  if (inv.args.size() != 4 && inv.args.size() != 5)
    return UsageError("autoname needs X Y W H [PATH]");
  int32_t v[4];
  std::string reason;
  // false keeps the advice about --metres out of the message, because autoname takes no flags at
  // all.
  if (!ParseRectangle(inv, false, v, &reason)) return UsageError("autoname: " + reason);
  // Without the fifth operand the path is empty, and the name is built from the four numbers with
  // no path to start from.
  const std::string path = inv.args.size() == 5 ? inv.args[4] : std::string();
  std::string name;
  if (!BuildAutoName(path, v[0], v[1], v[2], v[3], &name)) {
    // Failure to build is put down to length, and the message lists the three limits from the
    // platform's constants, so it stays right if they change.
    return Failure("autoname: the new path would be too long (a folder over " +
                   std::to_string(platform::kMaxFolderBytes) + " bytes, an extension over " +
                   std::to_string(platform::kMaxExtensionBytes) + ", or a path over " +
                   std::to_string(platform::kMaxPathBytes) + ")");
  }
  return Print(name + "\n") ? kExitOk : Failure("cannot write the name");
}

}  // namespace cli
