/*
 * Holds the main dialog's layout as constant data and turns it into a font and pixel rectangles.
 * The dialog takes its font from DialogFont, which reads face and size from the table, measures it
 * with ForFont, and passes its own size and each control's units through MapRect. The font must be
 * settled before anything is measured, since every rectangle scales with it.
 */
#include "app/DialogTemplate.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>

#include "app/Resource.h"

using enum ControlKind;

// Labels share the number IDC_STATIC, so a lookup by number reaches just the first of them.
const DialogTemplate kTessaryDialog = {
    "Tessary 1.06",
    262,
    185,
    "新細明體",
    9,
    {{
        {IDOK, "IDOK", kDefPushButton, "存檔並結束", 184, 152, 71, 26},
        {IDC_STATIC, "IDC_STATIC", kStatic, "地形圖檔目錄:", 7, 9, 82, 8},
        {IDC_STB_DIR, "IDC_STB_DIR", kReadOnlyEdit, "", 7, 22, 248, 14},
        {IDC_BROWSE_DIR, "IDC_BROWSE_DIR", kPushButton, "選擇目錄...", 205, 7, 50, 14},
        {IDC_STB_COUNT, "IDC_STB_COUNT", kCentredSunkenStatic, "", 161, 9, 40, 10},
        {IDC_STATIC, "IDC_STATIC", kStatic, "左上座標(x,y):", 7, 79, 54, 8},
        {IDC_X1, "IDC_X1", kEdit, "", 63, 76, 50, 14},
        {IDC_Y1, "IDC_Y1", kEdit, "", 117, 76, 50, 14},
        {IDC_STATIC, "IDC_STATIC", kStatic, "公尺", 171, 79, 23, 8},
        {IDC_STATIC, "IDC_STATIC", kStatic, "圖幅寬高(w,h):", 7, 97, 54, 8},
        {IDC_WIDTH, "IDC_WIDTH", kEdit, "", 63, 94, 50, 14},
        {IDC_HEIGHT, "IDC_HEIGHT", kEdit, "", 117, 94, 50, 14},
        {IDC_STATIC, "IDC_STATIC", kStatic, "公里", 171, 97, 23, 8},
        {IDC_STATIC, "IDC_STATIC", kStatic, "產生地形圖檔:", 7, 114, 82, 8},
        {IDC_TOPO_FILE, "IDC_TOPO_FILE", kEdit, "", 7, 127, 248, 14},
        {IDC_BROWSE_FILE, "IDC_BROWSE_FILE", kPushButton, "選擇檔案...", 205, 112, 50, 14},
        {IDC_AUTO_NAME, "IDC_AUTO_NAME", kPushButton, "自動命名", 153, 112, 50, 14},
        {IDC_AUTO_NAME_SAVE, "IDC_AUTO_NAME_SAVE", kPushButton, "自動命名並存檔", 7, 152, 71, 26},
        {IDC_SAVE, "IDC_SAVE", kPushButton, "存檔", 95, 152, 71, 26},
        {IDC_DIR_LIST, "IDC_DIR_LIST", kCentredSunkenStatic, "使用中目錄串...", 7, 39, 248, 31},
    }},
};

QFont DialogFont() {
  // The template's face under its Chinese and its Latin family name, then
  // the fallback.
  static const char* const kFaces[] = {kTessaryDialog.pszFace, "PMingLiU", "AR PL UMing TW"};
  const QStringList installed = QFontDatabase::families();
  QString face = QString::fromUtf8(kTessaryDialog.pszFace);
  for (const char* candidate : kFaces) {
    // The first installed candidate wins, so the order of kFaces is the preference. With none
    // installed, face keeps the template's name and Qt substitutes a font.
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
  // Halving after the + 1 rounds the average over 52 letters: a total of 390 gives 15, then 16 / 2
  // = 8 for an average of 7.5.
  return DialogBaseUnits{(letters / 26 + 1) / 2, metrics.height()};
}

QRect DialogBaseUnits::MapRect(int x, int y, int cx, int cy) const {
  // Position and size are rounded separately. With cxChar 7, x 7 and cx 71 become 12 and 124.
  return QRect(MulDiv(x, cxChar, 4), MulDiv(y, cyChar, 8), MulDiv(cx, cxChar, 4),
               MulDiv(cy, cyChar, 8));
}
