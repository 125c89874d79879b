// The map window, opened from the dialog's 地圖... button: the library's
// picture (CMapCanvas) with the rectangle, the track and the sheets drawn
// over it, the datum chooser, the GPS point field, the GPX file, the print
// options, the status line and the cursor's read-out. Its behaviour is
// CMapWindowCommands'; this class lays the widgets out and forwards.
#pragma once

#include <QString>
#include <QWidget>
#include <string>

#include "dialog/DialogView.h"
#include "dialog/MapWindowCommands.h"

class CDialogPrompts;
class CMapCanvas;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

class CMapWindow : public QWidget, private IMapWindowLink, private IMapWindowView {
  Q_OBJECT

 public:
  // commands, settings and prompts are borrowed and must outlive the
  // window; it attaches itself to commands and detaches when destroyed.
  // cachePath is the overview cache file ("" for none). parent is the
  // dialog, whose modality the window shares.
  CMapWindow(CTessaryCommands& commands, ISettingsStore& settings, CDialogPrompts& prompts,
             QString appName, std::string cachePath, QWidget* parent);
  ~CMapWindow() override;

  CMapCanvas* Canvas() const { return m_canvas; }
  const CMapWindowCommands& Commands() const { return m_window; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // IMapWindowLink.
  void FieldsChanged() override;
  void CatalogueChanged() override;
  // IMapWindowView.
  bool ChooseFile(const FileChooserRequest& request, std::string* path) override;
  void Warn(std::string_view text) override;
  void Refresh() override;  // overlays, status and title from the commands
  void ShowBox(const view::GroundBox& box) override;

  void BuildWidgets();
  void ShowPrintChoices();
  void OpenLibrary();
  void StorePlace();

  void OnDatumChosen(int index);
  void OnGoTo();
  void OnCentreRectangle();
  void OnPrintEdited();

  CMapWindowCommands m_window;
  CTessaryCommands& m_commands;
  CDialogPrompts& m_prompts;
  QString m_strAppName;
  std::string m_cachePath;

  CMapCanvas* m_canvas = nullptr;
  QComboBox* m_datum = nullptr;
  QLineEdit* m_point = nullptr;
  QSpinBox* m_scale = nullptr;
  QComboBox* m_paper = nullptr;
  QComboBox* m_orientation = nullptr;
  QComboBox* m_grid = nullptr;
  QCheckBox* m_magnetic = nullptr;
  QLineEdit* m_title = nullptr;
  QLabel* m_status = nullptr;
  QLabel* m_cursor = nullptr;
  QProgressBar* m_progress = nullptr;
  bool m_bShowingChoices = false;  // the print widgets are being filled, not edited
  int32_t m_unreadable = 0;  // the library's tiles that cannot be read now
};
