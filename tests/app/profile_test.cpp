// The settings store.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "app/Profile.h"

class ProfileTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY(m_config.isValid()); }

  void absentValuesGiveTheCallersDefault() {
    CProfile profile(m_config.filePath("absent.INI"));
    QCOMPARE(profile.GetProfileString("Dialog", "TopoDir", QStringLiteral("d")), QStringLiteral("d"));
    QCOMPARE(profile.GetProfileInt("Dialog", "X1", 304000), 304000);
    QVERIFY(!QFile::exists(m_config.filePath("absent.INI")));  // reading creates nothing
  }

  void numbersRoundTripIncludingNegativeAndExtremes_data() {
    QTest::addColumn<int>("value");
    QTest::newRow("default corner") << 2786000;
    QTest::newRow("negative") << -3000;
    QTest::newRow("zero") << 0;
    QTest::newRow("smallest") << INT32_MIN;
    QTest::newRow("largest") << INT32_MAX;
  }
  void numbersRoundTripIncludingNegativeAndExtremes() {
    QFETCH(int, value);
    const QString file = m_config.filePath("numbers.INI");
    QVERIFY(CProfile(file).WriteProfileInt("Dialog", "X1", value));
    QCOMPARE(CProfile(file).GetProfileInt("Dialog", "X1", 7), value);
  }

  // Whatever the user typed comes back unchanged, also text the INI syntax
  // gives a meaning to.
  void stringsAreStoredAsTyped_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("windows folder") << QStringLiteral("D:\\maps\\");
    QTest::newRow("comma list") << QStringLiteral("a, b,c");
    QTest::newRow("quotes and semicolon") << QStringLiteral("\"x\"; y # z = w");
    QTest::newRow("at sign") << QStringLiteral("@Variant(x)");
    QTest::newRow("blanks around") << QStringLiteral("  /tmp/a b/  ");
    QTest::newRow("chinese") << QStringLiteral("/地形圖/新.bmp");
    QTest::newRow("looks like a number") << QStringLiteral("0012");
  }
  void stringsAreStoredAsTyped() {
    QFETCH(QString, text);
    const QString file = m_config.filePath("strings.INI");
    QVERIFY(CProfile(file).WriteProfileString("Dialog", "TopoFile", text));
    QCOMPARE(CProfile(file).GetProfileString("Dialog", "TopoFile", QStringLiteral("default")), text);
  }

  void unreadableNumberGivesTheDefault_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("letters") << QByteArray("abc");
    QTest::newRow("beyond 32 bits") << QByteArray("4294967296");
    QTest::newRow("decimal fraction") << QByteArray("1.5");
  }
  void unreadableNumberGivesTheDefault() {
    QFETCH(QByteArray, stored);
    const QString file = m_config.filePath("bad.INI");
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write("[Dialog]\nWidth=" + stored + "\n");
    out.close();
    QCOMPARE(CProfile(file).GetProfileInt("Dialog", "Width", 2), 2);
  }

 private:
  QTemporaryDir m_config;
};

QTEST_MAIN(ProfileTest)
#include "profile_test.moc"
