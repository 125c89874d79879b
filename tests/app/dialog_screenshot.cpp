// Renders the dialog as a user sees it after choosing a tile folder, for the
// README: dialog_screenshot OUT.png FOLDER/
//
// The settings and the catalogue go to a temporary folder; FOLDER is
// scanned through the choose-folder command itself, and the output field
// is auto-named into FOLDER.
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <cstdio>

#include "AppTestSupport.h"
#include "dialog/resource.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: dialog_screenshot OUT.png FOLDER/\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[2]);
  apptest::DialogBench bench;
  bench.prompts.answers.push_back(folder + "M000000.stb");
  CTessaryDlg& dlg = bench.Open();
  dlg.OnChooseFolder();
  dlg.SetDlgItemText(IDC_TOPO_FILE, folder + "map.bmp");
  dlg.OnAutoName();
  QTest::qWait(50);
  if (!dlg.grab().save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "dialog_screenshot: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
