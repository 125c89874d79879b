// The main dialog's template: caption, size, font and the twenty controls in
// tab order, with positions in dialog units. Dialog units follow the dialog
// font, so the layout keeps its proportions whatever font and screen it meets.
#pragma once

#include <QFont>
#include <QRect>
#include <array>

enum class ControlKind {
  kDefPushButton,        // the default button: Enter presses it
  kPushButton,           // tab stop
  kEdit,                 // border, horizontal auto-scroll, tab stop, any text
  kReadOnlyEdit,         // as kEdit, but only the program changes it
  kStatic,               // left-aligned label, not a tab stop
  kCentredSunkenStatic,  // centred label in a sunken frame, shown by the program
};

struct ControlTemplate {
  int nId;
  const char* pszName;  // objectName of the widget
  ControlKind kind;
  const char* pszText;  // UTF-8; empty for controls the program fills
  int x, y, cx, cy;     // dialog units
};

struct DialogTemplate {
  const char* pszCaption;
  int cx, cy;  // client area, dialog units
  const char* pszFace;
  int nPointSize;
  std::array<ControlTemplate, 20> controls;  // template order = tab order
};

extern const DialogTemplate kTessaryDialog;

// The template's face where installed, else a Ming-style Traditional Chinese
// face that Debian ships (fonts-arphic-uming), at the template's size.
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
