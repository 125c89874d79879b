// The settings in the current user's registry, as the earlier Windows tool
// kept them: HKEY_CURRENT_USER\Software\<kRegistryKey>\<profile name>\<section>,
// texts as REG_SZ, numbers as REG_DWORD.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dialog/SettingsStore.h"

class CRegistrySettings final : public ISettingsStore {
 public:
  // profileName is the executable's name followed by ".INI" (UTF-8), so a
  // renamed copy keeps settings of its own.
  explicit CRegistrySettings(std::string_view profileName);

  // Each call opens the keys (creating what is missing), reads or writes
  // one value and closes them again. A value of the wrong type or size reads
  // as the default; a negative number is stored as its 32-bit two's
  // complement and read back as the same number.
  std::string GetProfileString(const char* pszSection, const char* pszEntry,
                               std::string_view def) const override;
  int32_t GetProfileInt(const char* pszSection, const char* pszEntry, int32_t def) const override;
  bool WriteProfileString(const char* pszSection, const char* pszEntry,
                          std::string_view value) override;
  bool WriteProfileInt(const char* pszSection, const char* pszEntry, int32_t value) override;

 private:
  // The levels below HKEY_CURRENT_USER down to the profile's key:
  // "Software", the application's key a level at a time, the profile name.
  std::vector<std::wstring> m_profileKeyLevels;
};
