// The opening through the real widgets: the fields show what the commands
// found, and a rescan leaves no wait cursor behind. The opening's rules
// (defaults, remembered values, catalogue versions) have their tests without
// a toolkit in tests/dialog.
#include <QTest>

#include "AppTestSupport.h"
#include "dialog/resource.h"

using apptest::DialogBench;

class DialogOpeningTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { m_bench = std::make_unique<DialogBench>(); }
  void cleanup() { m_bench.reset(); }

  // A version-1 catalogue rescanned at opening: the count shown is the one
  // after that scan.
  void versionOneCatalogueRescansTheRememberedFolder() {
    const std::string tiles = m_bench->MakeFolder("tiles");
    const std::string t1 = apptest::WriteTileAt(tiles, "M001001.stb", 304000, 2786000);
    apptest::WriteTileAt(tiles, "M002001.stb", 307251, 2786000);
    apptest::WriteTileAt(tiles, "M001002.stb", 304000, 2782749);
    apptest::WriteCatalogue(m_bench->databasePath(), 1, {{t1, 304000, 2786000}});
    m_bench->profile.WriteProfileString("Dialog", "TopoDir", tiles);
    m_bench->profile.writes.clear();

    CTessaryDlg& dlg = m_bench->Open();
    QCOMPARE(dlg.GetDlgItemText(IDC_STB_COUNT), QStringLiteral("3"));
    QCOMPARE(dlg.GetDlgItemText(IDC_DIR_LIST), QString::fromStdString(tiles + " + "));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
  }

 private:
  std::unique_ptr<DialogBench> m_bench;
};

QTEST_MAIN(DialogOpeningTest)
#include "dialog_opening_test.moc"
