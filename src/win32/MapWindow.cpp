/*
 * Builds the map window, turns its messages into calls on m_window and the canvas, and shows the
 * results. The constructor goes in a fixed order: window, controls, font and DPI, place, stored
 * print choices, then the picture and overlays. Afterwards input comes through OnMessage and
 * OnCommand, and a handler that changes what is drawn ends in Refresh, which reads everything back
 * from m_window. Layout measures with m_hFont and m_dpi, so ApplyDpi sets both before calling it.
 * The window has no message loop of its own: a thread hook picks its keys out of the modal
 * dialog's loop.
 */
#include "win32/MapWindow.h"

// After Win32.h (through MapWindow.h), which sets the wide names.
#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <utility>
#include <vector>

#include "dialog/DialogTemplate.h"
#include "print/PrintFile.h"
#include "print/Sheet.h"
#include "view/Picture.h"
#include "win32/DialogFromTemplate.h"
#include "win32/FileChooser.h"
#include "win32/MapCanvas.h"
#include "win32/WideText.h"

using namespace mapwindow;

namespace {

constexpr wchar_t kClassName[] = L"TessaryMapWindow";

// The window's size before it was ever placed, 96-dpi pixels.
constexpr int kDefaultWidth = 1000, kDefaultHeight = 700;

// The map window of this thread, whose keys the dialog's loop hands over
// (Tab, Enter, Escape), as a dialog's own would be.
HWND g_hKeyWindow = nullptr;
HHOOK g_hKeyHook = nullptr;
HWND g_hKeyTarget = nullptr;  // the control the key being handled was meant for

LRESULT CALLBACK KeyFilter(int code, WPARAM wParam, LPARAM lParam) {
  // The modal dialog's loop asks the filter first about each message.
  auto* msg = reinterpret_cast<MSG*>(lParam);
  // A message box opened from either window runs a modal loop that comes through here too, hence
  // the test that the message belongs to this window or one of its children.
  if (code == MSGF_DIALOGBOX && g_hKeyWindow && msg &&
      (msg->hwnd == g_hKeyWindow || IsChild(g_hKeyWindow, msg->hwnd))) {
    // IsDialogMessageW sends Enter on as WM_COMMAND before it returns, so OnCommand can still read
    // here which control had the key. The value is valid only during that call.
    g_hKeyTarget = msg->hwnd;
    const bool handled = IsDialogMessageW(g_hKeyWindow, msg);
    g_hKeyTarget = nullptr;
    // TRUE tells the modal loop that the message is finished with; it would otherwise be
    // dispatched a second time.
    if (handled) return TRUE;
  }
  return CallNextHookEx(g_hKeyHook, code, wParam, lParam);
}

// Windows 10's per-monitor DPI when the system has it, else the system's.
UINT WindowDpi(HWND window) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  // Looked up by name, once, because linking to the function directly would keep the program from
  // starting on a Windows without it.
  static const auto getDpi = reinterpret_cast<GetDpiForWindowFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (getDpi) {
    // Zero means the call failed, and the older way below is tried.
    if (const UINT dpi = getDpi(window)) return dpi;
  }
  const HDC dc = GetDC(window);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(window, dc);
  return dpi > 0 ? UINT(dpi) : 96;
}

}  // namespace

