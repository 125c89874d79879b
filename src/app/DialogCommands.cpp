// The six commands of the main dialog. They read the fields, call the folder
// scan and map generation, and write the settings; nothing else keeps state.
#include <string>

#include "app/PathLimits.h"
#include "app/Profile.h"
#include "app/Prompts.h"
#include "app/Resource.h"
#include "app/TessaryDlg.h"
#include "catalogue/Host.h"
#include "compose/AutoName.h"
#include "compose/Compose.h"
#include "compose/MapRequest.h"

namespace {

std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

void CTessaryDlg::OnChooseFolder() {
  FileChooserRequest request;
  request.mode = FileChooserRequest::Mode::kOpen;
  request.filter = QStringLiteral("Topo Data Files (*.stb)");
  request.startFolder = FromUtf8(CutToBytes(Utf8(GetDlgItemText(IDC_STB_DIR)), kMaxPathBytes));
  QString chosen;
  if (!m_prompts.ChooseFile(this, request, &chosen)) return;

  // Only the chosen file's folder counts; a folder beyond the path limits
  // could not be stored in the catalogue and is refused.
  std::string folder;
  if (!FolderOfChosenFile(Utf8(chosen), &folder)) return;
  SetDlgItemText(IDC_STB_DIR, FromUtf8(folder));
  if (!m_pCatalogue->ScanDirectory(folder.c_str())) return;
  m_profile.WriteProfileString(kSection, "TopoDir", FromUtf8(folder));
  SetDlgItemInt(IDC_STB_COUNT, m_pCatalogue->m_nSTBCount);
  m_pCatalogue->UpdateDirectoryList();
}

void CTessaryDlg::OnChooseFile() {
  FileChooserRequest request;
  request.mode = FileChooserRequest::Mode::kSave;
  request.filter = QStringLiteral("Windows Bitmap Files (*.bmp)");
  request.defaultExtension = QStringLiteral("bmp");
  request.startFolder = FromUtf8(CutToBytes(Utf8(GetDlgItemText(IDC_TOPO_FILE)), kMaxPathBytes));
  QString chosen;
  if (!m_prompts.ChooseFile(this, request, &chosen)) return;
  if (Utf8(chosen).size() > kMaxPathBytes) return;
  SetDlgItemText(IDC_TOPO_FILE, chosen);
}

bool CTessaryDlg::AutoName() {
  const std::string path = Utf8(GetDlgItemText(IDC_TOPO_FILE));
  const int32_t x = GetDlgItemInt(IDC_X1);
  const int32_t y = GetDlgItemInt(IDC_Y1);
  const int32_t w = GetDlgItemInt(IDC_WIDTH);
  const int32_t h = GetDlgItemInt(IDC_HEIGHT);
  std::string named;
  if (!BuildAutoName(path, x, y, w, h, &named)) return false;
  SetDlgItemText(IDC_TOPO_FILE, FromUtf8(named));
  return true;
}

void CTessaryDlg::OnAutoName() { AutoName(); }

bool CTessaryDlg::SaveMap() {
  const QString path = GetDlgItemText(IDC_TOPO_FILE);
  const int32_t x = GetDlgItemInt(IDC_X1);
  const int32_t y = GetDlgItemInt(IDC_Y1);
  const int32_t w = GetDlgItemInt(IDC_WIDTH);
  const int32_t h = GetDlgItemInt(IDC_HEIGHT);
  int32_t wMetres = 0;
  int32_t hMetres = 0;
  if (!KilometresToMetres(w, &wMetres) || !KilometresToMetres(h, &hMetres)) return false;
  if (!GenerateMap(*m_pCatalogue, Utf8(path).c_str(), x, y, wMetres, hMetres)) return false;
  // Stored as typed: the size stays in kilometres. A failed write is not
  // the user's concern here; the map is written.
  m_profile.WriteProfileString(kSection, "TopoFile", path);
  m_profile.WriteProfileInt(kSection, "X1", x);
  m_profile.WriteProfileInt(kSection, "Y1", y);
  m_profile.WriteProfileInt(kSection, "Width", w);
  m_profile.WriteProfileInt(kSection, "Height", h);
  return true;
}

void CTessaryDlg::OnSave() {
  if (!SaveMap()) return;
  const std::string_view text = MessageText(IDS_SAVED);
  m_prompts.ShowWarning(this, m_strAppName, FromUtf8(text));
}

void CTessaryDlg::OnAutoNameSave() {
  // A refused name must not fall back to saving under the old one.
  if (!AutoName()) return;
  OnSave();
}

void CTessaryDlg::OnOK() {
  if (SaveMap()) accept();
}
