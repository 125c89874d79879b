// map, demo and autoname.
#include <cstdio>
#include <memory>

#include "catalogue/Catalogue.h"
#include "cli/Cli.h"
#include "cli/PrintOptions.h"
#include "cli/ReasonText.h"
#include "compose/AutoName.h"
#include "compose/Compose.h"
#include "compose/MapRequest.h"
#include "compose/WorldFile.h"
#include "demo/DemoLibrary.h"
#include "platform/File.h"

namespace cli {
namespace {

// Prints what map generation shows on standard error: its message, and,
// unless quiet, each tile it skipped and the share of the map under none.
class MapHost : public TessaryHost {
 public:
  explicit MapHost(bool quiet) : quiet_(quiet) {}
  void ShowMessage(int id) override { PrintError(std::string(MessageText(id)) + "\n"); }
  void PassOver(std::string_view path, Reason reason) override {
    if (!quiet_)
      PrintError("tessary-cli: skipped " + std::string(path) + ": " +
                 std::string(ReasonText(reason)) + "\n");
  }
  void ShowUncovered(uint64_t uncovered, uint64_t pixels) override {
    if (quiet_ || uncovered == 0 || pixels == 0) return;
    const double percent = 100.0 * static_cast<double>(uncovered) / static_cast<double>(pixels);
    char share[32];
    if (percent < 0.1) {
      std::snprintf(share, sizeof share, "under 0.1 %%");
    } else {
      std::snprintf(share, sizeof share, "%.1f %%", percent);
    }
    PrintError("tessary-cli: " + std::string(share) +
               " of the map has no tile; those pixels have colour 0\n");
  }

