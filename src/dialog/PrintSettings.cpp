/*
 * Carries the print choices between the settings' section and the structs that the print takes.
 * ReadPrintChoices starts from the defaults and replaces those for which a valid value is stored,
 * and WritePrintChoices puts the same six back under the same keys. ReadPrintSettings builds on
 * the first, adding the library's datum and today's date for a save.
 */
#include "dialog/PrintSettings.h"

#include <string>

#include "dialog/LibraryDatum.h"
#include "geo/Taiwan.h"
#include "platform/Text.h"
#include "print/PrintFile.h"

PrintChoices ReadPrintChoices(const ISettingsStore& settings) {
  PrintChoices choices;
  // The default scale doubles as the fallback for a missing key, and a stored number that
  // IsPrintScale refuses leaves it in place as well.
  const int32_t scale = settings.GetProfileInt(kPrintSection, "Scale", choices.sheet.scale);
  if (print::IsPrintScale(scale)) choices.sheet.scale = scale;
  // By name, as tessary-cli's options take them; an unknown name leaves the
  // default in place.
  print::PaperByName(settings.GetProfileString(kPrintSection, "Paper", ""), &choices.sheet.paper);
  print::OrientationByName(settings.GetProfileString(kPrintSection, "Orientation", ""),
                           &choices.sheet.orientation);
  print::GridByName(settings.GetProfileString(kPrintSection, "Grid", ""), &choices.grid);
  choices.sheet.title = settings.GetProfileString(kPrintSection, "Title", "");
  // Only exactly 1 turns the lines on; a 2 written by hand reads as off.
  choices.magneticLines = settings.GetProfileInt(kPrintSection, "MagneticLines", 0) == 1;
  return choices;
}

bool WritePrintChoices(ISettingsStore& settings, const PrintChoices& choices) {
  bool ok = settings.WriteProfileInt(kPrintSection, "Scale", choices.sheet.scale);
  // The write stands left of && ok so that it runs even after an earlier one failed. With ok
  // first, one failure would skip all the remaining writes.
  ok = settings.WriteProfileString(kPrintSection, "Paper", print::PaperName(choices.sheet.paper)) && ok;
  ok = settings.WriteProfileString(kPrintSection, "Orientation",
                                   print::OrientationName(choices.sheet.orientation)) &&
       ok;
  ok = settings.WriteProfileString(kPrintSection, "Grid", print::GridName(choices.grid)) && ok;
  ok = settings.WriteProfileString(kPrintSection, "Title", choices.sheet.title) && ok;
  ok = settings.WriteProfileInt(kPrintSection, "MagneticLines", choices.magneticLines ? 1 : 0) && ok;
  return ok;
}

print::PrintOptions ReadPrintSettings(const ISettingsStore& settings, const LibraryDatum& library) {
  const PrintChoices choices = ReadPrintChoices(settings);
  print::PrintOptions options;
  options.sheet = choices.sheet;
  options.grid = choices.grid;
  options.magneticLines = choices.magneticLines;
  // The zone is the default one, where the library's tiles lie.
  options.datumKnown = library.known;
  // Copied even when the datum is not known; datumKnown says whether it means anything.
  options.datum = library.datum;
  options.date = print::Today();
  return options;
}
