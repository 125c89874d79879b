#include "app/TessaryApp.h"

#include <QDir>
#include <string>

#include "app/Profile.h"
#include "app/Prompts.h"
#include "app/Resource.h"
#include "app/TessaryDlg.h"
#include "catalogue/Catalogue.h"
#include "platform/Path.h"

void CTessaryApp::DeriveNames(std::string_view exePath) {
  const platform::PathParts parts = platform::SplitPath(exePath);
  m_strExeName = QString::fromUtf8(parts.fname.data(), static_cast<qsizetype>(parts.fname.size()));
  m_strAppName = m_strExeName;
  m_strProfileName = m_strExeName + QStringLiteral(".INI");
}

std::unique_ptr<CProfile> CTessaryApp::OpenProfile() const {
#ifdef Q_OS_WIN
  return std::make_unique<CProfile>(
      QStringLiteral("HKEY_CURRENT_USER\\software\\") + m_strRegistryKey + '\\' + m_strProfileName,
      QSettings::NativeFormat);
#else
  QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (!QDir::isAbsolutePath(home)) home = QDir::homePath() + QStringLiteral("/.config");
  QString key = m_strRegistryKey;
  key.replace('\\', '/');
  return std::make_unique<CProfile>(home + '/' + key + '/' + m_strProfileName);
#endif
}

bool CTessaryApp::InitInstance() {
  // Only the key above the profile name is set: the profile name, and with
  // it the settings of a renamed copy, stays the executable's own.
  m_strRegistryKey = QStringLiteral("Ostrel\\Vantry");
  const std::unique_ptr<CProfile> profile = OpenProfile();
  CQtPrompts prompts;
  std::string databasePath;
  DefaultDatabasePath(&databasePath);  // on failure the catalogue stays empty

  auto dialog = std::make_unique<CTessaryDlg>(*profile, prompts, m_strAppName, databasePath);
  m_pMainWnd = dialog.get();
  dialog->DoModal();
  dialog.reset();
  m_pMainWnd = nullptr;
  return false;
}
