// The six commands end to end, against a temporary tile library, catalogue
// and settings file, with the file choosers and boxes answered by the test.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "AppTestSupport.h"
#include "app/Resource.h"
#include "catalogue/Host.h"

using apptest::DialogBench;

namespace {

const QStringList kMapSettingsInOrder = {"Dialog/TopoFile", "Dialog/X1", "Dialog/Y1",
                                         "Dialog/Width", "Dialog/Height"};

QString Saved() { return QString::fromUtf8(MessageText(IDS_SAVED).data()); }
QString NoMap() { return QString::fromUtf8(MessageText(IDS_NO_MAP).data()); }

void Click(CTessaryDlg& dlg, int id) {
  QTest::mouseClick(static_cast<QPushButton*>(dlg.GetDlgItem(id)), Qt::LeftButton);
}

// Records what the count label shows each time it is painted, and whether
// the wait cursor was up meanwhile.
class PaintWatcher : public QObject {
 public:
  explicit PaintWatcher(QWidget* label) { label->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      texts << static_cast<QLabel*>(watched)->text();
      const QCursor* cursor = QApplication::overrideCursor();
      busy << (cursor && cursor->shape() == Qt::WaitCursor);
    }
    return false;
  }
  QStringList texts;
  QList<bool> busy;
};

}  // namespace

class DialogCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    m_bench = std::make_unique<DialogBench>();
    m_tiles = m_bench->MakeFolder("tiles");
    // Three tiles around the default rectangle, catalogued by a first scan.
    m_bench->prompts.answers.push_back(QString::fromStdString(m_tiles + "any.stb"));
    apptest::WriteTileAt(m_tiles, "M001001.stb", 304000, 2786000);
    apptest::WriteTileAt(m_tiles, "M002001.stb", 307251, 2786000);
    apptest::WriteTileAt(m_tiles, "M001002.stb", 304000, 2782749);
    m_out = m_bench->MakeFolder("out");
  }
  void cleanup() {
    m_bench.reset();
    QCOMPARE(QApplication::overrideCursor(), nullptr);
  }

  // ---- choose folder ----

  void chooseFolderScansRemembersAndShowsTheGrowingCount() {
    CTessaryDlg& dlg = m_bench->Open();
    PaintWatcher watcher(dlg.GetDlgItem(IDC_STB_COUNT));
    Click(dlg, IDC_BROWSE_DIR);

    QCOMPARE(m_bench->prompts.requests.size(), size_t{1});
    const FileChooserRequest& r = m_bench->prompts.requests[0];
    QCOMPARE(r.mode, FileChooserRequest::Mode::kOpen);
    QCOMPARE(r.filter, QStringLiteral("Topo Data Files (*.stb)"));
    QCOMPARE(r.defaultExtension, QString());
    QCOMPARE(r.startFolder, QString());  // the empty folder field
    QVERIFY(r.pathMustExist);
    QVERIFY(!r.fileMustExist);

    const QString folder = QString::fromStdString(m_tiles);
    QCOMPARE(dlg.GetDlgItemText(IDC_STB_DIR), folder);
    QCOMPARE(dlg.GetDlgItemText(IDC_STB_COUNT), QStringLiteral("3"));
    QCOMPARE(dlg.GetDlgItemText(IDC_DIR_LIST), folder + " + ");
    QCOMPARE(m_bench->profile.writes, QStringList{"Dialog/TopoDir"});
    QCOMPARE(m_bench->profile.GetProfileString("Dialog", "TopoDir", {}), folder);
    QCOMPARE(apptest::CatalogueVersion(m_bench->databasePath()), 2);

    // The count was painted as it grew, under the wait cursor, which is gone now.
    QVERIFY2(watcher.texts.mid(0, 3) == QStringList({"1", "2", "3"}),
             qPrintable(watcher.texts.join(',')));
    QVERIFY(!watcher.busy.mid(0, 3).contains(false));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QVERIFY(m_bench->prompts.warnings.empty());
  }

  void chooseFolderStartsInTheShownFolderCutToAPath() {
    CTessaryDlg& dlg = m_bench->Open();
    const QString longFolder = "/" + QString(300, QChar(0x5716));  // 3 bytes each in UTF-8
    dlg.SetDlgItemText(IDC_STB_DIR, longFolder);
    m_bench->prompts.answers.clear();  // cancel
    Click(dlg, IDC_BROWSE_DIR);
    QCOMPARE(m_bench->prompts.requests.size(), size_t{1});
    const QByteArray start = m_bench->prompts.requests[0].startFolder.toUtf8();
    QCOMPARE(start.size(), qsizetype(1 + 86 * 3));  // whole characters within 259 bytes
    QVERIFY(longFolder.startsWith(QString::fromUtf8(start)));
    QCOMPARE(dlg.GetDlgItemText(IDC_STB_DIR), longFolder);  // cancelled: unchanged
  }

  void chooseFolderWithoutTilesChangesOnlyTheFolderField() {
    CTessaryDlg& dlg = m_bench->Open();
    Click(dlg, IDC_BROWSE_DIR);  // catalogue the library first
    m_bench->profile.writes.clear();
    const std::string empty = m_bench->MakeFolder("empty");
    m_bench->prompts.answers.push_back(QString::fromStdString(empty + "x.stb"));
    Click(dlg, IDC_BROWSE_DIR);

    QCOMPARE(m_bench->prompts.requests.back().startFolder, QString::fromStdString(m_tiles));
    QCOMPARE(dlg.GetDlgItemText(IDC_STB_DIR), QString::fromStdString(empty));
    QCOMPARE(dlg.GetDlgItemText(IDC_STB_COUNT), QStringLiteral("3"));
    QCOMPARE(dlg.GetDlgItemText(IDC_DIR_LIST), QString::fromStdString(m_tiles + " + "));
    QVERIFY(m_bench->profile.writes.isEmpty());
    QCOMPARE(m_bench->profile.GetProfileString("Dialog", "TopoDir", {}),
             QString::fromStdString(m_tiles));
  }

  void chooseFolderBeyondThePathLimitsIsRefused_data() {
    QTest::addColumn<QString>("chosen");
    // 83 three-byte characters and "/" make 251 bytes of directory.
    QTest::newRow("directory of 256 bytes") << "/" + QString(83, QChar(0x5716)) + "/abcd/x.stb";
    QTest::newRow("directory of 255 bytes fits") << "/" + QString(83, QChar(0x5716)) + "/abc/x.stb";
  }
  void chooseFolderBeyondThePathLimitsIsRefused() {
    QFETCH(QString, chosen);
    CTessaryDlg& dlg = m_bench->Open();
    m_bench->prompts.answers = {chosen};
    Click(dlg, IDC_BROWSE_DIR);
    const QString folder = chosen.left(chosen.lastIndexOf('/') + 1);
    const bool fits = folder.toUtf8().size() <= 255;
    QCOMPARE(dlg.GetDlgItemText(IDC_STB_DIR), fits ? folder : QString());
  }

  void cancelledFolderChooserChangesNothing() {
    CTessaryDlg& dlg = m_bench->Open();
    m_bench->prompts.answers = {std::nullopt};
    Click(dlg, IDC_BROWSE_DIR);
    QCOMPARE(dlg.GetDlgItemText(IDC_STB_DIR), QString());
    QCOMPARE(dlg.GetDlgItemText(IDC_STB_COUNT), QStringLiteral("0"));
    QVERIFY(m_bench->profile.writes.isEmpty());
    QVERIFY(!QFile::exists(QString::fromStdString(m_bench->databasePath())));
  }

  // ---- choose file ----

  void chooseFileAsksForABitmapAndTakesThePath() {
    CTessaryDlg& dlg = m_bench->Open();
    dlg.SetDlgItemText(IDC_TOPO_FILE, QStringLiteral("/maps/old.bmp"));
    m_bench->prompts.answers = {QStringLiteral("/maps/new.bmp")};
    Click(dlg, IDC_BROWSE_FILE);
    const FileChooserRequest& r = m_bench->prompts.requests.at(0);
    QCOMPARE(r.mode, FileChooserRequest::Mode::kSave);
    QCOMPARE(r.filter, QStringLiteral("Windows Bitmap Files (*.bmp)"));
    QCOMPARE(r.defaultExtension, QStringLiteral("bmp"));
    QCOMPARE(r.startFolder, QStringLiteral("/maps/old.bmp"));
    QVERIFY(r.pathMustExist);
    QVERIFY(!r.fileMustExist);
    QVERIFY(!r.overwritePrompt);
    QCOMPARE(dlg.GetDlgItemText(IDC_TOPO_FILE), QStringLiteral("/maps/new.bmp"));
    QVERIFY(m_bench->profile.writes.isEmpty());  // only a save remembers it
  }

  void chooseFileRefusesAPathLongerThanALimitAndCancelKeepsTheField() {
    CTessaryDlg& dlg = m_bench->Open();
    dlg.SetDlgItemText(IDC_TOPO_FILE, QStringLiteral("/maps/old.bmp"));
    m_bench->prompts.answers = {"/" + QString(255, 'a') + ".bmp", std::nullopt};
    Click(dlg, IDC_BROWSE_FILE);
    QCOMPARE(dlg.GetDlgItemText(IDC_TOPO_FILE), QStringLiteral("/maps/old.bmp"));
    Click(dlg, IDC_BROWSE_FILE);
    QCOMPARE(dlg.GetDlgItemText(IDC_TOPO_FILE), QStringLiteral("/maps/old.bmp"));
  }

  // ---- auto name ----

  void autoNameBuildsTheNameFromTheRectangle_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("x");
    QTest::addColumn<QString>("y");
    QTest::addColumn<QString>("w");
    QTest::addColumn<QString>("h");
    QTest::addColumn<QString>("named");
    QTest::newRow("windows path") << "D:\\maps\\old.bmp"
                                  << "304000"
                                  << "2786000"
                                  << "2"
                                  << "2"
                                  << "D:\\maps\\3042K27862K.bmp";
    QTest::newRow("padding") << "/m/a.bmp"
                             << "5000"
                             << "12000"
                             << "10"
                             << "3"
                             << "/m/00510K00123K.bmp";
    QTest::newRow("metres below a kilometre dropped") << "/m/a.bmp"
                                                      << "5999"
                                                      << "12999"
                                                      << "10"
                                                      << "3"
                                                      << "/m/00510K00123K.bmp";
    QTest::newRow("negative truncates toward zero") << ""
                                                    << "-5999"
                                                    << "12000"
                                                    << "1"
                                                    << "1"
                                                    << "-051K00121K";
    QTest::newRow("empty path gives the bare name") << ""
                                                    << "304000"
                                                    << "2786000"
                                                    << "2"
                                                    << "2"
                                                    << "3042K27862K";
    QTest::newRow("folder only") << "D:\\maps\\"
                                 << "304000"
                                 << "2786000"
                                 << "2"
                                 << "2"
                                 << "D:\\maps\\3042K27862K";
    QTest::newRow("two dots keep the last extension") << "/m/old.tar.bmp"
                                                      << "304000"
                                                      << "2786000"
                                                      << "2"
                                                      << "2"
                                                      << "/m/3042K27862K.bmp";
    QTest::newRow("unreadable width is 0") << "/m/a.bmp"
                                           << "304000"
                                           << "2786000"
                                           << "wide"
                                           << "2"
                                           << "/m/3040K27862K.bmp";
  }
  void autoNameBuildsTheNameFromTheRectangle() {
    QFETCH(QString, path);
    QFETCH(QString, x);
    QFETCH(QString, y);
    QFETCH(QString, w);
    QFETCH(QString, h);
    QFETCH(QString, named);
    CTessaryDlg& dlg = m_bench->Open();
    dlg.SetDlgItemText(IDC_TOPO_FILE, path);
    dlg.SetDlgItemText(IDC_X1, x);
    dlg.SetDlgItemText(IDC_Y1, y);
    dlg.SetDlgItemText(IDC_WIDTH, w);
    dlg.SetDlgItemText(IDC_HEIGHT, h);
    Click(dlg, IDC_AUTO_NAME);
    QCOMPARE(dlg.GetDlgItemText(IDC_TOPO_FILE), named);
    QVERIFY(m_bench->profile.writes.isEmpty());
    QVERIFY(m_bench->prompts.warnings.empty());
  }

  void autoNameBeyondThePathLimitsLeavesTheField_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("directory of 256 bytes") << "/" + QString(254, 'd') + "/a.bmp";
    QTest::newRow("directory of 86 three-byte characters")
        << "/" + QString(85, QChar(0x5716)) + "/a.bmp";
    QTest::newRow("extension of 256 bytes") << "/m/a." + QString(255, 'e');
    QTest::newRow("whole path over 259 bytes")
        << "/" + QString(200, 'd') + "/a." + QString(60, 'e');
  }
  void autoNameBeyondThePathLimitsLeavesTheField() {
    QFETCH(QString, path);
    CTessaryDlg& dlg = m_bench->Open();
    dlg.SetDlgItemText(IDC_TOPO_FILE, path);
    Click(dlg, IDC_AUTO_NAME);
    QCOMPARE(dlg.GetDlgItemText(IDC_TOPO_FILE), path);
    // Auto name and save is refused as a whole: nothing is saved under the old name.
    Click(dlg, IDC_AUTO_NAME_SAVE);
    QCOMPARE(dlg.GetDlgItemText(IDC_TOPO_FILE), path);
    QVERIFY(m_bench->profile.writes.isEmpty());
    QVERIFY(m_bench->prompts.warnings.empty());
  }

  // ---- save, auto name and save, save and exit ----

  void saveWritesTheMapThenTheFiveSettingsInOrderAndSaysSo() {
    QString out;
    CTessaryDlg& dlg = OpenReady("map.bmp", &out);
    dlg.SetDlgItemText(IDC_X1, QStringLiteral(" 305000"));
    Click(dlg, IDC_SAVE);

    QVERIFY(QFile::exists(out));
    QCOMPARE(m_bench->profile.writes, kMapSettingsInOrder);
    QCOMPARE(m_bench->prompts.warnings.size(), size_t{1});
    QCOMPARE(m_bench->prompts.warnings[0].caption, QStringLiteral("tessary"));
    QCOMPARE(m_bench->prompts.warnings[0].text, Saved());
    QVERIFY(dlg.isVisible());

    // The next start shows what was saved; the size stays in kilometres.
    CTessaryDlg& again = m_bench->Open();
    QCOMPARE(again.GetDlgItemText(IDC_TOPO_FILE), out);
    QCOMPARE(again.GetDlgItemText(IDC_X1), QStringLiteral("305000"));
    QCOMPARE(again.GetDlgItemText(IDC_WIDTH), QStringLiteral("2"));
  }

  void autoNameAndSaveSavesUnderTheNewName() {
    QString old;
    CTessaryDlg& dlg = OpenReady("old.bmp", &old);
    Click(dlg, IDC_AUTO_NAME_SAVE);
    const QString named = QString::fromStdString(m_out + "3042K27862K.bmp");
    QCOMPARE(dlg.GetDlgItemText(IDC_TOPO_FILE), named);
    QVERIFY(QFile::exists(named));
    QVERIFY(!QFile::exists(old));
    QCOMPARE(m_bench->profile.writes, kMapSettingsInOrder);
    QCOMPARE(m_bench->profile.GetProfileString("Dialog", "TopoFile", {}), named);
    QCOMPARE(m_bench->prompts.warnings.size(), size_t{1});
    QCOMPARE(m_bench->prompts.warnings[0].text, Saved());
  }

  void saveAndExitClosesWithOkAndWritesTheSameSettings() {
    QString out;
    CTessaryDlg& dlg = OpenReady("exit.bmp", &out);
    Click(dlg, IDOK);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QVERIFY(QFile::exists(out));
    QCOMPARE(m_bench->profile.writes, kMapSettingsInOrder);
    QVERIFY(m_bench->prompts.warnings.empty());  // no "saved" box on the way out
  }

  void enterInTheWidthFieldSavesAndExits() {
    QString out;
    CTessaryDlg& dlg = OpenReady("enter.bmp", &out);
    QLineEdit* width = static_cast<QLineEdit*>(dlg.GetDlgItem(IDC_WIDTH));
    width->setFocus();
    width->setText(QStringLiteral("1"));
    QTest::keyClick(width, Qt::Key_Return);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QVERIFY(QFile::exists(out));
    QCOMPARE(m_bench->profile.GetProfileInt("Dialog", "Width", 2), 1);
  }

  void escapeClosesWithoutWritingAnything() {
    QString out;
    QByteArray settings;
    CTessaryDlg& dlg = OpenReady("escape.bmp", &out, &settings);
    QTest::keyClick(dlg.GetDlgItem(IDC_WIDTH), Qt::Key_Escape);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QVERIFY(!QFile::exists(out));
    QVERIFY(m_bench->profile.writes.isEmpty());
    QCOMPARE(apptest::FileBytes(m_bench->settingsPath()), settings);
  }

  // A map that cannot be made leaves the settings as they were, and save
  // and exit stays open.
  void failedMapLeavesTheSettingsUntouched_data() {
    QTest::addColumn<QString>("width");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("noMapMessage");
    QTest::newRow("letters in the width, save") << "wide" << IDC_SAVE << true;
    QTest::newRow("letters in the width, save and exit") << "wide" << IDOK << true;
    QTest::newRow("rectangle off the tiles") << "-2" << IDC_SAVE << true;
    // 2147484 km is more metres than 32 bits hold: refused, never wrapped.
    QTest::newRow("width times 1000 beyond 32 bits") << "2147484" << IDC_SAVE << false;
    QTest::newRow("negative beyond 32 bits") << "-2147484" << IDOK << false;
  }
  void failedMapLeavesTheSettingsUntouched() {
    QFETCH(QString, width);
    QFETCH(int, button);
    QFETCH(bool, noMapMessage);
    QString out;
    QByteArray settings;
    CTessaryDlg& dlg = OpenReady("fail.bmp", &out, &settings);
    dlg.SetDlgItemText(IDC_WIDTH, width);
    Click(dlg, button);
    QVERIFY(dlg.isVisible());
    QVERIFY(!QFile::exists(out));
    QVERIFY(m_bench->profile.writes.isEmpty());
    QCOMPARE(apptest::FileBytes(m_bench->settingsPath()), settings);
    QCOMPARE(m_bench->prompts.warnings.size(), size_t{noMapMessage ? 1u : 0u});
    if (noMapMessage) {
      QCOMPARE(m_bench->prompts.warnings[0].text, NoMap());
      QCOMPARE(m_bench->prompts.warnings[0].caption, QStringLiteral("tessary"));
    }
    QCOMPARE(dlg.GetDlgItemText(IDC_WIDTH), width);  // the field keeps what was typed
  }

  void negativeNumberSurvivesARestart() {
    const std::string west = m_bench->MakeFolder("west");
    apptest::WriteTileAt(west, "M000001.stb", -4000, 2786000);
    m_bench->prompts.answers = {QString::fromStdString(west + "M000001.stb")};
    CTessaryDlg& dlg = m_bench->Open();
    Click(dlg, IDC_BROWSE_DIR);
    dlg.SetDlgItemText(IDC_TOPO_FILE, QString::fromStdString(m_out + "west.bmp"));
    dlg.SetDlgItemText(IDC_X1, QStringLiteral("-3000"));
    dlg.SetDlgItemText(IDC_WIDTH, QStringLiteral("1"));
    Click(dlg, IDC_SAVE);
    QCOMPARE(m_bench->prompts.warnings.size(), size_t{1});
    QCOMPARE(m_bench->prompts.warnings[0].text, Saved());
    QCOMPARE(m_bench->Open().GetDlgItemText(IDC_X1), QStringLiteral("-3000"));
  }

 private:
  // Opens the dialog with the library catalogued by the folder command and
  // the output field naming `name` in the output folder; the settings file
  // as it stands then, and an empty record of writes.
  CTessaryDlg& OpenReady(const char* name, QString* out, QByteArray* settings = nullptr) {
    CTessaryDlg& dlg = m_bench->Open();
    Click(dlg, IDC_BROWSE_DIR);
    if (settings) *settings = apptest::FileBytes(m_bench->settingsPath());
    m_bench->profile.writes.clear();
    *out = QString::fromStdString(m_out + name);
    dlg.SetDlgItemText(IDC_TOPO_FILE, *out);
    return dlg;
  }

  std::unique_ptr<DialogBench> m_bench;
  std::string m_tiles;
  std::string m_out;
};

QTEST_MAIN(DialogCommandsTest)
#include "dialog_commands_test.moc"
