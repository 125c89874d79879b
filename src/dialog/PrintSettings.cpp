#include "dialog/PrintSettings.h"

#include <string>

#include "geo/Taiwan.h"
#include "print/PrintFile.h"

print::PrintOptions ReadPrintSettings(const ISettingsStore& settings) {
  print::PrintOptions options;
  const int32_t scale = settings.GetProfileInt(kPrintSection, "Scale", options.sheet.scale);
  if (print::IsPrintScale(scale)) options.sheet.scale = scale;
  // By name, as tessary-cli's options take them; an unknown name leaves the
  // default in place.
  print::PaperByName(settings.GetProfileString(kPrintSection, "Paper", ""), &options.sheet.paper);
  print::OrientationByName(settings.GetProfileString(kPrintSection, "Orientation", ""),
                           &options.sheet.orientation);
  // A stored datum georeferences the sheet, as --datum does; the zone is
  // the default one, where the library's tiles lie.
  options.datumKnown =
      geo::DatumByName(settings.GetProfileString(kPrintSection, "Datum", ""), &options.datum);
  options.date = print::Today();
  return options;
}
