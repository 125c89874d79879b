#include "dialog/TessaryCommands.h"

#include <algorithm>
#include <string>
#include <utility>

#include "Version.h"
#include "compose/AutoName.h"
#include "compose/MapRect.h"
#include "dialog/Messages.h"
#include "dialog/PathLimits.h"
#include "dialog/PrintSettings.h"
#include "dialog/ReasonText.h"
#include "dialog/resource.h"
#include "platform/FileSystem.h"
#include "platform/Path.h"
#include "output/OutputKinds.h"
#include "output/WriteMap.h"
#include "platform/Text.h"
#include "print/PrintFile.h"

const char kHelpText[] =
    "Tessary " TESSARY_VERSION " 從 STB 地形圖檔切出一張地圖, 存成 BMP 檔或可列印的 PDF 圖紙.\n"
    "\n"
    "1. 按「選擇目錄...」, 在地形圖檔目錄中點選任一個 .stb 檔: "
    "該目錄的圖檔都會加入圖檔資料庫.\n"
    "2. 輸入地圖左上角的座標 (x, y, 公尺) 與圖幅的寬和高 (公里).\n"
    "3. 按「選擇檔案...」或「自動命名」決定要產生的檔案; 檔名以 .pdf 結尾時產生 PDF 圖紙, "
    ".png 產生 PNG 圖檔, .kmz 產生 Garmin 自訂地圖 (需先指定圖庫的大地基準). "
    "勾選「校正檔(.map)」時, BMP 與 PNG 旁另寫 OziExplorer 校正檔.\n"
    "4. 按「存檔」產生地圖; 按「存檔並結束」或 Enter 產生地圖後結束. "
    "Esc 不存檔就結束.\n"
    "\n"
    "按「地圖...」開啟地圖視窗: 看整個圖庫, 拖曳或畫出矩形 (左上座標與寬高隨之改變), "
    "輸入 GPS 座標, 開啟 GPX 航跡, 選擇圖庫的大地基準與 PDF 的比例尺, 紙張, 方格和標題.";

CTessaryCommands::CTessaryCommands(IDialogView& view, ISettingsStore& settings,
                                   std::string databasePath)
    : m_view(view),
      m_settings(settings),
      m_pCatalogue(std::make_unique<CTileCatalogue>(static_cast<TessaryHost*>(this),
                                                    std::move(databasePath))) {}

CTessaryCommands::~CTessaryCommands() = default;

void CTessaryCommands::OnInitDialog() {
  const std::string topoDir = m_settings.GetProfileString(kSettingsSection, "TopoDir", "");
  m_view.SetItemText(IDC_STB_DIR, topoDir);

  // A missing catalogue simply leaves it empty. One that is there and does
  // not load leaves it empty too, is said, and is renamed aside, never
  // written over, when the first scan saves a new one.
  int nOldVersion = 0;
  Reason why = Reason::kNone;
  m_pCatalogue->SetAsideOnSave(true);
  if (!m_pCatalogue->LoadDatabase(m_pCatalogue->DatabasePath().c_str(), &nOldVersion, &why) &&
      m_pCatalogue->UnreadableFileInTheWay()) {
    m_view.ShowText(UnreadableCatalogueText(why, m_pCatalogue->DatabasePath()));
  }
  m_pCatalogue->ValidateDatabase();
  // A version-1 catalogue is brought up to date from the remembered folder,
  // whatever it holds, even nothing.
  ScanReport report;
  // What it passed over is told; a folder with nothing to scan is not, for
  // the user chose no folder now.
  if (nOldVersion == 1 && m_pCatalogue->ScanDirectory(topoDir.c_str(), &report)) {
    const std::string told = ScanText(report, topoDir, m_pCatalogue->DatabasePath());
    if (!told.empty()) m_view.ShowText(told);
  }
  SetItemInt(IDC_STB_COUNT, m_pCatalogue->Count());
  m_pCatalogue->UpdateDirectoryList();

  m_view.SetItemText(IDC_TOPO_FILE, m_settings.GetProfileString(kSettingsSection, "TopoFile", ""));
  SetItemInt(IDC_X1, m_settings.GetProfileInt(kSettingsSection, "X1", 304000));
  SetItemInt(IDC_Y1, m_settings.GetProfileInt(kSettingsSection, "Y1", 2786000));
  SetItemInt(IDC_WIDTH, m_settings.GetProfileInt(kSettingsSection, "Width", 2));
  SetItemInt(IDC_HEIGHT, m_settings.GetProfileInt(kSettingsSection, "Height", 2));
  m_view.SetChecked(IDC_CALIBRATION,
                    m_settings.GetProfileInt(kSettingsSection, "Calibration", 0) == 1);
}

