#include "dialog/AppNames.h"

#include "platform/Path.h"

AppNames DeriveAppNames(std::string_view exePath) {
  AppNames names;
  names.exeName = platform::SplitPath(exePath).fname;
  // No application title of its own: the framework falls back to the
  // executable name. A renamed copy has settings of its own.
  names.appName = names.exeName;
  names.profileName = names.exeName + ".INI";
  return names;
}
