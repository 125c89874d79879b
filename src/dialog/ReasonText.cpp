/*
 * Builds the texts that the user reads after a save, a scan or a catalogue that could not be read.
 * FileReasonText is the common core: it turns a Reason into one sentence, and the other functions
 * put an opening before it and a path, a list or figures after it. SaveFailureText chooses that
 * frame by the reason, while SavedText and ScanText join optional sections with blank lines
 * between them. The functions only build strings and keep no state.
 */
#include "dialog/ReasonText.h"


#include "compose/MapRect.h"
#include "dialog/Messages.h"
#include "output/OutputKinds.h"
#include "print/Sheet.h"
#include "tiles/TileLayout.h"
#include "platform/Path.h"

namespace {

// Every save failure opens with "地圖沒有存檔" (the map was not saved): the
// user pressed save and nothing was saved.
std::string NotSaved(std::string_view text) { return "地圖沒有存檔: " + std::string(text); }

std::string WithPath(std::string_view text, std::string_view path) {
  return NotSaved(text) + "\n" + std::string(path);
}

// Cuts to tenths instead of rounding: 12380 m gives 12, then 380 / 100 = 3, so "12.3". Rounded up
// to 12.4, a largest permitted size would name one that does not fit.
std::string Kilometres(int32_t metres) {
  return std::to_string(metres / 1000) + "." + std::to_string(metres % 1000 / 100) + " 公里";
}

// The size that would pass: the height for this width, else the width for
// this height, else the largest side at all.
std::string TooLarge(const SizeThatFits& fits, int32_t w, int32_t h) {
  std::string text = FileReasonText(Reason::kMapTooLarge);
  // The side that is kept is quoted from w or h in metres, and fits.metres is the limit for the
  // other side. With kNeither, both w and h go unused and the one limit stands for both sides.
  switch (fits.keeps) {
    case SizeThatFits::Keeps::kWidth:
      text += " 寬 " + Kilometres(w) + " 時, 高最多 " + Kilometres(fits.metres) + ".";
      break;
    case SizeThatFits::Keeps::kHeight:
      text += " 高 " + Kilometres(h) + " 時, 寬最多 " + Kilometres(fits.metres) + ".";
      break;
    case SizeThatFits::Keeps::kNeither:
      text += " 寬和高最多 " + Kilometres(fits.metres) + ".";
      break;
  }
  return NotSaved(text);
}

// The failure concerns the catalogue file, so the path shown is the database's and not that of the
// folder scanned.
std::string ScanNotSaved(Reason reason, std::string_view database) {
  return "圖檔資料庫沒有存檔: " + FileReasonText(reason) + "\n" + std::string(database);
}

}  // namespace

