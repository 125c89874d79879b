#include "win32/TessaryDlg.h"

#include <utility>
#include <vector>

#include "dialog/DialogTemplate.h"
#include "dialog/Messages.h"
#include "dialog/resource.h"
#include "win32/DialogFromTemplate.h"
#include "win32/FileChooser.h"
#include "win32/MapWindow.h"
#include "win32/WideText.h"

namespace {

HICON LoadRose(HINSTANCE hInstance, int metricX, int metricY) {
  // Shared: the system frees it with the module, so nobody destroys it.
  return static_cast<HICON>(LoadImageW(hInstance, MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON,
                                       GetSystemMetrics(metricX), GetSystemMetrics(metricY),
                                       LR_DEFAULTCOLOR | LR_SHARED));
}

}  // namespace

CTessaryDlg::CTessaryDlg(HINSTANCE hInstance, std::string appName, ISettingsStore& settings,
                         std::string databasePath)
    : m_hInstance(hInstance),
      m_strAppName(win32::Widen(appName)),
      m_hIcon(LoadRose(hInstance, SM_CXICON, SM_CYICON)),
      m_hSmallIcon(LoadRose(hInstance, SM_CXSMICON, SM_CYSMICON)),
      m_settings(settings),
      m_commands(*this, settings, std::move(databasePath)) {}

CTessaryDlg::~CTessaryDlg() = default;

INT_PTR CTessaryDlg::DoModal() {
  // Made from kTessaryDialog in the face this system has for it; the
  // dialog manager copies what it needs before this returns.
  const std::vector<WORD> dialog = win32::BuildDialogTemplate(kTessaryDialog, win32::ChooseDialogFont());
  return DialogBoxIndirectParamW(m_hInstance, reinterpret_cast<const DLGTEMPLATE*>(dialog.data()),
                                 nullptr, DialogProc, reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CTessaryDlg::DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<CTessaryDlg*>(GetWindowLongPtrW(hWnd, DWLP_USER));
  if (message == WM_INITDIALOG) {
    self = reinterpret_cast<CTessaryDlg*>(lParam);
    SetWindowLongPtrW(hWnd, DWLP_USER, lParam);
    self->m_hWnd = hWnd;
  }
  // Messages that come before WM_INITDIALOG (the font, the frame) are the
  // dialog manager's.
  return self ? self->OnMessage(message, wParam, lParam) : FALSE;
}

INT_PTR CTessaryDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog();
    case WM_COMMAND:
      // Buttons, Enter (IDOK) and Escape or the close box (IDCANCEL) all
      // arrive as clicks; edits' notifications are left alone.
      if (HIWORD(wParam) == BN_CLICKED) return m_commands.OnCommand(LOWORD(wParam)) ? TRUE : FALSE;
      // The rectangle's fields and the output name, however they change,
      // are what the map window shows.
      if (HIWORD(wParam) == EN_CHANGE) {
        switch (LOWORD(wParam)) {
          case IDC_X1:
          case IDC_Y1:
          case IDC_WIDTH:
          case IDC_HEIGHT:
          case IDC_TOPO_FILE:
            m_commands.OnFieldsChanged();
            return TRUE;
          default:
            break;
        }
      }
      return FALSE;
    case WM_HELP:
      m_commands.OnHelp();
      return TRUE;
    case WM_PAINT:
      return OnPaint() ? TRUE : FALSE;
    case WM_QUERYDRAGICON:
      // One of the few messages whose dialog-procedure result is the answer.
      return reinterpret_cast<INT_PTR>(m_hIcon);
    default:
      (void)lParam;
      return FALSE;
  }
}

BOOL CTessaryDlg::OnInitDialog() {
  SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
  SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hSmallIcon));
  m_commands.OnInitDialog();
  CentreInWorkArea();
  return TRUE;  // the focus goes to the first tab stop, IDOK
}