CMapWindow::CMapWindow(HINSTANCE hInstance, HWND owner, CTessaryCommands& commands,
                       ISettingsStore& settings, std::string appName, std::string cachePath)
    : m_hInstance(hInstance),
      m_window(commands, settings),
      m_commands(commands),
      m_strAppName(win32::Widen(appName)),
      m_cachePath(std::move(cachePath)) {
  WNDCLASSEXW cls = {};
  cls.cbSize = sizeof cls;
  // The class is registered once per process. A second map window finds it here and reuses it,
  // with the icons taken from the first window's owner.
  if (!GetClassInfoExW(hInstance, kClassName, &cls)) {
    cls.lpfnWndProc = win32::WindowThunk<CMapWindow>::Proc;
    cls.hInstance = hInstance;
    cls.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // Win32 takes a system colour in place of a brush when it is passed as its index plus one.
    cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    cls.lpszClassName = kClassName;
    cls.hIcon = reinterpret_cast<HICON>(SendMessageW(owner, WM_GETICON, ICON_BIG, 0));
    cls.hIconSm = reinterpret_cast<HICON>(SendMessageW(owner, WM_GETICON, ICON_SMALL, 0));
    RegisterClassExW(&cls);
  }
  // Clipping the children keeps the controls from flickering over the map.
  CreateWindowExW(WS_EX_CONTROLPARENT, kClassName, L"", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
                  hInstance, this);
  // The handle is not taken from CreateWindowExW's result: `this`, its last argument, reaches the
  // window procedure during creation, and m_hWnd is set by the time the call returns. Null means
  // there is no window, and the object stays inert: Show and StorePlace then do nothing.
  if (!m_hWnd) return;
  // The order matters: ApplyDpi sends the font to controls that must already exist, and
  // PlaceWindow scales its default size by the DPI set there.
  CreateControls();
  ApplyDpi(WindowDpi(m_hWnd));
  PlaceWindow();
  ShowPrintChoices();
  m_commands.AttachMapWindow(this);
  OpenLibrary();
  Refresh();
  // One hook serves the thread; the newest map window becomes the one whose keys it handles.
  if (!g_hKeyHook) {
    g_hKeyHook = SetWindowsHookExW(WH_MSGFILTER, KeyFilter, nullptr, GetCurrentThreadId());
  }
  g_hKeyWindow = m_hWnd;
}

CMapWindow::~CMapWindow() {
  // Detached first, so that the commands cannot call back into a window being taken down.
  m_commands.AttachMapWindow(nullptr);
  if (g_hKeyWindow == m_hWnd) {
    g_hKeyWindow = nullptr;
    if (g_hKeyHook) UnhookWindowsHookEx(g_hKeyHook);
    g_hKeyHook = nullptr;
  }
  m_canvas.reset();  // its workers stop before the window goes
  if (m_hWnd) {
    // DestroyWindow sends further messages while this object is half gone; the user data is
    // cleared before them.
    SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
    DestroyWindow(m_hWnd);
  }
  // Last, because the controls use the font until the window is destroyed.
  if (m_hFont) DeleteObject(m_hFont);
}

LRESULT CMapWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      if (wParam != SIZE_MINIMIZED) Layout();
      return 0;
    case WM_GETMINMAXINFO: {
      auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
      // Twice the side by one and a half times, a 4:3 frame that grows with the DPI.
      limits->ptMinTrackSize = {Px(kMinWindowSide * 2), Px(kMinWindowSide * 3 / 2)};
      return 0;
    }
    case WM_DPICHANGED: {
      // Moved to a screen of another density: the system's suggested frame,
      // and the font, the controls and the picture at the new pixels.
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      m_dpi = HIWORD(wParam);
      ApplyDpi(HIWORD(wParam));
      // ApplyDpi laid the controls out in the old client area. A change of size here sends
      // WM_SIZE, which lays them out again in the new one.
      SetWindowPos(m_hWnd, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_MOUSEWHEEL: {
      // The wheel turned over the map zooms it whichever control has the
      // keys (the message goes to that control, then up to here).
      RECT map;
      // The wheel's position is in screen coordinates, as GetWindowRect's are. The signed macros
      // matter on a screen left of or above the primary one, where coordinates are negative.
      const POINT at = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (m_canvas && GetWindowRect(m_canvas->Handle(), &map) && PtInRect(&map, at)) {
        return SendMessageW(m_canvas->Handle(), message, wParam, lParam);
      }
      return DefWindowProcW(m_hWnd, message, wParam, lParam);
    }
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_CLOSE:
      // Closed, the window is only hidden: the dialog's button shows it
      // again as it was.
      StorePlace();
      ShowWindow(m_hWnd, SW_HIDE);
      return 0;
    default:
      return DefWindowProcW(m_hWnd, message, wParam, lParam);
  }
}

