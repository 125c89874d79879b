#include "app/TessaryApp.h"

#include <QDir>
#include <string>

#include "app/Profile.h"
#include "app/Prompts.h"
#include "app/TessaryDlg.h"
#include "catalogue/Catalogue.h"
#include "dialog/AppNames.h"
#include "dialog/resource.h"
#include "platform/FileSystem.h"

void CTessaryApp::DeriveNames(std::string_view exePath) {
  const AppNames names = DeriveAppNames(exePath);
  m_strExeName = QString::fromStdString(names.exeName);
  m_strAppName = QString::fromStdString(names.appName);
  m_strProfileName = QString::fromStdString(names.profileName);
}

std::unique_ptr<CProfile> CTessaryApp::OpenProfile() const {
  // Without a home folder the settings stay in the current folder.
  std::string folder;
  const QString home =
      platform::UserConfigFolder(&folder) ? QString::fromStdString(folder) : QDir::currentPath();
  QString key = m_strRegistryKey;
  key.replace('\\', '/');
  return std::make_unique<CProfile>(home + '/' + key + '/' + m_strProfileName);
}

bool CTessaryApp::InitInstance() {
  // Only the key above the profile name is set: the profile name, and with
  // it the settings of a renamed copy, stays the executable's own.
  m_strRegistryKey = QString::fromLatin1(kRegistryKey);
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
