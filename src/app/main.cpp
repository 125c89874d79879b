// tessary: the map-cutting dialog. It takes no arguments; everything it
// remembers lives in the per-user settings and STBDB.bin beside it.
#include <QApplication>
#include <string>

#include "app/QtTranslations.h"
#include "app/TessaryApp.h"
#include "platform/File.h"

int main(int argc, char** argv) {
  QApplication qtApp(argc, argv);
  InstallQtTranslations(&qtApp, QtTranslationsFolder());  // else Qt's words stay English
  CTessaryApp app;
  std::string exePath;
  if (!platform::ExecutablePath(&exePath)) exePath = argv[0];
  app.DeriveNames(exePath);
  app.InitInstance();
  return 0;
}