void CMapWindow::CreateControls() {
  // Each control starts as one pixel at the corner; Layout gives it its real place.
  const auto make = [this](const wchar_t* cls, int nId, DWORD style, const char* text = "") {
    CreateWindowExW(0, cls, win32::Widen(text).c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 1, 1,
                    m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(nId)), m_hInstance,
                    nullptr);
  };
  const auto chooser = [&](int nId, std::initializer_list<const char*> texts) {
    make(WC_COMBOBOXW, nId, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST);
    for (const char* text : texts) {
      // The list is unsorted, so an entry's index is its place in the choices. ShowPrintChoices
      // and OnPrintEdited rely on that when they convert between indexes and enum values.
      SendMessageW(Item(nId), CB_ADDSTRING, 0,
                   reinterpret_cast<LPARAM>(win32::Widen(text).c_str()));
    }
  };
  const DWORD label = SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_CENTERIMAGE;
  const DWORD button = WS_TABSTOP | BS_PUSHBUTTON;
  const DWORD edit = WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
  // Tab visits child windows in the order they are created, so moving a line from here on changes
  // the tab order.
  make(WC_STATICW, kDatumLabel, label, "大地基準:");
  chooser(kDatum, {kDatumChoices[0], kDatumChoices[1], kDatumChoices[2]});
  make(WC_STATICW, kPointLabel, label, "GPS 座標:");
  make(WC_EDITW, kPoint, edit);
  // TRUE keeps the hint visible while the empty field has the focus.
  SendMessageW(Item(kPoint), EM_SETCUEBANNER, TRUE,
               reinterpret_cast<LPARAM>(
                   win32::Widen("25.1826 121.5412, 25°10'57\"N 121°32'28\"E 或 304000 2786000").c_str()));
  make(WC_BUTTONW, kGoTo, button, "前往");
  make(WC_BUTTONW, kCentreRectangle, button, "矩形置中");
  make(WC_BUTTONW, kOpenGpx, button, "開啟 GPX...");
  make(WC_BUTTONW, kFitTrack, button, "矩形套合航跡");
  make(WC_BUTTONW, kWholeLibrary, button, "全圖");
  make(WC_STATICW, kScaleLabel, label, "PDF 比例尺 1:");
  make(WC_EDITW, kScale, edit | ES_NUMBER);
  // The spinner writes its number into the field, which then reports EN_CHANGE like typing, so
  // OnCommand needs no case for it. Without UDS_NOTHOUSANDS it would write 25,000, and
  // OnPrintEdited, whose parse stops at the comma, would ignore it.
  make(UPDOWN_CLASSW, kScaleSpin, UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS);
  SendMessageW(Item(kScaleSpin), UDM_SETBUDDY, reinterpret_cast<WPARAM>(Item(kScale)), 0);
  SendMessageW(Item(kScaleSpin), UDM_SETRANGE32, print::kMinScale, print::kMaxScale);
  // From second 0 of holding the arrow, each tick moves by kScaleStep, with no speeding up.
  UDACCEL step = {0, kScaleStep};
  SendMessageW(Item(kScaleSpin), UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&step));
  chooser(kPaper, {kPaperChoices[0], kPaperChoices[1], kPaperChoices[2]});
  chooser(kOrientation, {kOrientationChoices[0], kOrientationChoices[1], kOrientationChoices[2]});
  chooser(kGrid, {kGridChoices[0], kGridChoices[1], kGridChoices[2]});
  make(WC_BUTTONW, kMagnetic, WS_TABSTOP | BS_AUTOCHECKBOX, kMagneticLinesLabel);
  make(WC_STATICW, kTitleLabel, label, "標題:");
  make(WC_EDITW, kTitle, edit);
  m_canvas = std::make_unique<CMapCanvas>(m_hInstance, m_hWnd, kCanvas);
  make(WC_STATICW, kStatus, label | SS_ENDELLIPSIS);
  make(PROGRESS_CLASSW, kProgress, 0);
  make(WC_STATICW, kCursor, label | SS_ENDELLIPSIS);

  // The callbacks hold `this`, which is sound because the destructor drops the canvas before the
  // members they use.
  m_canvas->onRectangleDragged = [this](const MapRect& rect, bool) {
    m_window.DragRectangle(rect);
    Refresh();
  };
  m_canvas->onCursorMoved = [this](view::GroundPoint g) { SetText(kCursor, m_window.CursorText(g)); };
  m_canvas->onProgress = [this](const view::OverviewProgress& p) {
    // With a total of 0 the range becomes 0 to 1 and the position 1, a full bar instead of an
    // empty range.
    SendMessageW(Item(kProgress), PBM_SETRANGE32, 0, p.total > 0 ? p.total : 1);
    SendMessageW(Item(kProgress), PBM_SETPOS, p.total > 0 ? p.done : 1, 0);
    ShowWindow(Item(kProgress), p.finished ? SW_HIDE : SW_SHOWNA);
    // Progress can be reported often; the status text is rewritten only when the count differs.
    if (p.unreadable != m_unreadable) {
      m_unreadable = p.unreadable;
      SetText(kStatus, m_window.StatusText(m_unreadable));
    }
  };
}

