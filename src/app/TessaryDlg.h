// The main dialog as Qt widgets: the window that CTessaryCommands talks to.
// It builds the controls from the template, forwards its buttons, F1 and
// Escape to the commands, and draws; the behaviour is the commands'.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QPointer>
#include <QString>
#include <array>
#include <cstdint>
#include <string>

#include "dialog/DialogTemplate.h"
#include "dialog/DialogView.h"
#include "dialog/TessaryCommands.h"

class CDialogPrompts;
class CMapWindow;

class CTessaryDlg : public QDialog, private IDialogView {
  Q_OBJECT

 public:
  // settings and prompts are borrowed and must outlive the dialog. appName
  // captions the message boxes; databasePath is the catalogue file, which
  // the opening reads and every scan rewrites.
  CTessaryDlg(ISettingsStore& settings, CDialogPrompts& prompts, QString appName,
              std::string databasePath, QWidget* parent = nullptr);
  ~CTessaryDlg() override;

  // Shows the dialog and waits until it ends; returns IDOK or IDCANCEL.
  int DoModal();

  // The opening (the window's icon and focus, then the commands' opening).
  // Runs once: by itself just before the dialog is first shown, unless
  // called earlier.
  bool OnInitDialog();

  // The commands, as the buttons run them.
  void OnChooseFolder() { m_commands.OnChooseFolder(); }
  void OnChooseFile() { m_commands.OnChooseFile(); }
  void OnAutoName() { m_commands.OnAutoName(); }
  void OnSave() { m_commands.OnSave(); }
  void OnAutoNameSave() { m_commands.OnAutoNameSave(); }
  void OnOK() { m_commands.OnOK(); }
  void OnHelp() { m_commands.OnHelp(); }

  // Controls by number (dialog/resource.h).
  QWidget* GetDlgItem(int nId) const;
  QString GetDlgItemText(int nId) const;
  void SetDlgItemText(int nId, const QString& text);
  int32_t GetDlgItemInt(int nId) const { return m_commands.GetItemInt(nId); }
  void SetDlgItemInt(int nId, int32_t value) { m_commands.SetItemInt(nId, value); }

  const CTileCatalogue& Catalogue() const { return m_commands.Catalogue(); }
  // The map window, once the 地圖... button opened it; else null.
  CMapWindow* MapWindow() const;
  const QIcon& Icon() const { return m_hIcon; }

  // Where the icon is drawn in a client area of the given size when the
  // window is minimised: centred, odd leftovers to the right and below.
  static QPoint IconPosition(QSize client, QSize icon);

  // The widget property that holds a control's number.
  static constexpr char kControlIdProperty[] = "controlId";

 public slots:
  // Escape and the close box: Cancel, through the commands.
  void reject() override { m_commands.OnCancel(); }

 protected:
  void setVisible(bool visible) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void CreateControls();

  // IDialogView.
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

  ISettingsStore& m_settings;
  CDialogPrompts& m_prompts;
  QString m_strAppName;
  QIcon m_hIcon;
  std::array<QWidget*, std::tuple_size_v<decltype(DialogTemplate::controls)>> m_controls{};  // template order
  CTessaryCommands m_commands;
  bool m_bInitialised = false;
  int m_nWaitDepth = 0;  // a scan is running while the wait cursor is up
  QPointer<CMapWindow> m_pMapWindow;  // once opened; a child window of the dialog
};