// The template puts the dialog at 0, 0; it opens centred in the work area of
// the screen it is on instead.
void CTessaryDlg::CentreInWorkArea() {
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof monitor;
  RECT window;
  if (!GetMonitorInfoW(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTOPRIMARY), &monitor) ||
      !GetWindowRect(m_hWnd, &window)) {
    return;
  }
  const RECT& work = monitor.rcWork;
  const int x = work.left + (work.right - work.left - (window.right - window.left)) / 2;
  const int y = work.top + (work.bottom - work.top - (window.bottom - window.top)) / 2;
  SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Minimised, the window shows the rose centred in its client area; otherwise
// the dialog manager paints as usual. True when the message was handled.
bool CTessaryDlg::OnPaint() {
  if (!IsIconic(m_hWnd)) return false;
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(m_hWnd, &paint);
  SendMessageW(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  const int cxIcon = GetSystemMetrics(SM_CXICON);
  const int cyIcon = GetSystemMetrics(SM_CYICON);
  RECT client;
  GetClientRect(m_hWnd, &client);
  const int x = (client.right - client.left - cxIcon + 1) / 2;
  const int y = (client.bottom - client.top - cyIcon + 1) / 2;
  DrawIcon(dc, x, y, m_hIcon);
  EndPaint(m_hWnd, &paint);
  return true;
}

std::string CTessaryDlg::GetItemText(int nId) const {
  const HWND item = GetDlgItem(m_hWnd, nId);
  if (!item) return {};
  // One more than the length for the terminator; a text that grew in
  // between is cut, as any read of a moving field would be.
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(item)) + 1, L'\0');
  const UINT n = GetDlgItemTextW(m_hWnd, nId, text.data(), static_cast<int>(text.size()));
  text.resize(n);
  return win32::Narrow(text);
}

bool CTessaryDlg::IsChecked(int nId) const {
  return IsDlgButtonChecked(m_hWnd, nId) == BST_CHECKED;
}

void CTessaryDlg::SetChecked(int nId, bool checked) {
  CheckDlgButton(m_hWnd, nId, checked ? BST_CHECKED : BST_UNCHECKED);
}

void CTessaryDlg::SetItemText(int nId, std::string_view text) {
  SetDlgItemTextW(m_hWnd, nId, win32::Widen(text).c_str());
  // Painted now, not when the running command returns: the tile count
  // grows while a scan reads the folder.
  if (const HWND item = GetDlgItem(m_hWnd, nId)) UpdateWindow(item);
}

bool CTessaryDlg::ChooseFile(const FileChooserRequest& request, std::string* path) {
  return win32::ChooseFile(m_hWnd, request, path);
}

void CTessaryDlg::ShowMessage(int nId) { ShowText(MessageText(nId)); }

void CTessaryDlg::ShowText(std::string_view text) {
  MessageBoxW(m_hWnd, win32::Widen(text).c_str(), m_strAppName.c_str(), MB_OK | MB_ICONWARNING);
}

void CTessaryDlg::ShowHelp(std::string_view text) {
  MessageBoxW(m_hWnd, win32::Widen(text).c_str(), m_strAppName.c_str(), MB_OK | MB_ICONINFORMATION);
}

bool CTessaryDlg::AskYesNo(std::string_view question) {
  return MessageBoxW(m_hWnd, win32::Widen(question).c_str(), m_strAppName.c_str(),
                     MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

void CTessaryDlg::BeginWaitCursor() {
  const HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  if (m_nWaitDepth++ == 0) m_hPrevCursor = previous;
}

void CTessaryDlg::EndWaitCursor() {
  if (m_nWaitDepth > 0 && --m_nWaitDepth == 0) SetCursor(m_hPrevCursor);
}

void CTessaryDlg::EndDialog(int nResult) {
  if (m_pMapWindow) {
    m_pMapWindow->StorePlace();
    m_pMapWindow.reset();
  }
  ::EndDialog(m_hWnd, nResult);
}

void CTessaryDlg::ShowMapWindow() {
  if (!m_pMapWindow) {
    m_pMapWindow = std::make_unique<CMapWindow>(m_hInstance, m_hWnd, m_commands, m_settings,
                                                win32::Narrow(m_strAppName),
                                                MapWindowCachePath(m_commands));
  }
  m_pMapWindow->Show();
}
