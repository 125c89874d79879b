#include "app/Profile.h"

#include <QVariant>
#include <utility>

namespace {

QString Key(const char* pszSection, const char* pszEntry) {
  return QString::fromUtf8(pszSection) + QLatin1Char('/') + QString::fromUtf8(pszEntry);
}

}  // namespace

CProfile::CProfile(QString location, QSettings::Format format)
    : m_strLocation(std::move(location)), m_format(format) {}

QString CProfile::GetProfileString(const char* pszSection, const char* pszEntry,
                                   const QString& def) const {
  const QSettings store(m_strLocation, m_format);
  const QVariant value = store.value(Key(pszSection, pszEntry));
  return value.typeId() == QMetaType::QString ? value.toString() : def;
}

int32_t CProfile::GetProfileInt(const char* pszSection, const char* pszEntry, int32_t def) const {
  const QSettings store(m_strLocation, m_format);
  const QVariant value = store.value(Key(pszSection, pszEntry));
  switch (value.typeId()) {
    case QMetaType::Int:
      return value.toInt();
    case QMetaType::UInt:
      // A registry DWORD holds a negative number as its two's-complement pattern.
      return static_cast<int32_t>(value.toUInt());
    case QMetaType::QString: {
      // An INI file holds the signed decimal text.
      bool ok = false;
      const int n = value.toString().toInt(&ok, 10);
      return ok ? n : def;
    }
    default:
      return def;
  }
}

bool CProfile::WriteProfileString(const char* pszSection, const char* pszEntry,
                                  const QString& value) {
  return Write(pszSection, pszEntry, QVariant(value));
}

bool CProfile::WriteProfileInt(const char* pszSection, const char* pszEntry, int32_t value) {
  return Write(pszSection, pszEntry, QVariant(int{value}));
}

bool CProfile::Write(const char* pszSection, const char* pszEntry, const QVariant& value) {
  QSettings store(m_strLocation, m_format);
  store.setValue(Key(pszSection, pszEntry), value);
  store.sync();
  return store.status() == QSettings::NoError;
}