std::string FileReasonText(Reason reason) {
  // There is no default case, so a compiler that checks enum switches can point at a Reason added
  // without a text; the return after the switch answers any value not listed. kNone shares the
  // write failure's text, so callers must test for success before asking, as StatusText and
  // ScanText do.
  switch (reason) {
    case Reason::kNone:
    case Reason::kWriteFailed:
      return "無法寫入檔案.";
    case Reason::kFileUnreadable:
      return "無法讀取檔案.";
    case Reason::kFileEmpty:
      return "檔案是空的.";
    case Reason::kFileTooLarge:
      return "檔案超過 4 GB.";
    case Reason::kOutOfMemory:
      return "記憶體不足.";
    case Reason::kFolderMissing:
      return "目錄不存在.";
    case Reason::kFolderNotWritable:
      return "沒有權限在目錄中建立檔案.";
    case Reason::kPermissionDenied:
      return "沒有權限.";
    case Reason::kNotRegularFile:
      return "不是一般檔案 (目錄或裝置), 未更動.";
    case Reason::kReadOnly:
      return "檔案為唯讀, 未更動.";
    case Reason::kDiskFull:
      return "磁碟已滿.";
    case Reason::kTileTooShort:
      // The expected length comes from the constant, as do the path, kilometre and scale limits
      // below, so these texts follow when a limit changes.
      return "不是 STB 地形圖檔 (短於 " + std::to_string(kSTBFileLength) + " 位元組).";
    case Reason::kTileTooLong:
      return "不是 STB 地形圖檔 (長於 " + std::to_string(kSTBFileLength) + " 位元組).";
    case Reason::kTileInfoSize:
    case Reason::kTileWidth:
    case Reason::kTileHeight:
      return "不是 STB 地形圖檔 (檔頭不符).";
    case Reason::kCatalogueNotEmpty:
    case Reason::kCatalogueTooShort:
    case Reason::kCatalogueVersion:
    case Reason::kCatalogueRecordSize:
    case Reason::kCatalogueCount:
      return "不是圖檔資料庫.";
    case Reason::kCatalogueMissing:
    case Reason::kCatalogueEmpty:
      // Missing and empty share one text because the user's next step is the same for both:
      // choosing a folder of tiles.
      return "圖檔資料庫裡沒有圖檔, 請先按「選擇目錄...」加入地形圖檔目錄.";
    case Reason::kCatalogueInTheWay:
      return "該位置有一個無法讀取的檔案, 未覆蓋.";
    case Reason::kScanFolderMissing:
      return "目錄不存在.";
    case Reason::kScanNotAFolder:
      return "不是目錄.";
    case Reason::kScanFolderUnreadable:
      return "沒有權限讀取這個目錄.";
    case Reason::kScanNoTileFiles:
      return "目錄裡沒有 .stb 地形圖檔.";
    case Reason::kPathTooLong:
      return "路徑超過 " + std::to_string(platform::kMaxPathBytes) + " 個位元組.";
    case Reason::kCatalogueBusy:
      return "另一個 Tessary 一直在寫入圖檔資料庫, 等候逾時.";
    case Reason::kKilometresTooLarge:
      return "圖幅的寬或高太大, 最多 " + std::to_string(kMaxKilometres) + " 公里.";
    case Reason::kMapTooLarge:
      return "超過 BMP 檔的大小限制.";
    case Reason::kMapNoPixel:
      return "圖幅太小, 不到一個像素.";
    case Reason::kMapNoArea:
      return "圖幅的寬和高必須大於 0 公里.";
    case Reason::kNoTile:
      return "找不到涵蓋該座標的地圖.";
    case Reason::kNoTileReadable:
      return "涵蓋該座標的地形圖檔都無法讀取.";
    case Reason::kOutputNamesCatalogue:
      return "這是使用中的圖檔資料庫, 未覆蓋.";
    case Reason::kOutputNamesTile:
      return "這是地形圖檔, 未覆蓋.";
    case Reason::kOutputKindUnknown:
      return "不支援的檔案類型, 檔名須以下列之一結尾: " + OutputKindList() + ".";
    case Reason::kOutputTooLarge:
      return "地圖太大.";
    case Reason::kScaleOutOfRange:
      return "比例尺須在 1:" + std::to_string(print::kMinScale) + " 與 1:" +
             std::to_string(print::kMaxScale) + " 之間.";
    case Reason::kTitleUnprintable:
      return "標題不能有控制字元.";
    case Reason::kTitleTooLong:
      return "標題比圖紙寬.";
    case Reason::kTooManySheets:
      return "此比例尺下圖幅需要的圖紙太多.";
    case Reason::kDatumNeeded:
      return "另一個大地基準的方格需要先指定圖庫的大地基準: 在「地圖...」視窗選擇 TWD97 或 TWD67.";
    case Reason::kMagneticNeedsDatum:
      return "磁北線需要先指定圖庫的大地基準: 在「地圖...」視窗選擇 TWD97 或 TWD67.";
    case Reason::kDatumZone:
      return "TWD67 只有 121 分帶.";
    case Reason::kNoOtherGrid:
      return "另一個大地基準的方格只有 121 分帶才有.";
    case Reason::kSheetOffGrid:
      return "圖紙的角落超出此分帶的範圍.";
    case Reason::kImageCodec:
      return "系統的 JPEG 編碼器無法處理影像.";
    case Reason::kMapNeedsDatum:
      return "這種檔案要標出地圖在地球上的位置, 請先指定圖庫的大地基準 (TWD97 或 TWD67).";
  }
  return "無法寫入檔案.";
}

