// The per-user settings as an INI file, read and written here and replaced
// whole on every write. Each call opens the file, reads or writes one value
// and closes it again, so several running copies see each other's writes and
// the last writer wins.
#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>
#include <string>
#include <string_view>

#include "dialog/SettingsStore.h"

class CProfile : public ISettingsStore {
 public:
  // location: the INI file's path.
  explicit CProfile(QString location);
  CProfile(const CProfile&) = delete;
  CProfile& operator=(const CProfile&) = delete;

  const QString& Location() const { return m_strLocation; }

  // The stored text, or def when the value is absent.
  std::string GetProfileString(const char* pszSection, const char* pszEntry,
                               std::string_view def) const override;
  // The stored signed 32-bit number, or def when the value is absent or is
  // not a decimal that fits 32 bits.
  int32_t GetProfileInt(const char* pszSection, const char* pszEntry, int32_t def) const override;
  // Store one value; true when it reached the file. Texts are stored exactly
  // as given.
  bool WriteProfileString(const char* pszSection, const char* pszEntry,
                          std::string_view value) override;
  bool WriteProfileInt(const char* pszSection, const char* pszEntry, int32_t value) override;

 private:
  QVariant Read(const char* pszSection, const char* pszEntry) const;
  bool Write(const char* pszSection, const char* pszEntry, const QVariant& value);

  QString m_strLocation;
};
