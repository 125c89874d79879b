// The per-user settings store, addressed by section and value name. On Linux
// it is an INI file (read and written here, replaced whole on every write),
// on Windows a registry key. Each call opens the store,
// reads or writes one value and closes it again, so several running copies
// see each other's writes and the last writer wins.
#pragma once

#include <QSettings>
#include <QString>
#include <cstdint>

class CProfile {
 public:
  // location: the INI file's path, or the registry key with NativeFormat.
  explicit CProfile(QString location, QSettings::Format format = QSettings::IniFormat);
  virtual ~CProfile() = default;
  CProfile(const CProfile&) = delete;
  CProfile& operator=(const CProfile&) = delete;

  const QString& Location() const { return m_strLocation; }

  // The stored text, or def when the value is absent or not a text.
  virtual QString GetProfileString(const char* pszSection, const char* pszEntry,
                                   const QString& def) const;
  // The stored signed 32-bit number, or def when the value is absent or is
  // not a decimal that fits 32 bits.
  virtual int32_t GetProfileInt(const char* pszSection, const char* pszEntry, int32_t def) const;
  // Store one value; true when it reached the store. Texts are stored exactly
  // as given.
  virtual bool WriteProfileString(const char* pszSection, const char* pszEntry,
                                  const QString& value);
  virtual bool WriteProfileInt(const char* pszSection, const char* pszEntry, int32_t value);

 private:
  QVariant Read(const char* pszSection, const char* pszEntry) const;
  bool Write(const char* pszSection, const char* pszEntry, const QVariant& value);

  QString m_strLocation;
  QSettings::Format m_format;
};
