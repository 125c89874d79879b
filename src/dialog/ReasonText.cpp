#include "dialog/ReasonText.h"

#include "compose/MapRequest.h"

namespace {

std::string WithPath(std::string_view text, std::string_view path) {
  return std::string(text) + "\n" + std::string(path);
}

std::string Kilometres(int32_t metres) {
  return std::to_string(metres / 1000) + "." + std::to_string(metres % 1000 / 100) + " 公里";
}

std::string TooLarge(int32_t wMetres) {
  int32_t height = 0;
  std::string text = "超過 BMP 檔的大小限制.";
  if (LargestMapHeight(wMetres, &height)) {
    text += " 寬 " + Kilometres(wMetres) + " 時, 高最多 " + Kilometres(height) + ".";
  }
  return text;
}

// Every reason in words, the file it concerns named where it matters.
// What was not done is the public functions' to put in front.
std::string Saying(Reason reason, std::string_view path, int32_t wMetres) {
  switch (reason) {
    case Reason::kNone:
    case Reason::kWriteFailed:
      return WithPath("無法寫入檔案.", path);
    case Reason::kFileUnreadable:
      return WithPath("無法讀取檔案.", path);
    case Reason::kFileEmpty:
      return WithPath("檔案是空的.", path);
    case Reason::kFileTooLarge:
      return WithPath("檔案超過 4 GB.", path);
    case Reason::kOutOfMemory:
      return std::string("記憶體不足.");
    case Reason::kFolderMissing:
      return WithPath("目錄不存在.", path);
    case Reason::kFolderNotWritable:
      return WithPath("無法寫入目錄.", path);
    case Reason::kNotRegularFile:
      return WithPath("不是一般檔案 (目錄或裝置), 未更動.", path);
    case Reason::kReadOnly:
      return WithPath("檔案為唯讀, 未更動.", path);
    case Reason::kDiskFull:
      return WithPath("磁碟已滿.", path);
    case Reason::kTileTooShort:
    case Reason::kTileTooLong:
    case Reason::kTileInfoSize:
    case Reason::kTileWidth:
    case Reason::kTileHeight:
      return WithPath("不是 STB 地形圖檔.", path);
    case Reason::kCatalogueNotEmpty:
    case Reason::kCatalogueTooShort:
    case Reason::kCatalogueVersion:
    case Reason::kCatalogueRecordSize:
    case Reason::kCatalogueCount:
      return std::string("圖檔資料庫 STBDB.bin 無法使用.");
    case Reason::kPathTooLong:
      return WithPath("路徑超過 259 個位元組.", path);
    case Reason::kCatalogueBusy:
      return WithPath("另一個 Tessary 一直在寫入圖檔資料庫, 等候逾時.", path);
    case Reason::kKilometresTooLarge:
      return std::string("圖幅的寬或高太大, 最多 " + std::to_string(kMaxKilometres) + " 公里.");
    case Reason::kMapTooLarge:
      return TooLarge(wMetres);
    case Reason::kMapNoPixel:
      return std::string("圖幅太小, 不到一個像素.");
    case Reason::kNoTile:
      return std::string("找不到涵蓋該座標的地圖.");
    case Reason::kScaleOutOfRange:
      return std::string("比例尺須在 1:5000 與 1:100000 之間.");
    case Reason::kTitleNotLatin:
      return std::string("標題只能用 ASCII 字元.");
    case Reason::kTitleTooLong:
      return std::string("標題比圖紙寬.");
    case Reason::kMapBeyondSheet:
      return std::string("此比例尺下圖幅超過一張圖紙.");
  }
  return WithPath("無法寫入檔案.", path);
}

}  // namespace

// The user pressed save and nothing was saved: "地圖沒有存檔".
std::string SaveFailureText(Reason reason, std::string_view path, int32_t wMetres) {
  return "地圖沒有存檔: " + Saying(reason, path, wMetres);
}

// The user chose a folder and the catalogue stayed as it was: "圖檔資料庫沒有更新".
std::string ScanFailureText(Reason reason, std::string_view databasePath) {
  return "圖檔資料庫沒有更新: " + Saying(reason, databasePath, 0);
}
