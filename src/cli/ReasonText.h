// The core's reasons (platform/Reason.h) in English, for tessary-cli's
// messages: the one place that says them on the command line.
#pragma once

#include <string_view>

#include "platform/Reason.h"

// A short phrase that completes "<path>: ...", e.g. "short (under 524400
// bytes, not a tile)". Every reason has one.
std::string_view ReasonText(Reason reason);
