// The main dialog as a Win32 window made from the one template,
// kTessaryDialog (dialog/DialogTemplate.h). It only forwards: the buttons, Enter, Escape and F1 go
// to CTessaryCommands, which reads and writes the controls through the
// IDialogView methods below. What is left here is drawing the window.
#pragma once

#include <memory>
#include <string>

#include "dialog/DialogView.h"
#include "dialog/SettingsStore.h"
#include "dialog/TessaryCommands.h"
#include "win32/Win32.h"

class CMapWindow;

class CTessaryDlg final : public IDialogView {
 public:
  // appName is the message boxes' caption (UTF-8); settings is borrowed and
  // must outlive the dialog; databasePath is the catalogue beside the exe.
  CTessaryDlg(HINSTANCE hInstance, std::string appName, ISettingsStore& settings,
              std::string databasePath);
  ~CTessaryDlg() override;
  CTessaryDlg(const CTessaryDlg&) = delete;
  CTessaryDlg& operator=(const CTessaryDlg&) = delete;

  // Runs the dialog modally: IDOK or IDCANCEL, or -1 when the window could
  // not be made.
  INT_PTR DoModal();

  std::string GetItemText(int nId) const override;
  void SetItemText(int nId, std::string_view text) override;
  bool IsChecked(int nId) const override;
  void SetChecked(int nId, bool checked) override;
  bool ChooseFile(const FileChooserRequest& request, std::string* path) override;
  void ShowMessage(int nId) override;
  void ShowText(std::string_view text) override;
  void ShowHelp(std::string_view text) override;
  bool AskYesNo(std::string_view question) override;
  void BeginWaitCursor() override;
  void EndWaitCursor() override;
  void EndDialog(int nResult) override;
  void ShowMapWindow() override;

 private:
  static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  BOOL OnInitDialog();
  bool OnPaint();
  void CentreInWorkArea();

  HINSTANCE m_hInstance;
  std::wstring m_strAppName;
  HWND m_hWnd = nullptr;
  HICON m_hIcon;       // the rose at the system's icon size: big icon, minimised picture
  HICON m_hSmallIcon;  // the rose at the small icon size: caption and taskbar
  HCURSOR m_hPrevCursor = nullptr;
  int m_nWaitDepth = 0;
  ISettingsStore& m_settings;
  CTessaryCommands m_commands;
  // Once the 地圖... button opened it; goes before the commands it holds on to.
  std::unique_ptr<CMapWindow> m_pMapWindow;
};