// Every line, the last one included, ends in a newline, which callers remove where it would end
// their text. With three files more than kMaxListedFiles, the closing line counts 3. An empty span
// gives an empty text.
std::string PassedOverLines(std::span<const PassedOverFile> files) {
  std::string text;
  for (size_t i = 0; i < files.size() && i < kMaxListedFiles; ++i) {
    text += files[i].path + ": " + FileReasonText(files[i].reason) + "\n";
  }
  if (files.size() > kMaxListedFiles) {
    text += "還有 " + std::to_string(files.size() - kMaxListedFiles) + " 個檔案.\n";
  }
  return text;
}

std::string SaveFailureText(const MapReport& report, std::string_view path,
                            std::string_view database, int32_t w, int32_t h) {
  // The reason decides what follows the sentence: nothing where no single file is to blame, the
  // catalogue's path, the list of tiles passed over, or, for all the rest, the output path. A new
  // Reason therefore falls under the output path unless it is given a case here.
  switch (report.reason) {
    case Reason::kOutOfMemory:
    case Reason::kKilometresTooLarge:
    case Reason::kMapNoPixel:
    case Reason::kMapNoArea:
    case Reason::kNoTile:
      return NotSaved(FileReasonText(report.reason));
    case Reason::kMapTooLarge:
      // fits is optional and is dereferenced only when present; without it the plain sentence is
      // shown. This is the only use of w and h.
      return report.fits ? TooLarge(*report.fits, w, h) : NotSaved(FileReasonText(report.reason));
    case Reason::kCatalogueMissing:
    case Reason::kCatalogueEmpty:
      return WithPath(FileReasonText(report.reason), database);
    case Reason::kNoTileReadable:
      return NotSaved(FileReasonText(report.reason)) + "\n" + PassedOverLines(report.skipped);
    default:
      return WithPath(FileReasonText(report.reason), path);
  }
}

namespace {

// "12.5%" of the map, or "不到 0.1%" (under 0.1 %).
std::string Percent(const PixelShare& share) {
  return (share.underTenth ? "不到 " : "") + share.Percent() + "%";
}

// "337 張圖紙", "1.3 GB", "620 張影像".
std::string SizeText(OutputSize::Unit unit, uint64_t figure) {
  switch (unit) {
    case OutputSize::Unit::kSheets:
      return std::to_string(figure) + " 張圖紙";
    case OutputSize::Unit::kImages:
      return std::to_string(figure) + " 張影像";
    case OutputSize::Unit::kBytes:
      break;
  }
  // Bytes leave the switch to be written here, so every path returns a text, even for a unit
  // outside the enumeration.
  return Gibibytes(figure) + " GB";
}

}  // namespace

std::string TooLargeQuestion(const OutputSize& size) {
  // Both figures go through the same unit, so they can be compared at sight: 337 sheets against a
  // limit of 200 would both be written as sheets.
  return "這張地圖會有 " + SizeText(size.unit, size.figure) + ", 超過平常的上限 " +
         SizeText(size.unit, size.limit) + ". 仍要存檔嗎?";
}

std::string NoMapText(const LibraryBounds& library) {
  return std::string(MessageText(IDS_NO_MAP)) + "\n圖檔資料庫的地形圖都在 X " +
         std::to_string(library.west) + " 至 " + std::to_string(library.east) + ", Y " +
         std::to_string(library.south) + " 至 " + std::to_string(library.north) + " 公尺之內.";
}