bool CTessaryCommands::OnCommand(int nId) {
  // The dialog's message map: each button and the command it runs.
  static constexpr struct {
    int nId;
    void (CTessaryCommands::*pfnHandler)();
  } kMessageMap[] = {
      {IDOK, &CTessaryCommands::OnOK},
      {IDCANCEL, &CTessaryCommands::OnCancel},
      {IDC_BROWSE_DIR, &CTessaryCommands::OnChooseFolder},
      {IDC_BROWSE_FILE, &CTessaryCommands::OnChooseFile},
      {IDC_AUTO_NAME, &CTessaryCommands::OnAutoName},
      {IDC_SAVE, &CTessaryCommands::OnSave},
      {IDC_AUTO_NAME_SAVE, &CTessaryCommands::OnAutoNameSave},
      {IDC_MAP_WINDOW, &CTessaryCommands::OnMapWindow},
  };
  for (const auto& entry : kMessageMap) {
    if (entry.nId == nId) {
      (this->*entry.pfnHandler)();
      return true;
    }
  }
  return false;
}

void CTessaryCommands::OnChooseFolder() {
  FileChooserRequest request;
  request.mode = FileChooserRequest::Mode::kOpen;
  request.filters = {{"Topo Data Files (*.stb)", "*.stb"}};
  request.startFolder = CutToBytes(m_view.GetItemText(IDC_STB_DIR), platform::kMaxPathBytes);
  std::string chosen;
  if (!m_view.ChooseFile(request, &chosen)) return;

  // Only the chosen file's folder counts; a folder beyond the path limits
  // could not be stored in the catalogue and is refused.
  std::string folder;
  if (!FolderOfChosenFile(chosen, &folder)) return;
  m_view.SetItemText(IDC_STB_DIR, folder);
  ScanReport report;
  const int scanned = m_pCatalogue->ScanDirectory(folder.c_str(), &report);
  const std::string told = ScanText(report, folder, m_pCatalogue->DatabasePath());
  if (!told.empty()) m_view.ShowText(told);
  if (!scanned) return;
  m_settings.WriteProfileString(kSettingsSection, "TopoDir", folder);
  SetItemInt(IDC_STB_COUNT, m_pCatalogue->Count());
  m_pCatalogue->UpdateDirectoryList();
  if (m_pMapWindow) m_pMapWindow->CatalogueChanged();
}

void CTessaryCommands::OnChooseFile() {
  FileChooserRequest request;
  request.mode = FileChooserRequest::Mode::kSave;
  // Every kind of map the writer makes; the chooser starts with the type
  // the output field already names.
  static const FileFilter kMapTypes[] = {
      {"Windows Bitmap Files (*.bmp)", "*.bmp"},
      {"PDF Files (*.pdf)", "*.pdf"},
      {"PNG Files (*.png)", "*.png"},
      {"Garmin Custom Maps (*.kmz)", "*.kmz"},
  };
  const std::string current = m_view.GetItemText(IDC_TOPO_FILE);
  const OutputKind* kind = OutputKindOf(current);
  request.filters.assign(std::begin(kMapTypes), std::end(kMapTypes));
  for (size_t i = 0; i < request.filters.size(); ++i) {
    if (kind && request.filters[i].pattern.substr(1) == kind->extension) request.selectedFilter = i;
  }
  request.defaultExtension = request.filters[request.selectedFilter].pattern.substr(2);
  request.startFolder = CutToBytes(current, platform::kMaxPathBytes);
  std::string chosen;
  if (!m_view.ChooseFile(request, &chosen)) return;
  if (chosen.size() > platform::kMaxPathBytes) return;
  m_view.SetItemText(IDC_TOPO_FILE, chosen);
}

