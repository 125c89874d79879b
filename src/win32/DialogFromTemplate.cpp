#include "win32/DialogFromTemplate.h"

#include <string>
#include <utility>

#include "win32/WideText.h"

namespace win32 {
namespace {

// The predefined window classes, by the atoms a template names them with.
constexpr WORD kButtonClass = 0x0080;
constexpr WORD kEditClass = 0x0081;
constexpr WORD kStaticClass = 0x0082;

WORD ClassAtom(ControlKind kind) {
  switch (kind) {
    case ControlKind::kDefPushButton:
    case ControlKind::kPushButton:
    case ControlKind::kCheckBox:
      return kButtonClass;
    case ControlKind::kEdit:
    case ControlKind::kReadOnlyEdit:
      return kEditClass;
    case ControlKind::kStatic:
    case ControlKind::kCentredSunkenStatic:
      return kStaticClass;
  }
  return kStaticClass;
}

// The template is a run of 16-bit words; its 32-bit fields are two words,
// low half first, as Windows lays them out on every processor it runs on.
class TemplateWriter {
 public:
  void Word(WORD w) { m_words.push_back(w); }
  void Dword(DWORD d) {
    Word(static_cast<WORD>(d & 0xFFFF));
    Word(static_cast<WORD>(d >> 16));
  }
  void Short(int n) { Word(static_cast<WORD>(static_cast<short>(n))); }
  // A string field: UTF-16 with its terminator.
  void Text(const std::wstring& text) {
    m_words.insert(m_words.end(), text.begin(), text.end());
    Word(0);
  }
  // Each item starts on a 4-byte boundary from the template's start.
  void AlignToDword() {
    if (m_words.size() % 2 != 0) Word(0);
  }
  std::vector<WORD> Take() { return std::move(m_words); }

 private:
  std::vector<WORD> m_words;
};

// EnumFontFamiliesExW's callback: each family once, in the system's order,
// into the std::vector<std::string> that param points at; vertical forms
// ("@...") left out. A named function, for its calling convention.
int CALLBACK AddFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM param) {
  auto* faces = reinterpret_cast<std::vector<std::string>*>(param);
  if (font->lfFaceName[0] == L'@') return 1;
  const std::string face = Narrow(font->lfFaceName);
  for (const std::string& known : *faces) {
    if (known == face) return 1;
  }
  faces->push_back(face);
  return 1;
}

}  // namespace

DWORD ControlStyle(ControlKind kind) {
  const DWORD child = WS_CHILD | WS_VISIBLE;
  switch (kind) {
    case ControlKind::kDefPushButton:
      return child | WS_TABSTOP | BS_DEFPUSHBUTTON;
    case ControlKind::kPushButton:
      return child | WS_TABSTOP | BS_PUSHBUTTON;
    case ControlKind::kEdit:
      return child | WS_TABSTOP | WS_BORDER | ES_LEFT | ES_AUTOHSCROLL;
    case ControlKind::kReadOnlyEdit:
      return child | WS_TABSTOP | WS_BORDER | ES_LEFT | ES_AUTOHSCROLL | ES_READONLY;
    case ControlKind::kStatic:
      return child | WS_GROUP | SS_LEFT;
    case ControlKind::kCentredSunkenStatic:
      return child | WS_GROUP | SS_CENTER | SS_SUNKEN;
    case ControlKind::kCheckBox:
      return child | WS_TABSTOP | BS_AUTOCHECKBOX;
  }
  return child;
}

DialogFont ChooseDialogFont() {
  // Every family that has the Big5 character set.
  std::vector<std::string> faces;
  LOGFONTW wanted = {};
  wanted.lfCharSet = CHINESEBIG5_CHARSET;
  const HDC screen = GetDC(nullptr);
  EnumFontFamiliesExW(screen, &wanted, AddFace, reinterpret_cast<LPARAM>(&faces), 0);
  ReleaseDC(nullptr, screen);

  DialogFont font;
  font.face = Widen(ChooseDialogFace(faces));
  font.charset = faces.empty() ? DEFAULT_CHARSET : CHINESEBIG5_CHARSET;
  return font;
}

std::vector<WORD> BuildDialogTemplate(const DialogTemplate& dialog, const DialogFont& font) {
  TemplateWriter out;
  // DLGTEMPLATEEX: a pop-up with a caption, a system menu and a modal
  // frame, not resizable, with a taskbar button of its own.
  out.Word(1);       // dlgVer
  out.Word(0xFFFF);  // signature: the extended form
  out.Dword(0);      // helpID
  out.Dword(WS_EX_APPWINDOW);
  out.Dword(DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU);
  out.Word(static_cast<WORD>(dialog.controls.size()));
  out.Short(0);  // x, y: the window is centred once made
  out.Short(0);
  out.Short(dialog.cx);
  out.Short(dialog.cy);
  out.Word(0);  // no menu
  out.Word(0);  // the dialog manager's own window class
  out.Text(Widen(dialog.pszCaption));
  out.Word(static_cast<WORD>(dialog.nPointSize));
  out.Word(FW_NORMAL);
  out.Word(static_cast<WORD>(font.charset) << 8);  // italic (low byte) 0, then charset
  out.Text(font.face);

  for (const ControlTemplate& control : dialog.controls) {
    out.AlignToDword();
    out.Dword(0);  // helpID
    out.Dword(0);  // exStyle
    out.Dword(ControlStyle(control.kind));
    out.Short(control.x);
    out.Short(control.y);
    out.Short(control.cx);
    out.Short(control.cy);
    out.Dword(static_cast<DWORD>(control.nId));  // IDC_STATIC's -1 as 0xFFFFFFFF
    out.Word(0xFFFF);                            // the class by its atom
    out.Word(ClassAtom(control.kind));
    out.Text(Widen(control.pszText));
    out.Word(0);  // no creation data
  }
  return out.Take();
}

}  // namespace win32
