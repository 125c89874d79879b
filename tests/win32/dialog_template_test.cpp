// The Win32 window the dialog manager makes from the in-memory template:
// every control of kTessaryDialog in its order, class, style, place and
// text, and every text in a face that has its characters and room enough
// to show it whole. Needs a display (run_on_display.sh).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Version.h"
#include "dialog/DialogTemplate.h"
#include "win32/DialogFromTemplate.h"
#include "win32/WideText.h"
#include "win32/Win32.h"

namespace {

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

std::wstring TextOf(HWND window) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

const wchar_t* ClassFor(ControlKind kind) {
  switch (kind) {
    case ControlKind::kDefPushButton:
    case ControlKind::kPushButton:
    case ControlKind::kCheckBox:
      return L"Button";
    case ControlKind::kEdit:
    case ControlKind::kReadOnlyEdit:
      return L"Edit";
    default:
      return L"Static";
  }
}

class DialogTemplateTest : public ::testing::Test {
 protected:
  DialogTemplateTest() : font_(win32::ChooseDialogFont()) {
    const std::vector<WORD> words = win32::BuildDialogTemplate(kTessaryDialog, font_);
    dialog_ = CreateDialogIndirectParamW(
        GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(words.data()), nullptr,
        [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
  }
  ~DialogTemplateTest() override {
    if (dialog_) DestroyWindow(dialog_);
  }

  // The controls in the order the dialog manager made them: tab order.
  std::vector<HWND> Children() const {
    std::vector<HWND> children;
    for (HWND child = GetWindow(dialog_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      children.push_back(child);
    }
    return children;
  }

  win32::DialogFont font_;
  HWND dialog_ = nullptr;
};

TEST_F(DialogTemplateTest, TheWindowHoldsTheTemplatesControlsInOrderAndPlace) {
  ASSERT_NE(dialog_, nullptr);
  EXPECT_EQ(TextOf(dialog_), L"" TESSARY_CAPTION);
  RECT size = {0, 0, kTessaryDialog.cx, kTessaryDialog.cy};
  MapDialogRect(dialog_, &size);
  RECT client;
  GetClientRect(dialog_, &client);
  EXPECT_EQ(client.right, size.right);
  EXPECT_EQ(client.bottom, size.bottom);
  const LONG style = GetWindowLongW(dialog_, GWL_STYLE);
  EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME), 0);
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU), WS_CAPTION | WS_SYSMENU);
  EXPECT_TRUE(GetWindowLongW(dialog_, GWL_EXSTYLE) & WS_EX_APPWINDOW);

  const std::vector<HWND> children = Children();
  ASSERT_EQ(children.size(), kTessaryDialog.controls.size());
  for (size_t i = 0; i < children.size(); ++i) {
    const ControlTemplate& t = kTessaryDialog.controls[i];
    const HWND child = children[i];
    SCOPED_TRACE(std::string(t.pszName) + " " + t.pszText);
    EXPECT_EQ(GetDlgCtrlID(child), t.nId);
    EXPECT_EQ(ClassOf(child), ClassFor(t.kind));
    EXPECT_EQ(TextOf(child), win32::Widen(t.pszText));
    // The dialog manager draws an edit's border as a sunken client edge.
    const DWORD wanted = win32::ControlStyle(t.kind) & ~WS_BORDER;
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(child, GWL_STYLE)) & wanted, wanted);
    if (win32::ControlStyle(t.kind) & WS_BORDER) {
      EXPECT_TRUE((GetWindowLongW(child, GWL_STYLE) & WS_BORDER) ||
                  (GetWindowLongW(child, GWL_EXSTYLE) & WS_EX_CLIENTEDGE));
    }
    // The dialog manager converts the corner and the size each on its own,
    // so the far edge may round differently from the corner's conversion.
    RECT place = {t.x, t.y, t.cx, t.cy};
    MapDialogRect(dialog_, &place);
    RECT window;
    GetWindowRect(child, &window);
    MapWindowPoints(nullptr, dialog_, reinterpret_cast<POINT*>(&window), 2);
    EXPECT_EQ(window.left, place.left);
    EXPECT_EQ(window.top, place.top);
    EXPECT_EQ(window.right - window.left, place.right);
    EXPECT_EQ(window.bottom - window.top, place.bottom);
  }
}

// The labels and buttons in the chosen face: no character drawn as a box
// for want of a glyph, and no text wider than its control or taller than a
// label, so none is cut off.
TEST_F(DialogTemplateTest, EveryTextHasItsGlyphsAndFitsItsControl) {
  ASSERT_NE(dialog_, nullptr);
  RecordProperty("face", win32::Narrow(font_.face));
  ASSERT_EQ(font_.charset, CHINESEBIG5_CHARSET)
      << "no Traditional Chinese face installed (Debian: fonts-arphic-uming)";
  const HDC dc = GetDC(dialog_);
  const std::vector<HWND> children = Children();
  ASSERT_EQ(children.size(), kTessaryDialog.controls.size());
  for (size_t i = 0; i < children.size(); ++i) {
    const ControlTemplate& t = kTessaryDialog.controls[i];
    const std::wstring text = win32::Widen(t.pszText);
    if (text.empty() || t.kind == ControlKind::kCentredSunkenStatic) continue;  // the program's
    SCOPED_TRACE(std::string(t.pszName) + " " + t.pszText);
    const HGDIOBJ previous =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(children[i], WM_GETFONT, 0, 0)));
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    EXPECT_EQ(std::wstring(face), font_.face);

    std::vector<WORD> glyphs(text.size());
    ASSERT_EQ(GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                               GGI_MARK_NONEXISTING_GLYPHS),
              text.size());
    for (size_t c = 0; c < text.size(); ++c) {
      EXPECT_NE(glyphs[c], 0xFFFF) << "no glyph for character " << c;
    }

    SIZE extent;
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    RECT room;
    GetClientRect(children[i], &room);
    if (t.kind == ControlKind::kStatic) {
      EXPECT_LE(extent.cx, room.right);
      EXPECT_LE(extent.cy, room.bottom);
    } else if (t.kind == ControlKind::kCheckBox) {
      // The box and the gap after it come first.
      EXPECT_LE(extent.cx, room.right - GetSystemMetrics(SM_CXMENUCHECK) - 4);
      EXPECT_LE(extent.cy, room.bottom);
    } else {
      // A button's face loses its frame and the focus rectangle's margin.
      EXPECT_LE(extent.cx, room.right - 4 * GetSystemMetrics(SM_CXEDGE));
    }
    SelectObject(dc, previous);
  }
  ReleaseDC(dialog_, dc);
}

}  // namespace
