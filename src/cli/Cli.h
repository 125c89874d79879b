// tessary-cli: the core from the command line. Exit codes: 0 done, 1 the
// operation failed (reason on standard error), 2 usage error.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "compose/MapRect.h"
#include "geo/Taiwan.h"

class CTileCatalogue;
class RecordFilter;
namespace geo {
struct Track;
}
namespace print {
struct PrintOptions;
}
class TessaryHost;

namespace cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

struct Invocation {
  std::string db;                  // --db FILE, or empty for this copy's own catalogue
  std::vector<std::string> args;   // the command's operands, in order
  std::vector<std::string> flags;  // the command's "--x" options, in order
  // The command's options that take a value ("--x VALUE" or "--x=VALUE"),
  // in order.
  std::vector<std::pair<std::string, std::string>> values;
};

// Writes the text on standard output (a console gets its characters). False
// when not all of it was written.
bool Print(std::string_view text);
// Writes the text on standard error.
void PrintError(std::string_view text);
// Prints "tessary-cli: <reason>" on standard error and returns kExitUsage.
int UsageError(const std::string& reason);
// Prints "tessary-cli: <reason>" on standard error and returns kExitFailed.
int Failure(const std::string& reason);
// Removes every `flag` from inv->flags; true when there was one.
bool TakeFlag(Invocation* inv, std::string_view flag);
// Whether the command's option takes a value (the next argument, or what
// follows '=').
bool TakesValue(std::string_view command, std::string_view option);
// Removes every `option` from inv->values; true, with the last one's value
// in *value, when there was one.
bool TakeValue(Invocation* inv, std::string_view option, std::string* value);
// Reads a whole decimal within 32 bits (an optional minus, digits, nothing
// else). On failure *value is untouched.
bool ParseInt32(const std::string& text, int32_t* value);
// The --db file, or this copy's own catalogue (catalogue/Location.h).
bool DatabasePathFor(const Invocation& inv, std::string* path);
// DatabasePathFor, with the reason printed on failure and *exitCode set.
bool DatabasePathOrFailure(const Invocation& inv, std::string* path, int* exitCode);
// The catalogue as the dialog finds it when it opens: loaded and checked
// against the disk. Never written. A file that is there and does not load is
// refused, and so, unless missingIsEmpty (a scan starts a new catalogue), is
// a catalogue file that does not exist. With keep, only the records it
// selects (CTileCatalogue::LoadValidatedPart), for a command that needs no
// more. On failure *exitCode holds the command's exit code, the reason
// printed.
bool OpenCatalogue(const Invocation& inv, TessaryHost* host, bool missingIsEmpty,
                   std::unique_ptr<CTileCatalogue>* out, int* exitCode,
                   const RecordFilter* keep = nullptr);

// Runs the command line given as UTF-8 arguments, the program's name first.
int Main(const std::vector<std::string>& argv);

struct Command {
  const char* name;
  const char* operands;  // the synopsis after the name
  const char* summary;   // what it does; lines after the first begin after '\n'
  bool usesCatalogue;    // its usage then names the catalogue file in use
  int (*run)(const Invocation&);
};

// The command of that name (scan, list, forget, info, dump, map, view, demo,
// autoname, convert, declination, help), or nullptr.
const Command* FindCommand(std::string_view name);
// Prints the whole usage (command null) or one command's, with the
// catalogue file in use. Returns the exit code.
int PrintUsage(const Invocation& inv, const Command* command);

// One function per command; each checks its own operands.
int RunScan(const Invocation& inv);
int RunList(const Invocation& inv);
int RunForget(const Invocation& inv);
int RunInfo(const Invocation& inv);
int RunDump(const Invocation& inv);
int RunMap(const Invocation& inv);
int RunDemo(const Invocation& inv);
int RunAutoName(const Invocation& inv);
int RunConvert(const Invocation& inv);
int RunDeclination(const Invocation& inv);
int RunView(const Invocation& inv);

// A figure as the texts name it, in the shortest form: "0.5", "-1", "850".
std::string Number(double value);

// Why a coordinate operation refused, as the end of a sentence.
std::string GeoText(const geo::GeoStatus& status);
// "TWD97 grid, zone 121".
std::string GridName(geo::Datum datum, int zone);
// "cannot read the point 'TEXT': <why> at character N".
std::string PointFault(const std::string& text, const geo::GeoStatus& status);

// The tile library's datum and zone: --datum (else TESSARY_DATUM) and
// --zone (121 when absent).
struct LibraryDatum {
  bool known = false;        // a datum was given, as an option or in the environment
  bool optionGiven = false;  // --datum or --zone was on the command line
  geo::Datum datum = geo::Datum::kTwd97;
  int zone = geo::kZone121;
};
// Takes --datum and --zone from *inv. Returns kExitOk, or the exit code
// after printing why not, the message opening with the command's name.
int TakeLibraryDatum(Invocation* inv, std::string_view command, LibraryDatum* out);

// map's rectangle from a place rather than X Y W H: --corner POINT W H,
// --centre POINT W H or --gpx FILE [--margin KM], in the library's datum
// and zone. True when inv names one of these options.
bool MapUsesPlace(const Invocation& inv);
// Takes those options and the operands before OUT.bmp from *inv (leaving
// OUT.bmp the only operand) and writes the rectangle in the library's grid,
// in metres, and a phrase naming it for the summary. With --gpx the file is
// read once, its track also into *track unless that is null. Returns kExitOk, or
// the exit code after printing why not.
int MapRectangleFromPlace(Invocation* inv, const LibraryDatum& datum, bool metres, bool quiet,
                          geo::Track* track, MapRect* rectangle, std::string* summary);
// A sheet's georeference and track: the datum into *sheet, refused as
// print::CheckPrintOptions refuses it, and the track of
// --gpx read to be drawn. When the operands or --corner/--centre give the
// rectangle, --gpx is taken from *inv; otherwise it stays there for
// MapRectangleFromPlace, which reads it for the rectangle and the track. Returns kExitOk, or the exit code after printing why not.
int TakeSheetPlace(Invocation* inv, const LibraryDatum& datum, print::PrintOptions* sheet);

}  // namespace cli
