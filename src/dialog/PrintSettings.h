// How the dialog prints a map whose output name ends in .pdf: the sheet's
// defaults, with what the settings' section "Print" holds in their place.
// The map window sets them (docs/settings.md); they may be set by hand too.
#pragma once

#include <string>
#include <string_view>

#include "dialog/SettingsStore.h"
#include "print/PrintOptions.h"

struct LibraryDatum;

inline constexpr char kPrintSection[] = "Print";

// The choices the map window offers and the section stores.
struct PrintChoices {
  print::SheetRequest sheet;  // scale, paper, orientation, title
  print::GridLines grid = print::GridLines::kKilometres;
  bool magneticLines = false;  // magnetic-north lines every kilometre (with a datum)
};

// The names are print's (print/Sheet.h: PaperName, OrientationName;
// print/PrintFile.h: GridName), as tessary-cli's options take them.

// The stored choices: "Scale" (N of 1:N), "Paper" (a4, a3, letter),
// "Orientation" (auto, portrait, landscape), "Grid" (none, km, both),
// "Title" and "MagneticLines" (1 on, 0 off), each where it is stored and valid. A value missing or not valid
// gives the default, as every setting of the dialog does, and nothing is
// said.
PrintChoices ReadPrintChoices(const ISettingsStore& settings);
// Stores all six; false when a write failed.
bool WritePrintChoices(ISettingsStore& settings, const PrintChoices& choices);

// The sheet options for a save, dated today: the stored choices, georeferenced
// on the library's datum when it is known. (The other datum's grid without
// it is refused by the print, which then says how to choose the datum.)
print::PrintOptions ReadPrintSettings(const ISettingsStore& settings, const LibraryDatum& library);
