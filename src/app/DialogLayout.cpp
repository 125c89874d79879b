#include "app/DialogLayout.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>

QFont DialogFont() {
  // The template's face under its Chinese and its Latin family name, then
  // the fallback.
  static const char* const kFaces[] = {kTessaryDialog.pszFace, "PMingLiU", "AR PL UMing TW"};
  const QStringList installed = QFontDatabase::families();
  QString face = QString::fromUtf8(kTessaryDialog.pszFace);
  for (const char* candidate : kFaces) {
    if (installed.contains(QString::fromUtf8(candidate), Qt::CaseInsensitive)) {
      face = QString::fromUtf8(candidate);
      break;
    }
  }
  QFont font(face);
  font.setPointSize(kTessaryDialog.nPointSize);
  font.setWeight(QFont::Normal);
  font.setItalic(false);
  return font;
}

namespace {

// a * b / c rounded to the nearest integer, halves away from zero; all
// operands here are small and non-negative.
int MulDiv(int a, int b, int c) { return (a * b + c / 2) / c; }

}  // namespace

DialogBaseUnits DialogBaseUnits::ForFont(const QFont& font) {
  const QFontMetrics metrics(font);
  const int letters = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  return DialogBaseUnits{(letters / 26 + 1) / 2, metrics.height()};
}

QRect DialogBaseUnits::MapRect(int x, int y, int cx, int cy) const {
  return QRect(MulDiv(x, cxChar, 4), MulDiv(y, cyChar, 8), MulDiv(cx, cxChar, 4),
               MulDiv(cy, cyChar, 8));
}
