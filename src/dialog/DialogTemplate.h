// The main dialog's template: caption, size, font and the twenty controls in
// tab order, with positions in dialog units. Each front end builds its window
// from it (the Win32 resource script is checked against it by a test).
#pragma once

#include <array>

enum class ControlKind {
  kDefPushButton,        // the default button: Enter presses it
  kPushButton,           // tab stop
  kEdit,                 // border, horizontal auto-scroll, tab stop, any text
  kReadOnlyEdit,         // as kEdit, but only the program changes it
  kStatic,               // left-aligned label, group, not a tab stop
  kCentredSunkenStatic,  // centred label in a sunken frame, shown by the program
};

struct ControlTemplate {
  int nId;
  const char* pszName;  // the control's symbol in resource.h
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