// Rounded to the nearest pixel: 4 gives 4 at 96 dpi, 5 at 120 and 6 at 144.
int CMapWindow::Px(int dips) const { return MulDiv(dips, int(m_dpi), 96); }

void CMapWindow::ApplyDpi(UINT dpi) {
  m_dpi = dpi;
  // The dialog's face (Traditional Chinese where installed) at its size.
  const win32::DialogFont face = win32::ChooseDialogFont();
  LOGFONTW font = {};
  // A point is 1/72 inch, and a negative height asks for the character height without the leading:
  // 9 points would give -12 at 96 dpi and -18 at 144.
  font.lfHeight = -MulDiv(kTessaryDialog.nPointSize, int(dpi), 72);
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = face.charset;
  font.lfQuality = CLEARTYPE_QUALITY;
  // One place short of the array, so the zero from the initialiser ends even the longest name.
  face.face.copy(font.lfFaceName, LF_FACESIZE - 1);
  const HFONT previous = m_hFont;
  m_hFont = CreateFontIndirectW(&font);
  for (HWND child = GetWindow(m_hWnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), FALSE);
  }
  if (m_canvas) {
    m_canvas->SetFont(m_hFont);
    m_canvas->SetScale(dpi / 96.0);
  }
  // Only now has every control, and the canvas, been handed the new font.
  if (previous) DeleteObject(previous);
  Layout();
}

