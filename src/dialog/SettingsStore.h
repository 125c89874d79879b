// The per-user settings, addressed by section and value name: the
// application framework's four profile functions. Each call stands alone:
// the store is opened, used and closed within it, so several running copies
// see each other's writes and the last writer wins. Texts are UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class ISettingsStore {
 public:
  virtual ~ISettingsStore() = default;

  // The stored text, or def when the value is absent or cannot be read.
  virtual std::string GetProfileString(const char* pszSection, const char* pszEntry,
                                       std::string_view def) const = 0;
  // The stored signed 32-bit number, or def when absent or unreadable.
  virtual int32_t GetProfileInt(const char* pszSection, const char* pszEntry,
                                int32_t def) const = 0;
  // Stores one value exactly as given; true when it reached the store. A
  // failed write changes nothing else.
  virtual bool WriteProfileString(const char* pszSection, const char* pszEntry,
                                  std::string_view value) = 0;
  virtual bool WriteProfileInt(const char* pszSection, const char* pszEntry, int32_t value) = 0;
};
