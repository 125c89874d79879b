// The dialog as its template gives it: caption, size, font, icon, and the
// twenty-one controls with their numbers, kinds, texts, places and tab order.
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "AppTestSupport.h"
#include "Version.h"
#include "dialog/resource.h"

namespace {

// kDefault and kButton are both push buttons, kEdit and kReadOnly both line edits, kLabel and
// kSunken both labels; each pair differs in one property that the switch below checks.
enum Kind { kDefault, kButton, kEdit, kReadOnly, kLabel, kSunken, kCheck };

// Places are in dialog units, which ToPixels converts with the dialog's font. The plain labels
// share id -1 and one name, so a row is matched to its widget by position, not by id.
struct Expected {
  int id;
  const char* name;
  Kind kind;
  const char* text;
  int x, y, cx, cy;
};

// The template, written out again independently of the program's table.
const Expected kControls[] = {
    {1, "IDOK", kDefault, "存檔並結束", 184, 152, 71, 26},
    {-1, "IDC_STATIC", kLabel, "地形圖檔目錄:", 7, 9, 82, 8},
    {1002, "IDC_STB_DIR", kReadOnly, "", 7, 22, 248, 14},
    {1003, "IDC_BROWSE_DIR", kButton, "選擇目錄...", 205, 7, 50, 14},
    {1000, "IDC_STB_COUNT", kSunken, "0", 161, 9, 40, 10},
    {-1, "IDC_STATIC", kLabel, "左上座標(x,y):", 7, 79, 56, 8},
    {1001, "IDC_X1", kEdit, "304000", 63, 76, 50, 14},
    {1004, "IDC_Y1", kEdit, "2786000", 117, 76, 50, 14},
    {-1, "IDC_STATIC", kLabel, "公尺", 171, 79, 23, 8},
    {-1, "IDC_STATIC", kLabel, "圖幅寬高(w,h):", 7, 97, 56, 8},
    {1005, "IDC_WIDTH", kEdit, "2", 63, 94, 50, 14},
    {1006, "IDC_HEIGHT", kEdit, "2", 117, 94, 50, 14},
    {-1, "IDC_STATIC", kLabel, "公里", 171, 97, 23, 8},
    {-1, "IDC_STATIC", kLabel, "產生地形圖檔:", 7, 114, 82, 8},
    {1007, "IDC_TOPO_FILE", kEdit, "", 7, 127, 248, 14},
    {1008, "IDC_BROWSE_FILE", kButton, "選擇檔案...", 205, 112, 50, 14},
    {1009, "IDC_AUTO_NAME", kButton, "自動命名", 153, 112, 50, 14},
    {1010, "IDC_AUTO_NAME_SAVE", kButton, "自動命名並存檔", 7, 152, 71, 26},
    {1011, "IDC_SAVE", kButton, "存檔", 95, 152, 71, 26},
    {1012, "IDC_DIR_LIST", kSunken, "", 7, 39, 248, 31},
    {1013, "IDC_MAP_WINDOW", kButton, "地圖...", 205, 85, 50, 14},
    {1014, "IDC_CALIBRATION", kCheck, "校正檔(.map)", 91, 113, 60, 10},
};

// Dialog units to pixels as the Windows dialog manager converts them.
QRect ToPixels(const QFont& font, int x, int y, int cx, int cy) {
  const QFontMetrics fm(font);
  // The sum over 52 letters divided by 26 is twice the average width; adding 1 before halving
  // rounds to the nearest pixel. A sum of 338 gives 13, then 14 / 2 = 7 for an average of 6.5.
  const int avg =
      (fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2;
  const int h = fm.height();
  // Adding half the divisor rounds to nearest: 71 units across at an average width of 6 is (426 +
  // 2) / 4 = 107 pixels, where plain division would give 106.
  auto mul = [](int v, int base, int div) { return (v * base + div / 2) / div; };
  return QRect(mul(x, avg, 4), mul(y, h, 8), mul(cx, avg, 4), mul(cy, h, 8));
}

// The button case serves push buttons and the check box alike. The last return matches no text in
// kControls, so an unforeseen widget fails the comparison.
QString TextOf(const QWidget* w) {
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
  if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
  return QStringLiteral("<unknown kind>");
}

}  // namespace

class DialogLayoutTest : public QObject {
  Q_OBJECT

 private slots:
  // QTest calls this before each test. The new bench has its own folder, so the dialog opens on
  // its defaults, which the texts in kControls expect.
  void init() { m_bench = std::make_unique<apptest::DialogBench>(); }
  void cleanup() { m_bench.reset(); }