// Two rows of controls over the map, the status and the read-out under it;
// labels and buttons as wide as their texts in the window's font.
void CMapWindow::Layout() {
  RECT client;
  // A WM_SIZE before the canvas exists is dropped; ApplyDpi makes the first layout from the
  // constructor.
  if (!m_hWnd || !GetClientRect(m_hWnd, &client) || !m_canvas) return;
  const HDC dc = GetDC(m_hWnd);
  // A fresh DC measures in the system font, so the controls' font is selected, and put back before
  // the DC is released.
  const HGDIOBJ previous = SelectObject(dc, m_hFont);
  const auto textWidth = [&](int nId) {
    const std::wstring text = win32::Widen(Text(nId));
    SIZE size = {};
    GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
    return int(size.cx);
  };
  // Lists are sized for their longest entry, so the row does not shift when another is chosen.
  const auto longest = [&](std::initializer_list<const char*> texts) {
    int widest = 0;
    for (const char* t : texts) {
      const std::wstring text = win32::Widen(t);
      SIZE size = {};
      GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
      widest = std::max(widest, int(size.cx));
    }
    return widest;
  };
  const int margin = Px(4), gap = Px(4), rowHeight = Px(24), listHeight = Px(200);
  const int width = client.right, height = client.bottom;
  struct Cell {
    int nId;
    int width;  // 0: shares what is left
  };
  const auto row = [&](int y, const std::vector<Cell>& cells) {
    int fixed = 0, stretch = 0;
    for (const Cell& c : cells) (c.width ? fixed += c.width : ++stretch);
    // At 96 dpi and 1000 wide, a row of eight cells with 700 fixed leaves 1000 - 8 - 700 - 28 =
    // 264 to share. When the fixed cells use up the width, the rest stays at 60 and the row runs
    // past the right edge.
    const int rest = std::max(Px(60), width - 2 * margin - fixed - gap * int(cells.size() - 1));
    int x = margin;
    for (const Cell& c : cells) {
      const int w = c.width ? c.width : rest / std::max(1, stretch);
      const bool list = c.nId == kDatum || c.nId == kPaper || c.nId == kOrientation || c.nId == kGrid;
      // A drop-down's window height includes its opened list; the closed field takes its height
      // from the font.
      MoveWindow(Item(c.nId), x, y, w, list ? listHeight : rowHeight, TRUE);
      x += w + gap;
    }
  };
  const int label = Px(4), button = Px(20), combo = Px(30);
  row(margin, {{kDatumLabel, textWidth(kDatumLabel) + label},
               {kDatum, longest({kDatumChoices[0], kDatumChoices[1], kDatumChoices[2]}) + combo},
               {kPointLabel, textWidth(kPointLabel) + label},
               {kPoint, 0},
               {kGoTo, textWidth(kGoTo) + button},
               {kCentreRectangle, textWidth(kCentreRectangle) + button},
               {kOpenGpx, textWidth(kOpenGpx) + button},
               {kFitTrack, textWidth(kFitTrack) + button},
               {kWholeLibrary, textWidth(kWholeLibrary) + button}});
  row(margin + rowHeight + gap,
      {{kScaleLabel, textWidth(kScaleLabel) + label},
       {kScale, Px(80)},
       {kPaper, longest({kPaperChoices[0], kPaperChoices[1], kPaperChoices[2]}) + combo},
       {kOrientation, longest({kOrientationChoices[0], kOrientationChoices[1], kOrientationChoices[2]}) + combo},
       {kGrid, longest({kGridChoices[0], kGridChoices[1], kGridChoices[2]}) + combo},
       {kMagnetic, textWidth(kMagnetic) + Px(24)},  // and its box
       {kTitleLabel, textWidth(kTitleLabel) + label},
       {kTitle, 0}});
  // The spinner sits inside the scale's field, at its right end.
  SendMessageW(Item(kScaleSpin), UDM_SETBUDDY, reinterpret_cast<WPARAM>(Item(kScale)), 0);
  const int top = margin + 2 * (rowHeight + gap);
  // At 96 dpi with a height of 600, top is 60 and statusTop 544, so the map is 480 high. The
  // read-out starts at 572 and ends at 596, a margin above the bottom.
  const int statusTop = height - margin - 2 * rowHeight - gap;
  MoveWindow(m_canvas->Handle(), 0, top, width, std::max(1, statusTop - gap - top), TRUE);
  const int progressWidth = Px(160);
  MoveWindow(Item(kStatus), margin, statusTop, std::max(1, width - 2 * margin - gap - progressWidth),
             rowHeight, TRUE);
  MoveWindow(Item(kProgress), width - margin - progressWidth, statusTop + Px(4), progressWidth,
             rowHeight - Px(8), TRUE);
  MoveWindow(Item(kCursor), margin, statusTop + rowHeight + gap, std::max(1, width - 2 * margin),
             rowHeight, TRUE);
  SelectObject(dc, previous);
  ReleaseDC(m_hWnd, dc);
}