CTessaryCommands::Rectangle CTessaryCommands::ReadRectangle() const {
  Rectangle r;
  r.x = GetItemInt(IDC_X1);
  r.y = GetItemInt(IDC_Y1);
  r.w = GetItemInt(IDC_WIDTH);
  r.h = GetItemInt(IDC_HEIGHT);
  return r;
}

bool CTessaryCommands::AutoName() {
  const std::string path = m_view.GetItemText(IDC_TOPO_FILE);
  const Rectangle r = ReadRectangle();
  std::string named;
  if (!BuildAutoName(path, r.x, r.y, r.w, r.h, &named)) return false;
  m_view.SetItemText(IDC_TOPO_FILE, named);
  return true;
}

void CTessaryCommands::OnAutoName() { AutoName(); }

bool CTessaryCommands::SaveMap(std::string* written, MapReport* report) {
  std::string path = m_view.GetItemText(IDC_TOPO_FILE);
  if (path.empty()) {
    m_view.ShowText(kNameTheMapFirst);
    return false;
  }
  // A bare name goes where the user finds it, not into whatever folder the
  // program happened to start in; the field shows where.
  if (platform::FolderText(path).empty()) {
    std::string documents;
    if (platform::UserDocumentsFolder(&documents)) {
      platform::CreateFolders(documents);
      path = platform::JoinPath(documents, path);
      m_view.SetItemText(IDC_TOPO_FILE, path);
    }
  }
  const Rectangle r = ReadRectangle();
  MapRect rect;
  Reason why = Reason::kNone;
  if (!MapRectFromKilometres(r.x, r.y, r.w, r.h, &rect, &why)) {
    MapReport refused;
    refused.reason = why;
    m_view.ShowText(SaveFailureText(refused, path, m_pCatalogue->DatabasePath(), 0, 0));
    return false;
  }
  // The name decides the kind of file: .pdf, in any case, prints a sheet.
  // The library's datum also places a Garmin custom map and a calibration.
  MapOptions options;
  options.print = ReadPrintSettings(m_settings, Datum());
  const OutputKind* kind = OutputKindOf(path);
  const std::string_view ext = kind ? kind->extension : std::string_view();
  options.calibration = m_view.IsChecked(IDC_CALIBRATION) && (ext == ".bmp" || ext == ".png");
  if (print::IsPdfPath(path)) {
    options.print.track = m_track;
    options.print.trackName = m_trackName;
  }
  *report = WriteMap(*m_pCatalogue, rect, path.c_str(), options);
  // A runaway size is asked about first; No saves nothing and says no more.
  if (report->reason == Reason::kOutputTooLarge) {
    if (!m_view.AskYesNo(TooLargeQuestion(report->size))) return false;
    options.force = true;
    *report = WriteMap(*m_pCatalogue, rect, path.c_str(), options);
  }
  if (!report->Written()) {
    if (report->reason == Reason::kNoTile && report->library) {
      m_view.ShowText(NoMapText(*report->library));
    } else if (report->reason == Reason::kNoTile) {
      m_view.ShowMessage(IDS_NO_MAP);
    } else {
      m_view.ShowText(SaveFailureText(*report, path, m_pCatalogue->DatabasePath(), rect.w, rect.h));
    }
    return false;
  }
  // Stored as typed: the size stays in kilometres. A failed write is not
  // the user's concern here; the map is written.
  m_settings.WriteProfileString(kSettingsSection, "TopoFile", path);
  m_settings.WriteProfileInt(kSettingsSection, "X1", r.x);
  m_settings.WriteProfileInt(kSettingsSection, "Y1", r.y);
  m_settings.WriteProfileInt(kSettingsSection, "Width", r.w);
  m_settings.WriteProfileInt(kSettingsSection, "Height", r.h);
  m_settings.WriteProfileInt(kSettingsSection, "Calibration", m_view.IsChecked(IDC_CALIBRATION));
  *written = std::move(path);
  return true;
}

