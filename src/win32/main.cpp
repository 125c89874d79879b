// tessary.exe: the map-cutting dialog. It takes no arguments; what it
// remembers lives in the current user's registry and in STBDB.bin beside it.
#include <string>

#include "catalogue/Catalogue.h"
#include "dialog/AppNames.h"
#include "platform/File.h"
#include "win32/RegistrySettings.h"
#include "win32/TessaryDlg.h"
#include "win32/Win32.h"

// After Win32.h, which sets the wide names.
#include <commctrl.h>

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, PWSTR, int) {
  // The manifest asks for version 6 of the common controls, which draw the
  // dialog's buttons and edits in the system's current style; the map
  // window adds the scale's spinner, the overviews' progress bar and the
  // tooltip of a tile that cannot be read.
  INITCOMMONCONTROLSEX controls = {
      sizeof controls, ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS | ICC_PROGRESS_CLASS | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);

  std::string exePath;
  platform::ExecutablePath(&exePath);  // on failure the names are empty
  // The message boxes' caption and the settings' profile key follow the
  // executable's name, so a renamed copy starts from the defaults.
  const AppNames names = DeriveAppNames(exePath);
  CRegistrySettings settings(names.profileName);
  std::string databasePath;
  DefaultDatabasePath(&databasePath);  // on failure the catalogue stays empty

  CTessaryDlg dialog(hInstance, names.appName, settings, databasePath);
  dialog.DoModal();
  return 0;
}
