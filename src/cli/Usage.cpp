// The commands, their usage texts and the help command: one table, so that
// `--help`, `help COMMAND` and `COMMAND --help` say the same things and the
// dispatcher knows the same names.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "catalogue/Location.h"
#include "cli/Cli.h"
#include "export/KmzSink.h"
#include "geo/MagneticModel.h"
#include "geo/MapPlace.h"
#include "output/OutputKinds.h"
#include "print/Sheet.h"

namespace cli {
namespace {

// Declared ahead of the table because the two need each other: kCommands stores RunHelp's address,
// and RunHelp looks commands up in kCommands.
int RunHelp(const Invocation& inv);

// Each row holds the name, the operands, the summary, whether the command uses the catalogue, and
// the function that runs it. The rows appear in the full usage text in this order. A summary
// breaks its own lines with \n but has no \n at its end, since the printing code adds that. A
// {name} in it is replaced by Figure(), so a new placeholder needs a row there as well. The
// catalogue flag decides whether the command's own usage ends with the line saying where the
// catalogue is.
constexpr Command kCommands[] = {
    {"scan", "FOLDER [--quiet]",
     "merge the folder's *.stb tiles into the catalogue; prints\n"
     "\"N tiles catalogued (K new), M files passed over\"; the files passed\n"
     "over go to standard error unless --quiet",
     true, RunScan},
    {"list", "[--no-header]", "print the catalogue, one record a line, under a header", true,
     RunList},
    {"forget", "FOLDER",
     "drop the tiles of FOLDER and of its subfolders from the catalogue;\n"
     "prints \"N tiles forgotten, K kept\"",
     true, RunForget},
    {"info", "FILE.stb", "print a tile's corner and header, or why it is refused", false, RunInfo},
    {"dump", "TILE.stb FOLDER",
     "write the tile's 64 sub-tiles (Topo_1.bmp to Topo_64.bmp, north-west\n"
     "first) and its whole picture (Topo.bmp) as bitmaps into FOLDER, which\n"
     "is made when missing; prints \"65 files written to FOLDER\"; a tile of\n"
     "the wrong length is shown as far as it goes, and said to be damaged",
     false, RunDump},
    {"map", "X Y W H OUT.bmp [--metres] [--world-file] [--force] [--quiet]",
     "compose a map: X, Y in metres; W, H in km (metres with --metres);\n"
     "--world-file also writes OUT.bpw, where the map lies in metres;\n"
     "a bitmap over {gib} GiB or a print of over {sheets} sheets is refused with\n"
     "its size unless --force;\n"
     "prints what it wrote (name, pixels, length); skipped tiles and the\n"
     "share under no tile go to standard error; --quiet leaves all that out\n"
     "Or the rectangle from a place, on the library's grid:\n"
     "--corner POINT W H OUT.bmp (POINT the north-west corner),\n"
     "--centre POINT W H OUT.bmp, or --gpx FILE [--margin KM] OUT.bmp\n"
     "(every track point, route point and waypoint, KM ({margin}) each side; a\n"
     "point over {stray} km from all the others that widens it is named);\n"
     "POINT is latitude/longitude (\"25.1826 121.5412\", 25°10'57\"N ...)\n"
     "or grid X Y; latitude/longitude needs the library's datum,\n"
     "--datum twd97|twd67 (or TESSARY_DATUM), and --zone 121|119 (121)\n"
     // A sheet to print, when OUT ends in .pdf.
     "OUT.pdf (any case): sheets to print at true scale, the map's pixels\n"
     "untouched under the kilometre grid, a scale bar, title and date; a map\n"
     "larger than a sheet is split into sheets that share {overlap} mm, after an\n"
     "index page;\n"
     "--scale 1:N or N ({minscale} to {maxscale}, default {scale}), --paper a4|a3|letter,\n"
     "--orientation auto|portrait|landscape, --title TEXT (Chinese too),\n"
     "--grid none|km|km,other (km; other: the other datum's grid in blue);\n"
     "--magnetic-lines: magnetic-north lines every km (needs the datum);\n"
     "with --datum (or TESSARY_DATUM) georeferenced, with minute ticks of\n"
     "latitude/longitude and a north arrow; --gpx FILE draws the track and\n"
     "waypoints (and gives the rectangle when none is given)\n"
     // The devices' kinds.
     "OUT.png: the bitmap's pixels and palette as a PNG (--world-file: OUT.pgw);\n"
     "with --world-file and the datum also OUT.bmp.aux.xml (or OUT.png.aux.xml),\n"
     "the coordinate system for GDAL and QGIS; --calibration (needs the datum)\n"
     "writes OziExplorer's OUT.map beside a bitmap or PNG, [--title TEXT];\n"
     "OUT.kmz (needs the datum): a Garmin custom map, one JPEG per tile the\n"
     "map meets, placed in WGS84, named by --title TEXT or the file; over {shows}\n"
     "images it warns (most models show {shows}), over {images} it asks for --force",
     true, RunMap},
    {"view", "X Y MPP WxH OUT.png [--quiet]",
     "the map window's picture as an RGB PNG: the view whose north-west\n"
     "corner is X Y (whole metres) at MPP metres a pixel (native: 3251/1024,\n"
     "the map's own pixels), W x H pixels; ground no tile covers in grey,\n"
     "a tile that cannot be read hatched; at native its pixels are those of\n"
     "map X Y W' H' --metres with W' = ceil(W x 3251 / 1024) metres (H' so),\n"
     "farther each pixel the mean of the map pixels it covers",
     true, RunView},
    {"demo", "FOLDER", "write the demo tile library into FOLDER", false, RunDemo},
    {"autoname", "X Y W H [PATH]", "print the name the dialog's auto-name command builds", false,
     RunAutoName},
    {"convert", "[--from S] [--to S] [--zone Z] POINT",
     "convert a point between wgs84 (latitude/longitude), twd97 and twd67\n"
     "(grid X Y in metres); with --to one line \"X Y\" or \"LAT LON\", else one\n"
     "line per system; --from defaults to wgs84 for latitude/longitude, a\n"
     "grid pair needs it; --zone 121 (default) or 119; WGS84 is taken as\n"
     "TWD97 (within about 1 m)",
     false, RunConvert},
    {"declination", "[--date D] [--height KM] POINT",
     "the magnetic declination at POINT ({model}), degrees east positive;\n"
     "with the library's datum (--datum twd97|twd67 or TESSARY_DATUM,\n"
     "--zone 121|119) also the grid convergence and the grid-magnetic\n"
     "angle (degrees and mils); POINT as convert takes it, a grid pair on\n"
     "the library's grid; --date YYYY-MM-DD (today), {first} to\n"
     "{last};\n"
     "--height KM above the ellipsoid (0), {lowest} to {highest}",
     false, RunDeclination},
    {"help", "[COMMAND]", "this text, or the usage of COMMAND", false, RunHelp},
};

// Counted with the two leading spaces of each synopsis. UsageText pads shorter synopses to this
// width and indents the later lines of a summary by it.
constexpr size_t kSynopsisWidth = 29;  // the column where the summaries start

// Where this invocation's catalogue is, and why there.
std::string CatalogueLine(const Invocation& inv) {
  // --db wins outright: the default location is not even looked up.
  if (!inv.db.empty()) return "Catalogue: " + inv.db + " (--db)\n";
  CatalogueLocation location;
  // A failed lookup becomes a line of text and not an error, so the help can still be printed and
  // can point to --db.
  if (!FindCatalogue(&location)) {
    return "Catalogue: unknown (neither the program's folder nor the user's data folder was "
           "found); use --db FILE\n";
  }
  return "Catalogue: " + location.path +
         (location.portable ? " (portable copy: beside the program)\n"
                            : " (installed copy: per user)\n");
}

// The figures the summaries name, each from the constant that holds it: a
// summary writes {name} where its figure stands.
std::string Figure(std::string_view name) {
  // The table is built anew on every call, which is cheap enough for text printed once per run.
  // Dividing by 1000.0 and not 1000 keeps the fraction whatever type the constant has: 1500 metres
  // would show as 1.5 km.
  const std::pair<std::string_view, std::string> figures[] = {
      {"gib", Gibibytes(kAskAboveBitmapBytes)},
      {"sheets", std::to_string(kAskAboveSheets)},
      {"margin", Number(geo::kTrackMarginMetres / 1000.0)},
      {"stray", Number(geo::kStrayMetres / 1000.0)},
      {"overlap", Number(print::kOverlapMm)},
      {"minscale", std::to_string(print::kMinScale)},
      {"maxscale", std::to_string(print::kMaxScale)},
      {"scale", std::to_string(print::kDefaultScale)},
      {"shows", std::to_string(kKmzImagesMostShow)},
      {"images", std::to_string(kKmzImagesLimit)},
      {"model", geo::kMagneticModelName},
      {"first", geo::MagneticFirstDay()},
      {"last", geo::MagneticLastDay()},
      {"lowest", Number(geo::kMagneticLowestKm)},
      {"highest", Number(geo::kMagneticHighestKm)},
  };
  // Keys are matched exactly, case included, and without their braces: the caller passes gib for
  // {gib}.
  for (const auto& [key, value] : figures) {
    if (key == name) return value;
  }
  // Unknown: left as written, which a test of the usage text catches.
  std::string text(1, '{');
  text.append(name);
  text += '}';
  return text;
}

// The summary with its figures, its later lines indented to its column.
std::string Indented(const char* summary, size_t column) {
  // Copies the summary character by character, swapping placeholders for their figures and adding
  // the indent after each line break. The first line gets no indent, since the caller has already
  // brought the text to its column; a column of 0 adds none at all.
  std::string text;
  for (const char* c = summary; *c; ++c) {
    // A brace opens a placeholder only if a closing one follows somewhere later in the summary;
    // otherwise it is copied as it stands.
    if (*c == '{') {
      const char* end = std::strchr(c, '}');
      if (end) {
        // For {gib} the closing brace lies 4 characters after the opening one, so the name is the
        // 4 - 1 = 3 characters between them. The figure goes straight into the result and is not
        // searched for placeholders again.
        text += Figure(std::string_view(c + 1, static_cast<size_t>(end - c - 1)));
        // Stops on the closing brace, not after it: the loop's own ++c then steps past it.
        c = end;
        continue;
      }
    }
    text += *c;
    if (*c == '\n') text.append(column, ' ');
  }
  return text;
}

// Builds the text for the whole program: the synopsis lines, every command of the table with its
// summary, the general options, the catalogue's place for this invocation and the exit codes.
std::string UsageText(const Invocation& inv) {
  std::string text =
      "usage: tessary-cli [--db FILE] COMMAND [OPERAND...]\n"
      "       tessary-cli help [COMMAND] | -h | --help | --version\n"
      "\n";
  for (const Command& c : kCommands) {
    std::string synopsis("  ");
    synopsis.append(c.name).append(" ").append(c.operands);
    // The sizes are unsigned, so the comparison must come before the subtraction; without it a
    // long synopsis would ask for a huge number of spaces. "  scan FOLDER [--quiet]" has 23
    // characters and gets 6 spaces.
    synopsis.append(synopsis.size() < kSynopsisWidth ? kSynopsisWidth - synopsis.size() : 0, ' ');
    // A synopsis too long for the column keeps a line to itself, and its summary starts on the
    // next one, indented to the same column. The view command, with 36 characters, is such a case.
    if (synopsis.size() > kSynopsisWidth) synopsis += "\n" + std::string(kSynopsisWidth, ' ');
    text += synopsis + Indented(c.summary, kSynopsisWidth) + "\n";
  }
  text +=
      "\n"
      "  --db FILE     the catalogue file instead of this copy's own\n"
      "  -h, --help    this text; after a command, that command's usage\n"
      "  --version     the name and version\n"
      "  --            ends the options\n"
      "\n" +
      CatalogueLine(inv) +
      "\n"
      "Exit status: 0 done, 1 the operation failed, 2 usage error.\n";
  return text;
}

// Options are refused before operands are counted, so a call wrong in both ways reports the
// option. With no operand it prints the whole text, with one the usage of that command.
int RunHelp(const Invocation& inv) {
  if (!inv.flags.empty()) return UsageError("help: unknown option " + inv.flags[0]);
  if (inv.args.size() > 1) return UsageError("help takes at most one COMMAND");
  if (inv.args.empty()) return PrintUsage(inv, nullptr);
  // The pointer leads into the constant table, so it stays valid and nobody has to free it.
  const Command* command = FindCommand(inv.args[0]);
  if (!command) return UsageError("unknown command " + inv.args[0]);
  return PrintUsage(inv, command);
}

}  // namespace

// %g gives up to six significant digits and drops trailing zeros: 2.0 becomes "2", 0.5 stays
// "0.5", but 1000000 becomes "1e+06". Its longest results are well within the 32 bytes.
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// Matches the full name, case included; abbreviations are not accepted. Null means there is no
// such command, and callers must test for it, because PrintUsage takes null as a request for the
// whole text.
const Command* FindCommand(std::string_view name) {
  for (const Command& c : kCommands) {
    if (name == c.name) return &c;
  }
  return nullptr;
}

// A null command asks for the full usage text, any other for that command's alone.
int PrintUsage(const Invocation& inv, const Command* command) {
  std::string text;
  if (!command) {
    text = UsageText(inv);
  } else {
    text.append("usage: tessary-cli ").append(command->name).append(" ").append(command->operands);
    // Column 0, because here the summary stands below the usage line at the left margin and not
    // beside a synopsis.
    text.append("\n\n").append(Indented(command->summary, 0)).append("\n");
    if (command->usesCatalogue) text.append("\n").append(CatalogueLine(inv));
  }
  // Help that could not be written counts as a failure, so a script sees it in the exit status.
  return Print(text) ? kExitOk : kExitFailed;
}

}  // namespace cli
