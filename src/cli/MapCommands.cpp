// map, demo and autoname.
#include <memory>

#include "catalogue/Catalogue.h"
#include "cli/Cli.h"
#include "compose/AutoName.h"
#include "compose/Compose.h"
#include "compose/MapRequest.h"
#include "compose/WorldFile.h"
#include "demo/DemoLibrary.h"
#include "platform/File.h"

namespace cli {
namespace {

// Prints the messages of map generation on standard error.
class MapHost : public TessaryHost {
 public:
  void ShowMessage(int id) override {
    PrintError(std::string(MessageText(id)) + "\n");
    shown_ = true;
  }
  bool Shown() const { return shown_; }

 private:
  bool shown_ = false;
};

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
// world file written beside it.
bool PrintWritten(const std::string& path, int32_t width, int32_t height, bool worldFile) {
  std::string length = "? KiB";
  platform::File file;
  uint32_t bytes = 0;
  if (platform::OpenForRead(path.c_str(), &file) && platform::FileLength32(file, &bytes)) {
    length = std::to_string((uint64_t{bytes} + 512) / 1024) + " KiB";
  }
  std::string line = path + ": " + std::to_string(width) + " × " + std::to_string(height) +
                     " px, 4-bit, " + length;
  if (worldFile) line += "; world file " + WorldFilePath(path);
  return Print(line + "\n");
}

}  // namespace

int RunMap(const Invocation& given) {
  Invocation inv = given;
  const bool metres = TakeFlag(&inv, "--metres");
  const bool quiet = TakeFlag(&inv, "--quiet");
  MapOptions options;
  options.worldFile = TakeFlag(&inv, "--world-file");
  if (!inv.flags.empty()) return UsageError("map: unknown option " + inv.flags[0]);
  if (inv.args.size() != 5) return UsageError("map needs X Y W H OUT.bmp");
  int32_t v[4];
  std::string reason;
  if (!ParseRectangle(inv, v, &reason)) return UsageError("map: " + reason);
  int32_t x = v[0], y = v[1], w = v[2], h = v[3];
  // Kilometres as the dialog takes them, unless --metres.
  if (!metres && (!KilometresToMetres(v[2], &w) || !KilometresToMetres(v[3], &h))) {
    return UsageError(
        "map: W and H in kilometres must lie between -2147483 and 2147483 (or use --metres)");
  }

  MapHost host;
  std::unique_ptr<CTileCatalogue> catalogue;
  int exitCode = kExitOk;
  if (!OpenCatalogue(inv, &host, &catalogue, &exitCode)) return exitCode;

  std::string out = inv.args[4];
  int32_t width = 0, height = 0;
  const bool sized = MapCanvasSize(w, h, &width, &height);
  if (GenerateMapWith(*catalogue, out.c_str(), x, y, w, h, options)) {
    return quiet || PrintWritten(out, width, height, options.worldFile) ? kExitOk : kExitFailed;
  }
  if (host.Shown()) return kExitFailed;
  if (!sized) {
    return Failure("a map of " + std::to_string(w) + " m by " + std::to_string(h) +
                   " m is beyond the size limits of a bitmap");
  }
  if (options.worldFile) out += " or " + WorldFilePath(out);
  return Failure("cannot write " + out + " (" + std::to_string(width) + " by " +
                 std::to_string(height) +
                 " pixels): its folder is missing or not writable, or memory ran short");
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
