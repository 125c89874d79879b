// The commands through the real widgets: buttons and keys reach them, the
// count is painted as it grows under the wait cursor, boxes carry the
// application's name, and the dialog closes as the commands say. What each
// command does is shown without a toolkit in tests/dialog.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "AppTestSupport.h"
#include "dialog/Messages.h"
#include "dialog/resource.h"

using apptest::DialogBench;

namespace {

const QStringList kMapSettingsInOrder = {"Dialog/TopoFile", "Dialog/X1",     "Dialog/Y1",
                                         "Dialog/Width",    "Dialog/Height", "Dialog/Calibration"};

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

  void chooseFolderScansAndPaintsTheGrowingCountUnderTheWaitCursor() {
    CTessaryDlg& dlg = m_bench->Open();
    PaintWatcher watcher(dlg.GetDlgItem(IDC_STB_COUNT));
    Click(dlg, IDC_BROWSE_DIR);

    QCOMPARE(m_bench->prompts.requests.size(), size_t{1});
    QCOMPARE(m_bench->prompts.requests[0].filters.at(0).label,
             std::string("Topo Data Files (*.stb)"));
    const QString folder = QString::fromStdString(m_tiles);
    QCOMPARE(dlg.GetDlgItemText(IDC_STB_DIR), folder);
    QCOMPARE(dlg.GetDlgItemText(IDC_STB_COUNT), QStringLiteral("3"));
    QCOMPARE(dlg.GetDlgItemText(IDC_DIR_LIST), folder + " + ");
    QCOMPARE(m_bench->profile.writes, QStringList{"Dialog/TopoDir"});
    QCOMPARE(apptest::Q(m_bench->profile.GetProfileString("Dialog", "TopoDir", {})), folder);

    // The count was painted as it grew, under the wait cursor, which is gone now.
    QVERIFY2(watcher.texts.mid(0, 3) == QStringList({"1", "2", "3"}),
             qPrintable(watcher.texts.join(',')));
    QVERIFY(!watcher.busy.mid(0, 3).contains(false));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QVERIFY(m_bench->prompts.warnings.empty());
  }

  // A damaged tile in the chosen folder is named, with its reason, in a box.
  void chooseFolderNamesTheFilesPassedOver() {
    apptest::WriteTileAt(m_tiles, "M003001.stb", 310502, 2786000);
    QFile::resize(QString::fromStdString(m_tiles + "M003001.stb"), 100);
    CTessaryDlg& dlg = m_bench->Open();
    Click(dlg, IDC_BROWSE_DIR);
    QCOMPARE(dlg.GetDlgItemText(IDC_STB_COUNT), QStringLiteral("3"));
    QCOMPARE(m_bench->prompts.warnings.size(), size_t{1});
    QCOMPARE(m_bench->prompts.warnings[0].caption, QStringLiteral("tessary"));
    QCOMPARE(m_bench->prompts.warnings[0].text,
             QString::fromStdString("以下檔案沒有加入圖檔資料庫:\n" + m_tiles +
                                    "M003001.stb: 不是 STB 地形圖檔 (短於 524400 位元組)."));
  }

  void chooseFileTakesThePathTheChooserGives() {
    CTessaryDlg& dlg = m_bench->Open();
    dlg.SetDlgItemText(IDC_TOPO_FILE, QStringLiteral("/maps/old.bmp"));
    m_bench->prompts.answers = {QStringLiteral("/maps/地形/new.bmp")};
    Click(dlg, IDC_BROWSE_FILE);
    QCOMPARE(m_bench->prompts.requests.at(0).startFolder, std::string("/maps/old.bmp"));
    QCOMPARE(dlg.GetDlgItemText(IDC_TOPO_FILE), QStringLiteral("/maps/地形/new.bmp"));
  }

  void saveWritesTheMapAndSaysSoInABoxNamedAfterTheProgram() {
    QString out;
    CTessaryDlg& dlg = OpenReady("map.bmp", &out);
    Click(dlg, IDC_SAVE);
    QVERIFY(QFile::exists(out));
    QCOMPARE(m_bench->profile.writes, kMapSettingsInOrder);
    QCOMPARE(m_bench->prompts.warnings.size(), size_t{1});
    QCOMPARE(m_bench->prompts.warnings[0].caption, QStringLiteral("tessary"));
    QCOMPARE(m_bench->prompts.warnings[0].text, Saved() + "\n" + out);
    QVERIFY(dlg.isVisible());
    // The next start shows what was saved.
    QCOMPARE(m_bench->Open().GetDlgItemText(IDC_TOPO_FILE), out);
  }

  void saveAndExitClosesWithOk() {
    QString out;
    CTessaryDlg& dlg = OpenReady("exit.bmp", &out);
    Click(dlg, IDOK);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QVERIFY(QFile::exists(out));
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

  void saveAndExitOffTheTilesSaysSoAndStaysOpen() {
    QString out;
    QByteArray settings;
    CTessaryDlg& dlg = OpenReady("fail.bmp", &out, &settings);
    dlg.SetDlgItemText(IDC_X1, QStringLiteral("400000"));
    Click(dlg, IDOK);
    QVERIFY(dlg.isVisible());
    QVERIFY(!QFile::exists(out));
    QCOMPARE(apptest::FileBytes(m_bench->settingsPath()), settings);
    QCOMPARE(m_bench->prompts.warnings.size(), size_t{1});
    QVERIFY(m_bench->prompts.warnings[0].text.startsWith(NoMap() + "\n"));
    QCOMPARE(m_bench->prompts.warnings[0].caption, QStringLiteral("tessary"));
  }

  // A save that fails for a reason of its own says why in the same kind of
  // box as the two messages, and writes nothing.
  void saveOfATooWideRectangleSaysWhyInTheSameBox() {
    QString out;
    QByteArray settings;
    CTessaryDlg& dlg = OpenReady("wide.bmp", &out, &settings);
    dlg.SetDlgItemText(IDC_WIDTH, QStringLiteral("3000000"));
    Click(dlg, IDC_SAVE);
    QVERIFY(dlg.isVisible());
    QVERIFY(!QFile::exists(out));
    QCOMPARE(apptest::FileBytes(m_bench->settingsPath()), settings);
    QCOMPARE(m_bench->prompts.warnings.size(), size_t{1});
    QCOMPARE(m_bench->prompts.warnings[0].caption, QStringLiteral("tessary"));
    QCOMPARE(m_bench->prompts.warnings[0].text,
             QStringLiteral("地圖沒有存檔: 圖幅的寬或高太大, 最多 2147483 公里."));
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
