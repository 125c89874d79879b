// map, demo and autoname.
#include <iostream>

#include "cli/Cli.h"
#include "compose/AutoName.h"
#include "demo/DemoLibrary.h"

namespace cli {
namespace {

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

}  // namespace

int RunMap(const Invocation&) { return Failure("map is not built yet"); }

int RunDemo(const Invocation& inv) {
  if (!inv.flags.empty()) return UsageError("demo: unknown option " + inv.flags[0]);
  if (inv.args.size() != 1) return UsageError("demo needs FOLDER");
  std::string error;
  if (!demo::WriteLibrary(inv.args[0], &error)) return Failure("demo: " + error);
  std::cout << "wrote " << demo::kColumns * demo::kRows << " demo tiles into " << inv.args[0] << "\n";
  return kExitOk;
}

int RunAutoName(const Invocation& inv) {
  if (!inv.flags.empty()) return UsageError("autoname: unknown option " + inv.flags[0]);
  if (inv.args.size() != 4 && inv.args.size() != 5) return UsageError("autoname needs X Y W H [PATH]");
  int32_t v[4];
  std::string reason;
  if (!ParseRectangle(inv, v, &reason)) return UsageError("autoname: " + reason);
  const std::string path = inv.args.size() == 5 ? inv.args[4] : std::string();
  std::string name;
  if (!BuildAutoName(path, v[0], v[1], v[2], v[3], &name)) {
    return Failure("autoname: the new path would be too long (a folder or extension over 255 bytes, or a path over 259)");
  }
  std::cout << name << "\n";
  return kExitOk;
}

}  // namespace cli
