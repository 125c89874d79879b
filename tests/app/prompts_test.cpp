// The real message boxes and file choosers, answered by the test as a user
// would answer them.
#include "app/Prompts.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// Runs answer on the modal window that is shown next. Should the answer
// leave it open, a watchdog closes it, so a failing test ends instead of
// waiting for a person.
void WhenModal(std::function<void(QWidget*)> answer) {
  QTimer::singleShot(0, [answer] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    QPointer<QWidget> guard(modal);
    QTimer::singleShot(5000, [guard] {
      if (auto* d = qobject_cast<QDialog*>(guard.data()); d && d->isVisible()) d->reject();
    });
    answer(modal);
  });
}

void Type(QFileDialog* chooser, const QString& name) {
  auto* edit = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  QVERIFY(edit);
  edit->setText(name);
}

void Touch(const QString& path) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
}

}  // namespace

class PromptsTest : public QObject {
  Q_OBJECT

 private slots:
  void warningBoxHasTheWarningIconAnOkButtonAndTheCaption() {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString caption, text;
    QMessageBox::StandardButtons buttons;
    WhenModal([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (!box) return;
      icon = box->icon();
      caption = box->windowTitle();
      text = box->text();
      buttons = box->standardButtons();
      box->button(QMessageBox::Ok)->click();
    });
    CQtPrompts().ShowWarning(nullptr, QStringLiteral("tessary"),
                             QStringLiteral("地形圖已存檔成功!!!"));
    QCOMPARE(icon, QMessageBox::Warning);
    QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(caption, QStringLiteral("tessary"));
    QCOMPARE(text, QStringLiteral("地形圖已存檔成功!!!"));
  }

  // The open chooser for a tile folder: the file need not exist, its folder must.
  void openChooserRequiresAnExistingFolderOnly() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("tiles"));
    const QString tiles = dir.filePath("tiles");
    FileChooserRequest request;
    request.mode = FileChooserRequest::Mode::kOpen;
    request.filters = {{"Topo Data Files (*.stb)", "*.stb"}};
    request.startFolder = (tiles + "/").toStdString();

    QStringList filters;
    QString startedIn;
    bool refusedMissingFolder = false;
    bool stayedOpen = false;
    WhenModal([&](QWidget* w) {
      auto* chooser = qobject_cast<QFileDialog*>(w);
      if (!chooser) return;
      filters = chooser->nameFilters();
      startedIn = chooser->directory().absolutePath();
      WhenModal([&](QWidget* box) {
        refusedMissingFolder = qobject_cast<QMessageBox*>(box) != nullptr;
        static_cast<QDialog*>(box)->accept();
      });
      Type(chooser, dir.filePath("missing/x.stb"));
      static_cast<QDialog*>(chooser)->accept();  // as the Open or Save button does
      stayedOpen = chooser->isVisible();
      Type(chooser, tiles + "/not-there-yet.stb");
      static_cast<QDialog*>(chooser)->accept();  // as the Open or Save button does
    });
    QString path = QStringLiteral("untouched");
    QVERIFY(CQtPrompts().ChooseFile(nullptr, request, &path));
    QCOMPARE(filters, QStringList{"Topo Data Files (*.stb)"});
    QCOMPARE(startedIn, tiles);
    QVERIFY(refusedMissingFolder);
    QVERIFY(stayedOpen);
    QCOMPARE(path, QDir::toNativeSeparators(tiles + "/not-there-yet.stb"));
  }

  // The save chooser: "new" becomes new.bmp, or new.pdf with the sheet's type
  // picked, an existing file is taken without a question, and a start path
  // naming a file opens in its folder.
  void saveChooserAddsTheExtensionAndAsksNothingAboutExistingFiles() {
    QTemporaryDir dir;
    Touch(dir.filePath("exists.bmp"));
    FileChooserRequest request;
    request.mode = FileChooserRequest::Mode::kSave;
    request.filters = {{"Windows Bitmap Files (*.bmp)", "*.bmp"}, {"PDF Files (*.pdf)", "*.pdf"}};
    request.defaultExtension = "bmp";
    request.startFolder = (dir.filePath("old.bmp")).toStdString();

    QString startedIn;
    WhenModal([&](QWidget* w) {
      auto* chooser = qobject_cast<QFileDialog*>(w);
      if (!chooser) return;
      startedIn = chooser->directory().absolutePath();
      Type(chooser, QStringLiteral("new"));
      static_cast<QDialog*>(chooser)->accept();  // as the Open or Save button does
    });
    QString path;
    QVERIFY(CQtPrompts().ChooseFile(nullptr, request, &path));
    QCOMPARE(startedIn, dir.path());
    QCOMPARE(path, QDir::toNativeSeparators(dir.filePath("new.bmp")));

    bool closedAtOnce = false;
    WhenModal([&](QWidget* w) {
      auto* chooser = qobject_cast<QFileDialog*>(w);
      if (!chooser) return;
      Type(chooser, QStringLiteral("exists.bmp"));
      static_cast<QDialog*>(chooser)->accept();  // as the Open or Save button does
      closedAtOnce = !chooser->isVisible();
    });
    QVERIFY(CQtPrompts().ChooseFile(nullptr, request, &path));
    QVERIFY(closedAtOnce);
    QCOMPARE(path, QDir::toNativeSeparators(dir.filePath("exists.bmp")));

    // Both types are offered; picking the sheet makes "new" new.pdf.
    QStringList filters;
    WhenModal([&](QWidget* w) {
      auto* chooser = qobject_cast<QFileDialog*>(w);
      if (!chooser) return;
      filters = chooser->nameFilters();
      emit chooser->filterSelected(QStringLiteral("PDF Files (*.pdf)"));  // as the type box does
      Type(chooser, QStringLiteral("new"));
      static_cast<QDialog*>(chooser)->accept();
    });
    QVERIFY(CQtPrompts().ChooseFile(nullptr, request, &path));
    QCOMPARE(filters, (QStringList{"Windows Bitmap Files (*.bmp)", "PDF Files (*.pdf)"}));
    QCOMPARE(path, QDir::toNativeSeparators(dir.filePath("new.pdf")));
  }

  void cancelledChooserLeavesThePath() {
    WhenModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    QString path = QStringLiteral("untouched");
    QVERIFY(!CQtPrompts().ChooseFile(nullptr, FileChooserRequest{}, &path));
    QCOMPARE(path, QStringLiteral("untouched"));
  }
};

QTEST_MAIN(PromptsTest)
#include "prompts_test.moc"
