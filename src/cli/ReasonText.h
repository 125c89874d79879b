// The core's reasons (platform/Reason.h) in English, for tessary-cli's
// messages: the one place that says them on the command line.
#pragma once

#include <string>
#include <string_view>

#include "platform/Reason.h"

// A short phrase that completes "<path>: ...", e.g. "short (under 524400
// bytes, not a tile)". Every reason has one.
std::string_view ReasonText(Reason reason);

// How the library's datum is given on the command line.
inline constexpr std::string_view kDatumOptions =
    "pass --datum twd97 or --datum twd67 (or set TESSARY_DATUM)";

// What a command that must place its output on the earth says when the
// library's datum is not known.
inline const std::string kChooseDatum =
    "which datum the tile library uses is not known: " + std::string(kDatumOptions) +
    "; their grids differ by about 850 m, so a wrong guess misplaces the map";
