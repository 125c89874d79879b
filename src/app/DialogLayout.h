// The template's dialog units in Qt's pixels. Dialog units follow the dialog
// font, so the layout keeps its proportions whatever font and screen it meets.
#pragma once

#include <QFont>
#include <QRect>

#include "dialog/DialogTemplate.h"

// The face ChooseDialogFace picks among the installed Traditional Chinese
// faces, at the template's size.
QFont DialogFont();

// Pixels per dialog unit for a font, measured as the Windows dialog manager
// does: the average width of the 52 Latin letters, rounded, and the line
// height. A horizontal unit is a quarter of the first, a vertical unit an
// eighth of the second.
struct DialogBaseUnits {
  int cxChar;
  int cyChar;

  static DialogBaseUnits ForFont(const QFont& font);
  // Dialog units to pixels, each edge rounded to the nearest pixel.
  QRect MapRect(int x, int y, int cx, int cy) const;
};
