// The application: the names it takes from its own executable, where its
// settings live, and the start-up that runs the main dialog.
#pragma once

#include <QString>
#include <memory>
#include <string_view>

class CProfile;
class QWidget;

class CTessaryApp {
 public:
  // The names are derived from the running executable's path, as the
  // framework does before start-up: the executable name is the file name
  // without folder and extension, the application name (the message boxes'
  // caption) is the same, and the profile name adds ".INI".
  void DeriveNames(std::string_view exePath);

  // Names the settings key, runs the main dialog modally, and returns false
  // so that the process ends when the dialog does.
  bool InitInstance();

  // The settings of this executable name, per user: the INI file
  // <config home>/<registry key>/<profile name>, where the config home is
  // platform::UserConfigFolder. (The Windows build
  // keeps them in the registry: src/win32.)
  std::unique_ptr<CProfile> OpenProfile() const;

  QString m_strExeName;
  QString m_strAppName;
  QString m_strProfileName;
  QString m_strRegistryKey;  // kRegistryKey once InitInstance has begun
  QWidget* m_pMainWnd = nullptr;
};
