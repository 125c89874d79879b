// The map window of tessary.exe, opened from the dialog's 地圖... button: the
// library's picture (CMapCanvas) with the rectangle, the track and the
// sheets drawn over it, the datum chooser, the GPS point field, the GPX
// file, the print options, the status line and the cursor's read-out, as in
// the Qt front end. Its behaviour is CMapWindowCommands'; this class makes
// the controls at run time, lays them out at the monitor's DPI and forwards.
#pragma once

#include <memory>
#include <string>

#include "dialog/DialogView.h"
#include "dialog/MapWindowCommands.h"
#include "win32/Win32.h"
#include "win32/WindowThunk.h"

class CMapCanvas;

// The window's controls by id, in tab order (the tests find them so).
namespace mapwindow {
enum Control : int {
  kDatumLabel = 100,
  kDatum,
  kPointLabel,
  kPoint,
  kGoTo,
  kCentreRectangle,
  kOpenGpx,
  kFitTrack,
  kWholeLibrary,
  kScaleLabel,
  kScale,
  kScaleSpin,
  kPaper,
  kOrientation,
  kGrid,
  kMagnetic,
  kTitleLabel,
  kTitle,
  kCanvas,
  kStatus,
  kProgress,
  kCursor,
};
}  // namespace mapwindow

class CMapWindow final : private IMapWindowLink, private IMapWindowView {
 public:
  // commands and settings are borrowed and must outlive the window; it
  // attaches itself to commands and detaches when destroyed. owner is the
  // dialog; cachePath the overview cache file ("" for none); appName
  // (UTF-8) the message boxes' caption.
  CMapWindow(HINSTANCE hInstance, HWND owner, CTessaryCommands& commands, ISettingsStore& settings,
             std::string appName, std::string cachePath);
  ~CMapWindow() override;
  CMapWindow(const CMapWindow&) = delete;
  CMapWindow& operator=(const CMapWindow&) = delete;

  HWND Handle() const { return m_hWnd; }
  // Shown, in front, with the keys.
  void Show();
  // Where the window stands, into the settings.
  void StorePlace();

 private:
  friend struct win32::WindowThunk<CMapWindow>;
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

  // IMapWindowLink.
  void FieldsChanged() override;
  void CatalogueChanged() override;
  // IMapWindowView.
  bool ChooseFile(const FileChooserRequest& request, std::string* path) override;
  void Warn(std::string_view text) override;
  void Refresh() override;  // overlays, status and title from the commands
  void ShowBox(const view::GroundBox& box) override;

  void CreateControls();
  void ApplyDpi(UINT dpi);  // the font and the layout at this DPI
  void Layout();
  void PlaceWindow();
  void ShowPrintChoices();
  void OpenLibrary();
  void OnCommand(int nId, int code);

  void OnDatumChosen(int index);
  void OnGoTo();
  void OnCentreRectangle();
  void OnPrintEdited();

  HWND Item(int nId) const { return GetDlgItem(m_hWnd, nId); }
  std::string Text(int nId) const;
  void SetText(int nId, const std::string& text);
  int Px(int dips) const;  // 96-dpi pixels at the window's DPI

  HINSTANCE m_hInstance;
  CMapWindowCommands m_window;
  CTessaryCommands& m_commands;
  std::wstring m_strAppName;
  std::string m_cachePath;
  HWND m_hWnd = nullptr;
  HFONT m_hFont = nullptr;
  UINT m_dpi = 96;
  std::unique_ptr<CMapCanvas> m_canvas;
  bool m_bShowingChoices = false;  // the print controls are being filled, not edited
  int32_t m_unreadable = 0;  // the library's tiles that cannot be read now
};
