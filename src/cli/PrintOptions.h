// The map command's options for a printed sheet (OUT.pdf).
#pragma once

#include <string>
#include <string_view>

#include "cli/Cli.h"
#include "print/PrintMap.h"

namespace cli {

// True for the sheet's options, which take a value (--scale N).
bool IsSheetOption(std::string_view option);
// Takes --scale, --paper, --orientation, --grid and --title from inv->values into
// *options, with today's date. Sets *given when any was there. False, with
// *error saying why, for a value outside its list.
bool TakePrintOptions(Invocation* inv, print::PrintOptions* options, bool* given,
                      std::string* error);

}  // namespace cli
