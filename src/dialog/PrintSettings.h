// How the dialog prints a map whose output name ends in .pdf: the sheet's
// defaults, with what the settings' section "Print" holds in their place.
// The dialog has no fields for them; they are set by hand (docs/settings.md).
#pragma once

#include "dialog/SettingsStore.h"
#include "print/PrintMap.h"

inline constexpr char kPrintSection[] = "Print";

// The sheet options for a save, dated today: "Scale" (N of 1:N), "Paper"
// (a4, a3, letter) and "Orientation" (auto, portrait, landscape), each
// where it is stored and valid. A value missing or not valid gives the
// default, as every setting of the dialog does, and nothing is said.
print::PrintOptions ReadPrintSettings(const ISettingsStore& settings);