 private:
  bool quiet_;
};

// Why a map of w × h metres to out was not written.
std::string MapFailure(Reason reason, const std::string& out, int32_t w, int32_t h) {
  const std::string size = std::to_string(w) + " m by " + std::to_string(h) + " m";
  switch (reason) {
    case Reason::kMapTooLarge: {
      std::string text = "a map of " + size + " is beyond the size limits of a bitmap";
      int32_t tallest = 0;
      if (LargestMapHeight(w, &tallest)) {
        text += "; " + std::to_string(w) + " m wide, it may be at most " + std::to_string(tallest) +
                " m high";
      }
      return text;
    }
    case Reason::kMapNoPixel:
      return "a map of " + size + " would be less than one pixel wide or high; nothing was written";
    default:
      return "cannot write " + out + ": " + std::string(ReasonText(reason));
  }
}

// Reads the four numbers X Y W H at the start of the operands.
bool ParseRectangle(const Invocation& inv, int32_t (&values)[4], std::string* reason) {
  static const char* const kNames[] = {"X", "Y", "W", "H"};
  for (int i = 0; i < 4; ++i) {
    if (!ParseInt32(inv.args[i], &values[i])) {
      *reason = std::string(kNames[i]) + " must be a whole decimal number within 32 bits, not '" +
                inv.args[i] + "'";
      return false;
    }
  }
  return true;
}

// "3042K27862K.bmp: 629 × 629 px, 4-bit, 194 KiB": what was written, its
// length as the file system has it, in KiB rounded to the nearest, and the
// world file written beside it; then the rectangle, when a point or a track
// gave it.
bool PrintWritten(const std::string& path, int32_t width, int32_t height, bool worldFile,
                  const std::string& rectangle) {
  std::string length = "? KiB";
  platform::File file;
  uint32_t bytes = 0;
  if (platform::OpenForRead(path.c_str(), &file) && platform::FileLength32(file, &bytes)) {
    length = std::to_string((uint64_t{bytes} + 512) / 1024) + " KiB";
  }
  std::string line = path + ": " + std::to_string(width) + " × " + std::to_string(height) +
                     " px, 4-bit, " + length;
  if (worldFile) line += "; world file " + WorldFilePath(path);
  line += rectangle;
  return Print(line + "\n");
}

}  // namespace

int RunMap(const Invocation& given) {
  Invocation inv = given;
  const bool metres = TakeFlag(&inv, "--metres");
  const bool quiet = TakeFlag(&inv, "--quiet");
  MapOptions options;
  options.worldFile = TakeFlag(&inv, "--world-file");
  print::PrintOptions sheet;
  bool sheetGiven = false;
  std::string error;
  if (!TakePrintOptions(&inv, &sheet, &sheetGiven, &error)) return UsageError("map: " + error);
  const bool pdf = !inv.args.empty() && IsPdfPath(inv.args.back());
  if (!pdf && sheetGiven) {
    return UsageError("map: --scale, --paper, --orientation and --title are for OUT.pdf");
  }
  if (pdf && options.worldFile) return UsageError("map: --world-file is for a bitmap, not OUT.pdf");
  if (!inv.flags.empty()) return UsageError("map: unknown option " + inv.flags[0]);
  int32_t v[4];
  std::string placed;  // names the rectangle that a point or a track gave
  const bool place = MapUsesPlace(inv);
  if (place) {
    const int code = MapRectangleFromPlace(&inv, metres, quiet, v, &placed);
    if (code != kExitOk) return code;
  } else {
    if (inv.args.size() != 5) return UsageError("map needs X Y W H OUT.bmp|OUT.pdf");
    std::string reason;
    if (!ParseRectangle(inv, v, &reason)) return UsageError("map: " + reason);
  }
  int32_t x = v[0], y = v[1], w = v[2], h = v[3];
  // Kilometres as the dialog takes them, unless --metres.
  Reason why = Reason::kNone;
  if (!place && !metres &&
      (!KilometresToMetres(v[2], &w, &why) || !KilometresToMetres(v[3], &h, &why))) {
    return UsageError("map: " + std::string(ReasonText(why)) + " (or use --metres)");
  }

  MapHost host(quiet);
  std::unique_ptr<CTileCatalogue> catalogue;
  int exitCode = kExitOk;
  if (!OpenCatalogue(inv, &host, &catalogue, &exitCode)) return exitCode;

  std::string out = inv.args.back();
  int32_t width = 0, height = 0;
  MapCanvasSize(w, h, &width, &height);  // for the summary: a written map has a size
  if (pdf ? print::GeneratePrint(*catalogue, out.c_str(), x, y, w, h, sheet, &why)
          : GenerateMapWith(*catalogue, out.c_str(), x, y, w, h, options, &why)) {
    return quiet || PrintWritten(out, width, height, options.worldFile, placed) ? kExitOk
                                                                               : kExitFailed;
  }
  // No tile: map generation has said so itself.
  if (why == Reason::kNoTile) return kExitFailed;
  if (options.worldFile) out += " or " + WorldFilePath(out);
  return Failure(MapFailure(why, out, w, h));
}

int RunDemo(const Invocation& inv) {
  if (!inv.flags.empty()) return UsageError("demo: unknown option " + inv.flags[0]);
  if (inv.args.size() != 1) return UsageError("demo needs FOLDER");
  std::string error;
  if (!demo::WriteLibrary(inv.args[0], &error)) return Failure("demo: " + error);
  Print("wrote " + std::to_string(demo::kColumns * demo::kRows) + " demo tiles into " +
        inv.args[0] + "\n");
  return kExitOk;
}

int RunAutoName(const Invocation& inv) {
  if (!inv.flags.empty()) return UsageError("autoname: unknown option " + inv.flags[0]);
  if (inv.args.size() != 4 && inv.args.size() != 5)
    return UsageError("autoname needs X Y W H [PATH]");
  int32_t v[4];
  std::string reason;
  if (!ParseRectangle(inv, v, &reason)) return UsageError("autoname: " + reason);
  const std::string path = inv.args.size() == 5 ? inv.args[4] : std::string();
  std::string name;
  if (!BuildAutoName(path, v[0], v[1], v[2], v[3], &name)) {
    return Failure(
        "autoname: the new path would be too long (a folder or extension over 255 bytes, or a path "
        "over 259)");
  }
  return Print(name + "\n") ? kExitOk : Failure("cannot write the name");
}

}  // namespace cli