  void windowHasTheCaptionFixedSizeAndNoMinMaxBox() {
    CTessaryDlg& dlg = m_bench->Open();
    QCOMPARE(dlg.windowTitle(), QStringLiteral(TESSARY_CAPTION));
    // The template's 262 by 185 units are the client area, and size() likewise leaves out the
    // window frame.
    const QSize size = ToPixels(dlg.font(), 0, 0, 262, 185).size();
    QCOMPARE(dlg.size(), size);
    QCOMPARE(dlg.minimumSize(), size);
    QCOMPARE(dlg.maximumSize(), size);
    const Qt::WindowFlags flags = dlg.windowFlags();
    QVERIFY(flags & Qt::WindowTitleHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QCOMPARE(dlg.parentWidget(), nullptr);  // a window of its own, on the taskbar
  }

  void fontIsTheTemplateFaceOrTheMingFallbackAtNinePoints() {
    CTessaryDlg& dlg = m_bench->Open();
    // QFontInfo names the face really in use; font() would only repeat the one asked for, even
    // where it is not installed.
    const QString family = QFontInfo(dlg.font()).family();
    QVERIFY2(family == "新細明體" || family == "PMingLiU" || family == "AR PL UMing TW",
             qPrintable(family));
    QCOMPARE(dlg.font().pointSize(), 9);
  }

  void controlsFollowTheTemplateInOrder() {
    CTessaryDlg& dlg = m_bench->Open();
    // Direct children only, because Qt may nest helper widgets inside a control. They come in the
    // order they were added to the dialog, which is what ties child i to row i.
    const QList<QWidget*> children = dlg.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // A failed QCOMPARE leaves the test, so the loop cannot index past the end of kControls.
    QCOMPARE(children.size(), qsizetype(std::size(kControls)));
    for (qsizetype i = 0; i < children.size(); ++i) {
      const Expected& e = kControls[i];
      const QWidget* w = children[i];
      // Starts with the row number, since the name alone does not tell one IDC_STATIC from
      // another.
      const QByteArray where = QByteArray::number(i) + " " + e.name;
      QVERIFY2(w->objectName() == e.name, where);
      QVERIFY2(w->property(CTessaryDlg::kControlIdProperty).toInt() == e.id, where);
      QVERIFY2(TextOf(w) == QString::fromUtf8(e.text), where + " text " + TextOf(w).toUtf8());
      QVERIFY2(w->geometry() == ToPixels(dlg.font(), e.x, e.y, e.cx, e.cy), where);
      QVERIFY2(w->isVisible(), where);
      switch (e.kind) {
        case kDefault:
        case kButton: {
          auto* b = qobject_cast<const QPushButton*>(w);
          // The cast comes first in the condition: a widget of the wrong class fails here instead
          // of being dereferenced.
          QVERIFY2(b && b->isDefault() == (e.kind == kDefault), where);
          break;
        }
        case kEdit:
        case kReadOnly: {
          auto* edit = qobject_cast<const QLineEdit*>(w);
          QVERIFY2(edit && edit->hasFrame() && edit->isReadOnly() == (e.kind == kReadOnly), where);
          QVERIFY2(!edit->validator() && edit->inputMask().isEmpty(), where);  // any text goes
          break;
        }
        case kLabel:
        case kSunken: {
          auto* l = qobject_cast<const QLabel*>(w);
          QVERIFY2(l && l->focusPolicy() == Qt::NoFocus, where);
          QVERIFY2(l->textFormat() == Qt::PlainText, where);
          const bool sunken = e.kind == kSunken;
          // Both halves are needed, as a shadow without a frame shape draws nothing. A plain label
          // must lack at least one of them.
          QVERIFY2(
              (l->frameShadow() == QFrame::Sunken && l->frameShape() != QFrame::NoFrame) == sunken,
              where);
          // The mask drops the vertical flags, so only left against centred is compared.
          QVERIFY2((l->alignment() & Qt::AlignHorizontal_Mask) ==
                       (sunken ? Qt::AlignHCenter : Qt::AlignLeft),
                   where);
          break;
        }
        case kCheck: {
          auto* box = qobject_cast<const QCheckBox*>(w);
          QVERIFY2(box && !box->isChecked() && (box->focusPolicy() & Qt::TabFocus), where);
          break;
        }
      }
    }
  }

  void tabOrderIsTemplateOrderAndFocusStartsOnSaveAndExit() {
    CTessaryDlg& dlg = m_bench->Open();
    // focusWidget() is null until one of the application's windows is active.
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QCOMPARE(QApplication::focusWidget(), dlg.GetDlgItem(IDOK));
    QStringList order;
    QWidget* w = dlg.GetDlgItem(IDOK);
    // The focus chain is a ring that also holds the labels and the dialog itself. The inner loop
    // skips what Tab does not stop at; the walk ends on reaching the dialog or coming back to
    // IDOK. The read-only folder field still takes Tab, so it belongs in the list.
    do {
      order << w->objectName();
      do {
        w = w->nextInFocusChain();
      } while (w != &dlg && !(w->focusPolicy() & Qt::TabFocus));
    } while (w != &dlg && w != dlg.GetDlgItem(IDOK));
    QCOMPARE(order, QStringList({"IDOK", "IDC_STB_DIR", "IDC_BROWSE_DIR", "IDC_X1", "IDC_Y1",
                                 "IDC_WIDTH", "IDC_HEIGHT", "IDC_TOPO_FILE", "IDC_BROWSE_FILE",
                                 "IDC_AUTO_NAME", "IDC_AUTO_NAME_SAVE", "IDC_SAVE",
                                 "IDC_MAP_WINDOW", "IDC_CALIBRATION"}));
  }

  void dialogIsCentredOnTheScreen() {
    CTessaryDlg& dlg = m_bench->Open();
    // The frame counts towards the centring, and the available area leaves out panels and
    // taskbars. Integer centres can be off by a pixel in each direction, hence the tolerance of 2.
    const QPoint offset = dlg.frameGeometry().center() - dlg.screen()->availableGeometry().center();
    QVERIFY2(offset.manhattanLength() <= 2,
             qPrintable(QString("off by %1,%2").arg(offset.x()).arg(offset.y())));
  }

  void iconIsAPinkBloomOnTransparency() {
    CTessaryDlg& dlg = m_bench->Open();
    QVERIFY(!dlg.windowIcon().isNull());
    // Converted so that every pixel can be read with its alpha, whatever format the picture was
    // stored in.
    const QImage icon = QImage(":/rose.png").convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(icon.size(), QSize(32, 32));
    QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(icon.pixel(31, 0)), 0);
    // A point inside the bloom, a little above the middle of the 32 by 32 picture. Pink is taken
    // as red above 150 and more than 60 over green.
    const QColor centre = icon.pixelColor(16, 12);
    QCOMPARE(centre.alpha(), 255);
    QVERIFY2(centre.red() > 150 && centre.red() > centre.green() + 60, qPrintable(centre.name()));
  }

