// The settings store and where the application keeps it.
#include "app/Profile.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "AppTestSupport.h"
#include "Version.h"
#include "app/TessaryApp.h"
#include "platform/File.h"
#include "support/FileFaults.h"
#include "support/SmallDisk.h"

// The tests share one temporary folder and one XDG_CONFIG_HOME for the whole run, so each keeps to
// file names of its own. Many write through one CProfile and read through a second, so that the
// value cannot come from the first object's memory.
class ProfileTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs once before the tests and points the per-user settings into the temporary folder, away
  // from the settings of whoever runs them.
  void initTestCase() {
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
  }

  void absentValuesGiveTheCallersDefault() {
    CProfile profile(m_config.filePath("absent.INI"));
    QCOMPARE(apptest::Q(profile.GetProfileString("Dialog", "TopoDir", "d")), QStringLiteral("d"));
    QCOMPARE(profile.GetProfileInt("Dialog", "X1", 304000), 304000);
    QVERIFY(!QFile::exists(m_config.filePath("absent.INI")));  // reading creates nothing
  }

  void numbersRoundTripIncludingNegativeAndExtremes_data() {
    QTest::addColumn<int>("value");
    QTest::newRow("default corner") << 2786000;
    QTest::newRow("negative") << -3000;
    QTest::newRow("zero") << 0;
    // The smallest value has no positive counterpart in 32 bits, so reading the digits first and
    // negating afterwards would overflow.
    QTest::newRow("smallest") << INT32_MIN;
    QTest::newRow("largest") << INT32_MAX;
  }
  void numbersRoundTripIncludingNegativeAndExtremes() {
    QFETCH(int, value);
    const QString file = m_config.filePath("numbers.INI");
    QVERIFY(CProfile(file).WriteProfileInt("Dialog", "X1", value));
    // The default 7 is none of the rows, so a value that was lost cannot pass for one that was
    // read.
    QCOMPARE(CProfile(file).GetProfileInt("Dialog", "X1", 7), value);
  }

  // Whatever the user typed comes back unchanged, also text the INI syntax
  // gives a meaning to.
  void stringsAreStoredAsTyped_data() {
    QTest::addColumn<QString>("text");
    // An empty value that was stored differs from an absent one: it must come back empty, not as
    // "default".
    QTest::newRow("empty") << QString();
    // The closing backslash must neither escape the line end nor be dropped.
    QTest::newRow("windows folder") << QStringLiteral("D:\\maps\\");
    QTest::newRow("comma list") << QStringLiteral("a, b,c");
    QTest::newRow("quotes and semicolon") << QStringLiteral("\"x\"; y # z = w");
    // QSettings gives a leading @ a meaning of its own in INI files; here it is plain text.
    QTest::newRow("at sign") << QStringLiteral("@Variant(x)");
    // Blanks around a bare INI value are normally trimmed, so these have to survive on purpose.
    QTest::newRow("blanks around") << QStringLiteral("  /tmp/a b/  ");
    QTest::newRow("chinese") << QStringLiteral("/地形圖/新.bmp");
    // Going through a number would turn this into 12.
    QTest::newRow("looks like a number") << QStringLiteral("0012");
  }
  void stringsAreStoredAsTyped() {
    QFETCH(QString, text);
    const QString file = m_config.filePath("strings.INI");
    QVERIFY(CProfile(file).WriteProfileString("Dialog", "TopoFile", apptest::U8(text)));
    QCOMPARE(apptest::Q(CProfile(file).GetProfileString("Dialog", "TopoFile", "default")), text);
  }

  void unreadableNumberGivesTheDefault_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("letters") << QByteArray("abc");
    // This is 2 to the power 32, which cut down to 32 bits would read as 0.
    QTest::newRow("beyond 32 bits") << QByteArray("4294967296");
    QTest::newRow("decimal fraction") << QByteArray("1.5");
  }
  void unreadableNumberGivesTheDefault() {
    QFETCH(QByteArray, stored);
    const QString file = m_config.filePath("bad.INI");
    QFile out(file);
    // Truncating leaves only this row's value in the file the rows share.
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write("[Dialog]\nWidth=" + stored + "\n");
    out.close();
    // A partial reading would give 1 for "1.5" or 0 for "abc", both different from the default 2.
    QCOMPARE(CProfile(file).GetProfileInt("Dialog", "Width", 2), 2);
  }

  // A store that no longer fits its disk keeps what it held: the write is
  // reported as failed and leaves neither a damaged file nor a temporary.
  void aWriteThatDoesNotFitLeavesTheEarlierSettingsWhole() {
    // The disk holds 16 KB and the later value alone is 64 KB, so that write cannot fit, while the
    // first small one does.
    testsupport::SmallDisk disk(16 * 1024);
    if (!disk.mounted()) QSKIP("mounting a small tmpfs needs privileges");
    const QString file = QString::fromStdString(disk.dir() / "full.INI");
    QVERIFY(CProfile(file).WriteProfileInt("Dialog", "X1", 123000));
    const QByteArray before = in(file);
    QVERIFY(!CProfile(file).WriteProfileString("Dialog", "TopoFile", std::string(64 * 1024, 'x')));
    QCOMPARE(in(file), before);
    QCOMPARE(CProfile(file).GetProfileInt("Dialog", "X1", 7), 123000);
    // The disk belongs to this test alone, so listing all its files shows any leftover, whatever
    // its name.
    QCOMPARE(QDir(QString::fromStdString(disk.dir().path().string())).entryList(QDir::Files),
             QStringList{QStringLiteral("full.INI")});
  }

  // Files written by hand or by other INI writers: a byte-order mark, CRLF line ends, blanks
  // around '=', quoted values, single backslashes, comments, other sections.
  // A write changes its one line and keeps everything else.
  void otherFilesReadAsWrittenAndKeepTheirOtherLines() {
    const QString file = m_config.filePath("hand.INI");
    const QByteArray original =
        "\xEF\xBB\xBF; kept\r\n[Dialog]\r\nTopoDir = C:\\maps\\ \r\nTopoFile=\"a, b\"\r\nX1=5\r\n"
        "[Other]\r\nX1=9\r\n";
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(original);
    out.close();
    CProfile profile(file);
    // The blank after the closing backslash is trimmed, and the backslashes are taken literally.
    QCOMPARE(apptest::Q(profile.GetProfileString("Dialog", "TopoDir", {})),
             QStringLiteral("C:\\maps\\"));
    QCOMPARE(apptest::Q(profile.GetProfileString("Dialog", "TopoFile", {})),
             QStringLiteral("a, b"));
    // The three writes cover three cases: replacing a line, adding an entry to an existing
    // section, and adding a new section.
    QVERIFY(profile.WriteProfileInt("Dialog", "X1", -7));
    QVERIFY(profile.WriteProfileInt("Dialog", "Y1", 8));
    QVERIFY(profile.WriteProfileString("New", "Path", "x"));
    QCOMPARE(profile.GetProfileInt("Dialog", "X1", 0), -7);
    QCOMPARE(profile.GetProfileInt("Dialog", "Y1", 0), 8);
    // X1 also stands in [Other]; the write to [Dialog] must not reach it.
    QCOMPARE(profile.GetProfileInt("Other", "X1", 0), 9);
    QCOMPARE(apptest::Q(profile.GetProfileString("New", "Path", {})), QStringLiteral("x"));
    QCOMPARE(apptest::Q(profile.GetProfileString("Dialog", "TopoDir", {})),
             QStringLiteral("C:\\maps\\"));
    // After the writes the file begins without the byte-order mark, and these lines end in a bare
    // line feed; the comment and the section stay.
    QVERIFY(in(file).startsWith("; kept\n[Dialog]\n"));
  }

  // A write that fails part-way (the file layer's fault seam) or does not fit
  // the disk (a real small tmpfs) reports failure and keeps the earlier file.
  void aFailedWriteLeavesTheEarlierSettingsWhole() {
    const QString file = m_config.filePath("fault.INI");
    QVERIFY(CProfile(file).WriteProfileInt("Dialog", "X1", 123000));
    const QByteArray before = in(file);
    // Starts as true, so only a write that returns false passes the check below.
    bool wrote = true;
    {
      // The inner block limits the fault to this one write; the checks after it read the file
      // normally.
      testsupport::FileFaults faults({.failWrite = 1});
      wrote = CProfile(file).WriteProfileInt("Dialog", "X1", 5);
    }
    QVERIFY(!wrote);
    QCOMPARE(in(file), before);
    // Other tests keep files in this folder, so the pattern picks out the settings file and any
    // temporary named after it.
    QCOMPARE(QDir(m_config.path()).entryList({QStringLiteral("fault.INI*")}, QDir::Files),
             QStringList{QStringLiteral("fault.INI")});
  }

  void namesComeFromTheExecutable() {
    CTessaryApp app;
    app.DeriveNames("/opt/tools/tessary");
    QCOMPARE(app.m_strExeName, QStringLiteral("tessary"));
    QCOMPARE(app.m_strAppName, QStringLiteral("tessary"));
    QCOMPARE(app.m_strProfileName, QStringLiteral("tessary.INI"));
    // Backslashes separate folders here too, and .exe is dropped while the capital T is kept.
    app.DeriveNames("C:\\Tools\\Tessary.exe");
    QCOMPARE(app.m_strProfileName, QStringLiteral("Tessary.INI"));
  }

  void settingsFileIsPerUserUnderTheRegistryKey() {
    CTessaryApp app;
    app.DeriveNames("/opt/tools/tessary");
    app.m_strRegistryKey = QStringLiteral("Ostrel\\Vantry");
    // The backslash in the registry key becomes a folder level under the configuration folder.
    QCOMPARE(app.OpenProfile()->Location(), m_config.path() + "/Ostrel/Vantry/tessary.INI");

    // A relative XDG_CONFIG_HOME is not a base directory; ~/.config is.
    qputenv("XDG_CONFIG_HOME", "relative/config");
    QCOMPARE(app.OpenProfile()->Location(),
             QDir::homePath() + "/.config/Ostrel/Vantry/tessary.INI");
    // Puts the absolute path back for the tests that follow in the same process.
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
  }

  void renamedCopyStartsFromTheDefaults() {
    CTessaryApp original;
    original.DeriveNames("/opt/tools/tessary");
    original.m_strRegistryKey = QStringLiteral("Ostrel\\Vantry");
    QVERIFY(original.OpenProfile()->WriteProfileInt("Dialog", "X1", 123000));

    CTessaryApp copy;
    copy.DeriveNames("/home/u/bin/tessary-copy");
    // With the key the same, the executable's name is all that separates the two stores.
    copy.m_strRegistryKey = original.m_strRegistryKey;
    QCOMPARE(copy.OpenProfile()->GetProfileInt("Dialog", "X1", 304000), 304000);

    // Same name in another folder: the same settings.
    CTessaryApp twin;
    twin.DeriveNames("/elsewhere/tessary");
    twin.m_strRegistryKey = original.m_strRegistryKey;
    // The folder of the executable plays no part in the settings path, so the twin reads the
    // stored 123000 and not its default.
    QCOMPARE(twin.OpenProfile()->GetProfileInt("Dialog", "X1", 304000), 123000);
  }

  // Start-up runs the dialog modally and ends with it; Escape writes nothing.
  void initInstanceRunsTheDialogUntilItEnds() {
    CTessaryApp app;
    // No other test uses this name, so a settings file for it could come only from this run.
    app.DeriveNames("/opt/tools/first-run");
    QString caption;
    bool mainWindowIsModal = false;
    // InitInstance does not return while the dialog is open, so the check is queued beforehand and
    // runs inside the dialog's own event loop. The locals captured by reference are still alive
    // then.
    QTimer::singleShot(0, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      mainWindowIsModal = modal && modal == app.m_pMainWnd;
      if (!modal) modal = app.m_pMainWnd;  // ends the run whatever happened
      caption = modal->windowTitle();
      QTest::keyClick(modal, Qt::Key_Escape);
    });
    QCOMPARE(app.InitInstance(), false);
    QVERIFY(mainWindowIsModal);
    QCOMPARE(caption, QStringLiteral(TESSARY_CAPTION));
    // The pointer is cleared once the dialog has ended, so it does not outlast the window.
    QCOMPARE(app.m_pMainWnd, nullptr);
    QVERIFY(!QFile::exists(m_config.path() + "/Ostrel/Vantry/first-run.INI"));
  }

 private:
  // Reads raw bytes, so line ends and a byte-order mark count in comparisons. A file that cannot
  // be opened gives a marker text, which differs from an empty file.
  static QByteArray in(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
  }

  QTemporaryDir m_config;
};

QTEST_MAIN(ProfileTest)
#include "profile_test.moc"
