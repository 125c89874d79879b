// What the dialog shows when it opens, from the settings and STBDB.bin.
#include <QTest>

#include "AppTestSupport.h"
#include "app/Resource.h"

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

  void rememberedValuesAreRestored() {
    CProfile& p = m_bench->profile;
    p.WriteProfileString("Dialog", "TopoDir", QStringLiteral("/maps/地形/"));
    p.WriteProfileString("Dialog", "TopoFile", QStringLiteral("/out/a.bmp"));
    p.WriteProfileInt("Dialog", "X1", -3000);
    p.WriteProfileInt("Dialog", "Y1", 12);
    p.WriteProfileInt("Dialog", "Width", 7);
    p.WriteProfileInt("Dialog", "Height", -1);
    CTessaryDlg& dlg = m_bench->Open();
    QCOMPARE(dlg.GetDlgItemText(IDC_STB_DIR), QStringLiteral("/maps/地形/"));
    QCOMPARE(dlg.GetDlgItemText(IDC_TOPO_FILE), QStringLiteral("/out/a.bmp"));
    QCOMPARE(dlg.GetDlgItemText(IDC_X1), QStringLiteral("-3000"));
    QCOMPARE(dlg.GetDlgItemText(IDC_Y1), QStringLiteral("12"));
    QCOMPARE(dlg.GetDlgItemText(IDC_WIDTH), QStringLiteral("7"));
    QCOMPARE(dlg.GetDlgItemText(IDC_HEIGHT), QStringLiteral("-1"));
  }

  void catalogueIsLoadedAndItsFoldersShown() {
    const std::string a = m_bench->MakeFolder("a");
    const std::string b = m_bench->MakeFolder("b");
    const std::string t1 = apptest::WriteTileAt(a, "M001001.stb", 304000, 2786000);
    const std::string t2 = apptest::WriteTileAt(b, "M002001.stb", 307251, 2786000);
    apptest::WriteCatalogue(m_bench->databasePath(), 2,
                            {{t1, 304000, 2786000}, {t2, 307251, 2786000}});
    CTessaryDlg& dlg = m_bench->Open();
    QCOMPARE(dlg.GetDlgItemText(IDC_STB_COUNT), QStringLiteral("2"));
    QCOMPARE(dlg.GetDlgItemText(IDC_DIR_LIST), QString::fromStdString(a + " + " + b + " + "));
  }

  // The records of vanished files are dropped in memory; the file on disk
  // waits for the next scan.
  void catalogueWhoseFilesAllWentShowsNothing() {
    const std::string gone = m_bench->MakeFolder("gone");
    apptest::WriteCatalogue(
        m_bench->databasePath(), 2,
        {{gone + "M001001.stb", 304000, 2786000}, {gone + "M002001.stb", 307251, 2786000}});
    const QByteArray before = apptest::FileBytes(m_bench->databasePath());
    CTessaryDlg& dlg = m_bench->Open();
    QCOMPARE(dlg.GetDlgItemText(IDC_STB_COUNT), QStringLiteral("0"));
    QCOMPARE(dlg.GetDlgItemText(IDC_DIR_LIST), QString());
    QCOMPARE(dlg.Catalogue().m_nSTBCount, 0);
    QCOMPARE(apptest::FileBytes(m_bench->databasePath()), before);
  }

  void refusedCatalogueLeavesItEmpty() {
    testsupport::WriteBytes(m_bench->databasePath(), {3, 0, 0, 0, 0, 0, 0, 0, 32, 1, 0, 0});
    CTessaryDlg& dlg = m_bench->Open();
    QCOMPARE(dlg.GetDlgItemText(IDC_STB_COUNT), QStringLiteral("0"));
    QCOMPARE(dlg.GetDlgItemText(IDC_DIR_LIST), QString());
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
    m_bench->profile.WriteProfileString("Dialog", "TopoDir", QString::fromStdString(tiles));
    m_bench->profile.writes.clear();

    CTessaryDlg& dlg = m_bench->Open();
    QCOMPARE(dlg.GetDlgItemText(IDC_STB_COUNT), QStringLiteral("3"));
    QCOMPARE(dlg.GetDlgItemText(IDC_DIR_LIST), QString::fromStdString(tiles + " + "));
    QCOMPARE(apptest::CatalogueVersion(m_bench->databasePath()), 2);
    QVERIFY(m_bench->profile.writes.isEmpty());  // the folder is not stored again
    QCOMPARE(QApplication::overrideCursor(), nullptr);
  }

  // With no folder remembered the rescan gets an empty folder text; the
  // opening goes on either way.
  void versionOneCatalogueWithoutRememberedFolderStillOpens() {
    const std::string tiles = m_bench->MakeFolder("tiles");
    const std::string t1 = apptest::WriteTileAt(tiles, "M001001.stb", 304000, 2786000);
    apptest::WriteCatalogue(m_bench->databasePath(), 1, {{t1, 304000, 2786000}});
    CTessaryDlg& dlg = m_bench->Open();
    QCOMPARE(dlg.GetDlgItemText(IDC_STB_DIR), QString());
    QVERIFY(dlg.Catalogue().m_nSTBCount >= 1);
    QCOMPARE(dlg.GetDlgItemText(IDC_STB_COUNT), QString::number(dlg.Catalogue().m_nSTBCount));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
  }

 private:
  std::unique_ptr<DialogBench> m_bench;
};

QTEST_MAIN(DialogOpeningTest)
#include "dialog_opening_test.moc"
