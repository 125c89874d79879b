// scan, list and info.
#include "cli/Cli.h"

namespace cli {

int RunScan(const Invocation&) { return Failure("scan is not built yet"); }
int RunList(const Invocation&) { return Failure("list is not built yet"); }
int RunInfo(const Invocation&) { return Failure("info is not built yet"); }

}  // namespace cli
