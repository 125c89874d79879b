// The main dialog, the tool's only window. It owns the tile catalogue, shows
// the tile folder, the tile count, the folders in use, the map rectangle and
// the output path, and runs the six commands behind its buttons.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "catalogue/Catalogue.h"

class CDialogPrompts;
class CProfile;
class CQtHost;

class CTessaryDlg : public QDialog {
  Q_OBJECT

 public:
  // profile and prompts are borrowed and must outlive the dialog. appName
  // captions the message boxes; databasePath is the catalogue file, which
  // the opening reads and every scan rewrites.
  CTessaryDlg(CProfile& profile, CDialogPrompts& prompts, QString appName, std::string databasePath,
              QWidget* parent = nullptr);
  ~CTessaryDlg() override;

  // Shows the dialog and waits until it ends; returns IDOK or IDCANCEL.
  int DoModal();

  // The opening: restores the remembered folder, loads and checks the
  // catalogue (rescanning the folder after a version-1 file), shows the
  // count and the folders in use, and restores the output path and the
  // rectangle. Runs once: by itself just before the dialog is first shown,
  // unless called earlier.
  bool OnInitDialog();

  // The commands. Each runs to its end before the next can start.
  void OnChooseFolder();  // pick a tile file; its folder is scanned and remembered
  void OnChooseFile();    // pick the output bitmap
  void OnAutoName();      // name the output after the rectangle
  void OnSave();          // write the map, remember the fields, say so
  void OnAutoNameSave();  // both of the above
  void OnOK();            // write the map, remember the fields, close with IDOK
  void OnHelp();          // F1

  // Controls by number (Resource.h). Numbers are read and written as signed
  // decimals; text without a number reads as 0.
  QWidget* GetDlgItem(int nId) const;
  QString GetDlgItemText(int nId) const;
  void SetDlgItemText(int nId, const QString& text);
  int32_t GetDlgItemInt(int nId) const;
  void SetDlgItemInt(int nId, int32_t value);

  const CTileCatalogue& Catalogue() const { return *m_pCatalogue; }
  const QIcon& Icon() const { return m_hIcon; }

  // Where the icon is drawn in a client area of the given size when the
  // window is minimised: centred, odd leftovers to the right and below.
  static QPoint IconPosition(QSize client, QSize icon);

 protected:
  void setVisible(bool visible) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // Every setting the dialog keeps lives in this section.
  static constexpr char kSection[] = "Dialog";

  void CreateControls();
  // Reads the fields, generates the map and on success stores the five map
  // settings. Shared by the three save commands.
  bool SaveMap();
  // OnAutoName's work; false when the path limits refuse it.
  bool AutoName();

  CProfile& m_profile;
  CDialogPrompts& m_prompts;
  QString m_strAppName;
  QIcon m_hIcon;
  std::array<QWidget*, 20> m_controls{};  // template order
  std::unique_ptr<CQtHost> m_pHost;
  std::unique_ptr<CTileCatalogue> m_pCatalogue;
  bool m_bInitialised = false;
};
