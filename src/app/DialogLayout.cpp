/*
 * Picks the dialog's face from the installed Traditional Chinese families and converts dialog
 * units to pixels: ForFont measures a font's average character cell, and MapRect scales rectangles
 * by it.
 */
#include "app/DialogLayout.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>
#include <string>
#include <vector>

QFont DialogFont() {
  std::vector<std::string> installed;
  for (const QString& family : QFontDatabase::families(QFontDatabase::TraditionalChinese)) {
    installed.push_back(family.toStdString());
  }
  const QString face = QString::fromStdString(ChooseDialogFace(installed));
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
  // letters / 26 is twice the average width, so adding 1 before halving rounds it: 390 gives 15,
  // then 8.
  return DialogBaseUnits{(letters / 26 + 1) / 2, metrics.height()};
}

// Horizontal units are quarters of cxChar, vertical ones eighths of cyChar: with cxChar 7, x = 10
// gives 18.
QRect DialogBaseUnits::MapRect(int x, int y, int cx, int cy) const {
  return QRect(MulDiv(x, cxChar, 4), MulDiv(y, cyChar, 8), MulDiv(cx, cxChar, 4),
               MulDiv(cy, cyChar, 8));
}
