// Why a command wrote nothing, in Traditional Chinese, for the dialog's
// message box. The core names the rule (platform/Reason.h); this is the one
// place that says it to the dialog's user.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Reason.h"

// The text for a save that wrote no map for `reason`. path is the output
// file, named where the reason concerns it; wMetres is the map's width, for
// the largest height a bitmap of that width may have. Every reason has a text.
std::string SaveFailureText(Reason reason, std::string_view path, int32_t wMetres);
// The text for a folder scan that could not update the catalogue at
// databasePath for `reason` (its lock taken by another program past the
// wait, or its lock file not made).
std::string ScanFailureText(Reason reason, std::string_view databasePath);