std::string SavedText(const MapReport& report, std::string_view path) {
  std::string text = std::string(MessageText(IDS_SAVED)) + "\n" + std::string(path);
  if (!report.skipped.empty()) {
    text += "\n\n無法讀取, 略過的地形圖檔:\n" + PassedOverLines(report.skipped);
    // PassedOverLines ends in a newline while each later section opens with two. Without this
    // removal there would be two blank lines between them, or a loose newline at the end.
    if (text.back() == '\n') text.pop_back();
  }
  // The shares are optional values: when one is not set, its note is left out altogether.
  if (const auto share = report.UncoveredShare()) {
    text += "\n\n地圖有 " + Percent(*share) + " 沒有地形圖檔涵蓋, 以第一個顏色填滿.";
  }
  if (const auto share = report.MixedShare()) {
    text += "\n\n地圖有 " + Percent(*share) +
            " 由不同目錄的地形圖檔重疊組成, 兩者的像素合併在一起. 這些目錄是:";
    for (const std::string& folder : report.mixedFolders) text += "\n" + folder;
  }
  if (report.trackCut) text += "\n\nGPS 航跡超出地圖的範圍, 圖紙上的航跡在圖框處截斷.";
  // The map is already saved here, so this is only a remark. It gives the number of images made,
  // then the count most models show, then the higher one of a few.
  if (report.size.BeyondWarning()) {
    text += "\n\n地圖有 " + SizeText(report.size.unit, report.size.figure) +
            ", 大多數 Garmin 機型只顯示其中 " + std::to_string(report.size.warnAbove) +
            " 張 (少數機型 " + std::to_string(report.size.limit) + " 張).";
  }
  return text;
}

std::string ScanText(const ScanReport& report, std::string_view folder,
                     std::string_view database) {
  // Another program's write waited for too long: the catalogue is what
  // stayed as it was, not the folder.
  if (report.reason == Reason::kCatalogueBusy) {
    return "圖檔資料庫沒有更新: " + FileReasonText(report.reason) + "\n" + std::string(database);
  }
  // Nothing was added, so the sections below have nothing to report; the folder is named, as it is
  // what the user chose.
  if (report.reason != Reason::kNone) {
    return "沒有加入任何地形圖檔: " + FileReasonText(report.reason) + "\n" + std::string(folder);
  }
  std::string text;
  // From here on the scan itself succeeded, and each section appears only when it has something to
  // say. If none does, the result is an empty text.
  if (!report.setAside.empty()) {
    text += "原本的圖檔資料庫無法讀取, 已改名保留為:\n" + report.setAside + "\n";
  }
  if (!report.passedOver.empty()) {
    // Sections end in a newline, so one more makes a blank line between them. The test keeps the
    // first section from opening with one.
    if (!text.empty()) text += "\n";
    text += "以下檔案沒有加入圖檔資料庫:\n" + PassedOverLines(report.passedOver);
  }
  if (!report.overOtherFolders.empty()) {
    if (!text.empty()) text += "\n";
    text += "以下新加入的地形圖檔與其他目錄的圖檔重疊, 產生的地圖會把兩者合併:\n";
    const std::vector<std::string>& over = report.overOtherFolders;
    // The same cap and closing count as in PassedOverLines, written out here because these are
    // bare paths without reasons.
    for (size_t i = 0; i < over.size() && i < kMaxListedFiles; ++i) text += over[i] + "\n";
    if (over.size() > kMaxListedFiles) {
      text += "還有 " + std::to_string(over.size() - kMaxListedFiles) + " 個檔案.\n";
    }
  }
  // saveReason is separate from reason: a scan can succeed while storing the catalogue fails, and
  // then this section follows whatever the scan found.
  if (report.saveReason != Reason::kNone) {
    if (!text.empty()) text += "\n";
    text += ScanNotSaved(report.saveReason, database) + "\n";
  }
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

std::string UnreadableCatalogueText(Reason reason, std::string_view database) {
  // The closing sentences tell the user that the old file will be renamed at the first choice of a
  // folder; ScanText later reports the name it was given, from setAside.
  return "圖檔資料庫無法讀取: " + FileReasonText(reason) + "\n" + std::string(database) +
         "\n目前的圖檔資料庫是空的. 第一次選擇目錄時, 原本的檔案會改名保留, 不會被覆蓋.";
}
