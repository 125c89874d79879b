// The names the application takes from its own executable, as the framework
// derives them before start-up, and the key its settings live under.
#pragma once

#include <string>
#include <string_view>

#include "Version.h"

// The company and product level of the settings key, above the profile name.
inline constexpr char kRegistryKey[] = TESSARY_COMPANY "\\" TESSARY_PRODUCT_KEY;

struct AppNames {
  std::string exeName;      // the executable's file name without folder and extension
  std::string appName;      // the message boxes' caption: the executable name
  std::string profileName;  // the settings level of this executable: exeName + ".INI"
};

// Never fails: a path without a file name gives empty names.
AppNames DeriveAppNames(std::string_view exePath);
