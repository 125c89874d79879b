#include "dialog/PrintSettings.h"

#include <string>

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
  options.date = print::Today();
  return options;
}
