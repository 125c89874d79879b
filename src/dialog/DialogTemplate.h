// The main dialog's template: caption, size, font and the twenty-two controls in
// tab order, with positions in dialog units. Each front end builds its window
// from it at run time; there is no other copy.
#pragma once

#include <array>
#include <span>
#include <string>

enum class ControlKind {
  kDefPushButton,        // the default button: Enter presses it
  kPushButton,           // tab stop
  kEdit,                 // border, horizontal auto-scroll, tab stop, any text
  kReadOnlyEdit,         // as kEdit, but only the program changes it
  kStatic,               // left-aligned label, group, not a tab stop
  kCentredSunkenStatic,  // centred label in a sunken frame, shown by the program
  kCheckBox,             // a box the user ticks, with its label to the right; tab stop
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
  std::array<ControlTemplate, 22> controls;  // template order = tab order
};

extern const DialogTemplate kTessaryDialog;

// The face the dialog is drawn in, from the faces installed on this system
// that can show Traditional Chinese (installed, in the system's order): the
// template's face under its Chinese or its Latin name where present, else
// another Traditional Chinese UI face that Windows or Debian ships, else
// the first of installed. Empty installed: the template's face, which the
// system then substitutes. Names compare with A to Z folded.
std::string ChooseDialogFace(std::span<const std::string> installed);
