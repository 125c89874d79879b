// The main dialog's Win32 template, made at run time from kTessaryDialog:
// the window has no other description, and the resource script holds only
// the icon, the manifest and the version.
#pragma once

#include <string>
#include <vector>

#include "dialog/DialogTemplate.h"
#include "win32/Win32.h"

namespace win32 {

struct DialogFont {
  std::wstring face;
  BYTE charset = DEFAULT_CHARSET;
};

// The face ChooseDialogFace picks among the faces installed for the Big5
// character set (Traditional Chinese), with that character set; with none
// installed, the template's face with the default character set, which the
// system substitutes.
DialogFont ChooseDialogFont();

// An extended dialog template (DLGTEMPLATEEX and one DLGITEMTEMPLATEEX a
// control, each item on a 4-byte boundary, texts in UTF-16) of dialog in
// font, for DialogBoxIndirectParamW. The vector's data is the template.
std::vector<WORD> BuildDialogTemplate(const DialogTemplate& dialog, const DialogFont& font);

// The window styles a control of this kind is made with.
DWORD ControlStyle(ControlKind kind);

}  // namespace win32