  void minimisedWindowPaintsTheIconCentred() {
    CTessaryDlg& dlg = m_bench->Open();
    dlg.setWindowState(Qt::WindowMinimized);
    QImage image(dlg.size(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    // Without the DrawChildren flag the controls are left out, so they cannot cover the icon in
    // the image.
    dlg.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    const QPoint at = CTessaryDlg::IconPosition(dlg.size(), QSize(32, 32));
    // This is (width - 32 + 1) / 2, which gives the odd pixel to the left margin: a width of 393
    // puts the icon at 181, with 180 to its right.
    QCOMPARE(at, QPoint((dlg.width() - 31) / 2, (dlg.height() - 31) / 2));
    const QImage icon = QImage(":/rose.png").convertToFormat(QImage::Format_ARGB32);
    // The icon is fully opaque at this point, so its colour arrives unblended and can be compared
    // exactly.
    QCOMPARE(image.pixel(at + QPoint(16, 12)), icon.pixel(16, 12));
    // A corner away from the icon must show the window colour instead of the black fill, which
    // proves the background was painted as well.
    QCOMPARE(image.pixelColor(2, 2), dlg.palette().window().color());
  }

  void f1ShowsTheHelpText() {
    CTessaryDlg& dlg = m_bench->Open();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    // The key goes to the dialog itself, not to a control. Only two phrases of the help are looked
    // for, so the rest of its wording can change freely.
    QTest::keyClick(&dlg, Qt::Key_F1);
    QCOMPARE(m_bench->prompts.helps.size(), size_t{1});
    QCOMPARE(m_bench->prompts.helps[0].caption, QStringLiteral("tessary"));
    QVERIFY(m_bench->prompts.helps[0].text.contains(QStringLiteral("選擇目錄")));
    QVERIFY(m_bench->prompts.helps[0].text.contains(QStringLiteral("「地圖...」")));
  }

 private:
  std::unique_ptr<apptest::DialogBench> m_bench;
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(DialogLayoutTest)
#include "dialog_layout_test.moc"
