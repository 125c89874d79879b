// The opening through the real widgets: the fields show what the commands
// restored, and a rescan leaves no wait cursor behind. The opening itself is
// shown without a toolkit in tests/dialog.
#include <QTest>

#include "AppTestSupport.h"
#include "dialog/resource.h"

using apptest::DialogBench;

class DialogOpeningTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { m_bench = std::make_unique<DialogBench>(); }
  void cleanup() { m_bench.reset(); }

  void firstRunShowsTheDefaults() {
    CTessaryDlg& dlg = m_bench->Open();
    QCOMPARE(dlg.GetDlgItemText(IDC_STB_DIR), QString());
    QCOMPARE(dlg.GetDlgItemText(IDC_TOPO_FILE), QString());
    QCOMPARE(dlg.GetDlgItemText(IDC_STB_COUNT), QStringLiteral("0"));
    QCOMPARE(dlg.GetDlgItemText(IDC_DIR_LIST), QString());
    QCOMPARE(dlg.GetDlgItemText(IDC_X1), QStringLiteral("304000"));
    QCOMPARE(dlg.GetDlgItemText(IDC_Y1), QStringLiteral("2786000"));
    QCOMPARE(dlg.GetDlgItemText(IDC_WIDTH), QStringLiteral("2"));
    QCOMPARE(dlg.GetDlgItemText(IDC_HEIGHT), QStringLiteral("2"));
    QVERIFY(m_bench->profile.writes.isEmpty());
    QVERIFY(m_bench->prompts.warnings.empty());
  }

  // A version-1 catalogue is brought up to date from the remembered folder,
  // and the count shown is the one after that scan.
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
    QCOMPARE(apptest::CatalogueVersion(m_bench->databasePath()), 2);
    QVERIFY(m_bench->profile.writes.isEmpty());  // the folder is not stored again
    QCOMPARE(QApplication::overrideCursor(), nullptr);
  }

 private:
  std::unique_ptr<DialogBench> m_bench;
};

QTEST_MAIN(DialogOpeningTest)
#include "dialog_opening_test.moc"