void CTessaryCommands::OnSave() {
  std::string path;
  MapReport report;
  if (SaveMap(&path, &report)) m_view.ShowText(SavedText(report, path));
}

void CTessaryCommands::OnAutoNameSave() {
  // With no name yet, the auto name is a bitmap's: ".bmp" keeps its extension.
  if (m_view.GetItemText(IDC_TOPO_FILE).empty()) m_view.SetItemText(IDC_TOPO_FILE, ".bmp");
  // A refused name must not fall back to saving under the old one.
  if (!AutoName()) return;
  OnSave();
}

void CTessaryCommands::OnOK() {
  std::string path;
  MapReport report;
  if (!SaveMap(&path, &report)) return;
  // The dialog ends without the saved box, but a hole in the map is told
  // before it goes.
  if (!report.skipped.empty() || report.uncoveredPixels > 0 || report.mixedPixels > 0) {
    m_view.ShowText(SavedText(report, path));
  }
  m_view.EndDialog(IDOK);
}

void CTessaryCommands::OnCancel() { m_view.EndDialog(IDCANCEL); }

void CTessaryCommands::OnMapWindow() { m_view.ShowMapWindow(); }

void CTessaryCommands::OnFieldsChanged() {
  if (m_pMapWindow) m_pMapWindow->FieldsChanged();
}

bool CTessaryCommands::GetFieldRectangle(MapRect* out) const {
  const Rectangle r = ReadRectangle();
  return MapRectFromKilometres(r.x, r.y, r.w, r.h, out);
}

MapRect CTessaryCommands::SetFieldRectangle(const MapRect& metres) {
  // Whole kilometres, as the fields and the settings have always held the
  // size; a rectangle never shrinks to nothing.
  auto kilometres = [](int32_t m) {
    const int64_t km = (int64_t{m} + 500) / 1000;
    return static_cast<int32_t>(std::clamp<int64_t>(km, 1, kMaxKilometres));
  };
  SetItemInt(IDC_X1, metres.x);
  SetItemInt(IDC_Y1, metres.y);
  SetItemInt(IDC_WIDTH, kilometres(metres.w));
  SetItemInt(IDC_HEIGHT, kilometres(metres.h));
  const Rectangle r = ReadRectangle();
  return {r.x, r.y, r.w * 1000, r.h * 1000};
}

bool CTessaryCommands::OutputIsPdf() const {
  return print::IsPdfPath(m_view.GetItemText(IDC_TOPO_FILE));
}

LibraryDatum CTessaryCommands::Datum() const {
  return ReadLibraryDatum(m_settings, CataloguedFolders(*m_pCatalogue));
}

bool CTessaryCommands::SetDatum(const LibraryDatum& datum) {
  return WriteLibraryDatum(m_settings, CataloguedFolders(*m_pCatalogue), datum);
}

void CTessaryCommands::SetTrack(geo::Track track, std::string name) {
  m_track = std::move(track);
  m_trackName = std::move(name);
}

void CTessaryCommands::OnHelp() {
  // Which copy's catalogue this is: beside the program or per user.
  m_view.ShowHelp(std::string(kHelpText) + "\n\n圖檔資料庫: " + m_pCatalogue->DatabasePath());
}

int32_t CTessaryCommands::GetItemInt(int nId) const {
  return platform::ReadDialogInt(m_view.GetItemText(nId));
}

void CTessaryCommands::SetItemInt(int nId, int32_t value) {
  m_view.SetItemText(nId, std::to_string(value));
}

void CTessaryCommands::BeginBusy() { m_view.BeginWaitCursor(); }
void CTessaryCommands::EndBusy() { m_view.EndWaitCursor(); }
void CTessaryCommands::ShowCount(int32_t count) { SetItemInt(IDC_STB_COUNT, count); }
void CTessaryCommands::ShowDirectoryList(std::string_view chain) {
  m_view.SetItemText(IDC_DIR_LIST, chain);
}
