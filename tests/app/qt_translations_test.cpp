// Qt's own buttons and labels speak the dialog's Traditional Chinese when
// Qt's translations are installed, and English when they are not.
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "app/QtTranslations.h"

namespace {

QString OkText() {
  QMessageBox box(QMessageBox::Warning, QStringLiteral("tessary"), QStringLiteral("x"),
                  QMessageBox::Ok);
  return box.button(QMessageBox::Ok)->text();
}

// The accept button of a chooser as the dialog builds it: Qt's own widgets.
QString ChooserAcceptText(QFileDialog::AcceptMode mode) {
  QFileDialog chooser;
  chooser.setOption(QFileDialog::DontUseNativeDialog);
  chooser.setAcceptMode(mode);
  auto* buttons = chooser.findChild<QDialogButtonBox*>();
  if (!buttons) return {};
  QPushButton* accept = buttons->button(mode == QFileDialog::AcceptOpen ? QDialogButtonBox::Open
                                                                        : QDialogButtonBox::Save);
  return accept ? accept->text() : QString();
}

}  // namespace

class QtTranslationsTest : public QObject {
  Q_OBJECT

 private slots:
  // First, while nothing is installed: a folder without the file changes nothing.
  void missingTranslationsLeaveQtInEnglish() {
    QTemporaryDir empty;
    QVERIFY(!InstallQtTranslations(qApp, empty.path()));
    QCOMPARE(OkText(), QStringLiteral("OK"));
    QCOMPARE(ChooserAcceptText(QFileDialog::AcceptOpen), QStringLiteral("&Open"));
  }

  void installedTranslationsMakeButtonsChinese() {
    const QString folder = QtTranslationsFolder();
    if (!QFile::exists(folder + QStringLiteral("/qtbase_zh_TW.qm")))
      QSKIP("qt6-translations-l10n is not installed");
    QVERIFY(InstallQtTranslations(qApp, folder));
    QCOMPARE(OkText(), QStringLiteral("確定"));
    QCOMPARE(ChooserAcceptText(QFileDialog::AcceptOpen), QStringLiteral("開啟(&O)"));
    QCOMPARE(ChooserAcceptText(QFileDialog::AcceptSave), QStringLiteral("儲存(&S)"));
  }
};

QTEST_MAIN(QtTranslationsTest)
#include "qt_translations_test.moc"