// The stored place when it is on a screen that is still there; else only
// its size, and the system's place.
void CMapWindow::PlaceWindow() {
  WindowPlace place;
  const bool stored = m_window.StoredPlace(&place);
  const RECT frame = {place.left, place.top, place.left + place.width, place.top + place.height};
  const POINT centre = {place.left + place.width / 2, place.top + place.height / 2};
  // The centre decides, so a window partly off the screen still returns to its place. With one
  // screen 1920 wide, a left of 1800 and a width of 400 put the centre at 2000, and only the size
  // is used.
  if (stored && MonitorFromPoint(centre, MONITOR_DEFAULTTONULL)) {
    SetWindowPos(m_hWnd, nullptr, frame.left, frame.top, place.width, place.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    // A stored size is already in pixels and is used as it is; only the default is scaled.
    // SWP_NOMOVE makes the zeros meaningless.
    SetWindowPos(m_hWnd, nullptr, 0, 0, stored ? place.width : Px(kDefaultWidth),
                 stored ? place.height : Px(kDefaultHeight),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void CMapWindow::Show() {
  if (!m_hWnd) return;
  ShowWindow(m_hWnd, IsIconic(m_hWnd) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(m_hWnd);
  SetFocus(m_canvas->Handle());
}

void CMapWindow::StorePlace() {
  // A hidden window stored its place when it was closed.
  if (!m_hWnd || !IsWindowVisible(m_hWnd)) return;
  RECT frame;
  // Minimised or maximised, the window keeps the place it is restored to.
  WINDOWPLACEMENT placement = {};
  placement.length = sizeof placement;
  if (IsIconic(m_hWnd) || IsZoomed(m_hWnd)) {
    if (!GetWindowPlacement(m_hWnd, &placement)) return;
    frame = placement.rcNormalPosition;
  } else if (!GetWindowRect(m_hWnd, &frame)) {
    return;
  }
  m_window.StorePlace({frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top});
}

std::string CMapWindow::Text(int nId) const {
  const HWND item = Item(nId);
  if (!item) return {};
  // Room for the terminator GetWindowTextW writes; its result does not count it, so the resize
  // cuts the string back to the text.
  std::wstring text(size_t(GetWindowTextLengthW(item)) + 1, L'\0');
  text.resize(size_t(GetWindowTextW(item, text.data(), int(text.size()))));
  return win32::Narrow(text);
}

void CMapWindow::SetText(int nId, const std::string& text) {
  SetWindowTextW(Item(nId), win32::Widen(text).c_str());
}

void CMapWindow::ShowPrintChoices() {
  // Setting an edit's text sends EN_CHANGE at once. Unguarded, filling in the scale would make
  // OnPrintEdited store the paper, grid and title from controls not yet filled. Setting a list's
  // selection or the check mark sends no such notice.
  m_bShowingChoices = true;
  const PrintChoices choices = m_window.Print();
  SetText(kScale, std::to_string(choices.sheet.scale));
  SendMessageW(Item(kPaper), CB_SETCURSEL, WPARAM(choices.sheet.paper), 0);
  SendMessageW(Item(kOrientation), CB_SETCURSEL, WPARAM(choices.sheet.orientation), 0);
  SendMessageW(Item(kGrid), CB_SETCURSEL, WPARAM(choices.grid), 0);
  SendMessageW(Item(kMagnetic), BM_SETCHECK, choices.magneticLines ? BST_CHECKED : BST_UNCHECKED, 0);
  SetText(kTitle, choices.sheet.title);
  m_bShowingChoices = false;
}

void CMapWindow::OpenLibrary() {
  // The picture is built anew from the catalogue's present records and handed to the canvas.
  m_canvas->SetPicture(
      std::make_unique<view::CLibraryPicture>(m_commands.Catalogue().Records(), m_cachePath));
}

void CMapWindow::Refresh() {
  // Selecting by message raises no CBN_SELCHANGE, so this does not lead back to OnDatumChosen. The
  // print controls are left out because OnPrintEdited ends here, and rewriting a field being typed
  // in would disturb the caret.
  SendMessageW(Item(kDatum), CB_SETCURSEL, WPARAM(m_window.DatumChoice()), 0);
  SetWindowTextW(m_hWnd, win32::Widen(m_window.Title()).c_str());
  m_canvas->SetOverlays(m_window.Overlays());
  SetText(kStatus, m_window.StatusText(m_unreadable));
}

void CMapWindow::Warn(std::string_view text) {
  MessageBoxW(m_hWnd, win32::Widen(text).c_str(), m_strAppName.c_str(), MB_OK | MB_ICONWARNING);
}

bool CMapWindow::ChooseFile(const FileChooserRequest& request, std::string* path) {
  return win32::ChooseFile(m_hWnd, request, path);
}

void CMapWindow::ShowBox(const view::GroundBox& box) { m_canvas->ShowBox(box); }

// The picture is kept; only what lies over it and the texts are renewed.
void CMapWindow::FieldsChanged() { Refresh(); }

void CMapWindow::CatalogueChanged() {
  // The folders changed, and with them maybe the datum.
  OpenLibrary();
  Refresh();
}

void CMapWindow::OnCommand(int nId, int code) {
  switch (nId) {
    case IDOK:  // Enter: the point typed is gone to
      // Enter in another field comes here as IDOK too and does nothing.
      if (g_hKeyTarget == Item(kPoint)) OnGoTo();
      break;
    case IDCANCEL:  // Escape
      // Escape takes the close box's path, so the place is stored and the window hidden, not
      // destroyed.
      SendMessageW(m_hWnd, WM_CLOSE, 0, 0);
      break;
    case kDatum:
      if (code == CBN_SELCHANGE) OnDatumChosen(int(SendMessageW(Item(kDatum), CB_GETCURSEL, 0, 0)));
      break;
    case kGoTo:
      if (code == BN_CLICKED) OnGoTo();
      break;
    case kCentreRectangle:
      if (code == BN_CLICKED) OnCentreRectangle();
      break;
    case kOpenGpx:
      if (code == BN_CLICKED) m_window.OnOpenGpx(*this);
      break;
    case kFitTrack:
      if (code == BN_CLICKED) m_window.OnFitTrack(*this);
      break;
    case kWholeLibrary:
      if (code == BN_CLICKED) m_canvas->ShowWholeLibrary();
      break;
    case kScale:
    case kTitle:
      if (code == EN_CHANGE) OnPrintEdited();
      break;
    case kPaper:
    case kOrientation:
    case kGrid:
      if (code == CBN_SELCHANGE) OnPrintEdited();
      break;
    case kMagnetic:
      if (code == BN_CLICKED) OnPrintEdited();
      break;
    default:
      break;
  }
}

void CMapWindow::OnDatumChosen(int index) {
  // CB_GETCURSEL gives -1 for no selection.
  if (index < 0) return;  // nothing chosen
  std::string why;
  // A reason can come with success as well as with refusal, and is shown either way.
  if (!m_window.ChooseDatumAt(index, &why) || !why.empty()) Warn(why);
  // After a refusal this sets the list back to the datum still in force.
  Refresh();
}

void CMapWindow::OnGoTo() {
  geo::GridPoint at;
  std::string why;
  if (!m_window.PointOnGrid(Text(kPoint), &at, &why)) {
    Warn(why);
    return;
  }
  // Only the view moves; nothing stored changes, so no Refresh is needed.
  m_canvas->CentreOn({at.x, at.y});
}

void CMapWindow::OnCentreRectangle() {
  std::string why;
  if (!m_window.CentreRectangleAt(Text(kPoint), &why)) {
    Warn(why);
    return;
  }
  Refresh();
}

void CMapWindow::OnPrintEdited() {
  if (m_bShowingChoices) return;
  // Starts from the stored choices, so whatever the controls do not give keeps its value.
  PrintChoices choices = m_window.Print();
  // A scale half typed, or out of range, keeps the one stored.
  const std::string scaleText = Text(kScale);
  char* end = nullptr;
  const long scale = std::strtol(scaleText.c_str(), &end, 10);
  // The whole text must be a number: "25000" passes if in range, "25000x" leaves end at the x.
  // Empty text needs its own test, as end would then point at the terminator too. A long is 32
  // bits on Windows, so the cast loses nothing.
  if (!scaleText.empty() && *end == '\0' && print::IsPrintScale(static_cast<int32_t>(scale))) {
    choices.sheet.scale = int32_t(scale);
  }
  choices.sheet.paper = static_cast<print::Paper>(SendMessageW(Item(kPaper), CB_GETCURSEL, 0, 0));
  choices.sheet.orientation =
      static_cast<print::Orientation>(SendMessageW(Item(kOrientation), CB_GETCURSEL, 0, 0));
  choices.grid = static_cast<print::GridLines>(SendMessageW(Item(kGrid), CB_GETCURSEL, 0, 0));
  choices.magneticLines = SendMessageW(Item(kMagnetic), BM_GETCHECK, 0, 0) == BST_CHECKED;
  choices.sheet.title = Text(kTitle);
  m_window.SetPrint(choices);
  Refresh();
}
