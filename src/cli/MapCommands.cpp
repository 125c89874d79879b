// map, demo and autoname.
#include "cli/Cli.h"

namespace cli {

int RunMap(const Invocation&) { return Failure("map is not built yet"); }
int RunDemo(const Invocation&) { return Failure("demo is not built yet"); }
int RunAutoName(const Invocation&) { return Failure("autoname is not built yet"); }

}  // namespace cli
