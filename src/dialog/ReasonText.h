// Why a command wrote nothing, in Traditional Chinese, for the dialog's
// message box. The core names the rule (platform/Reason.h); this is the one
// place that says it to the dialog's user.
#pragma once

#include <string>
#include <string_view>

#include "platform/Reason.h"

// The text for a save that wrote no map for `reason`; path is the output
// file, named where the reason concerns it. Every reason has a text.
std::string SaveFailureText(Reason reason, std::string_view path);
