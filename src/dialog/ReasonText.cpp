#include "dialog/ReasonText.h"

#include "compose/MapRequest.h"

namespace {

// Every text opens with "地圖沒有存檔" (the map was not saved): the user
// pressed save and nothing was saved.
std::string NotSaved(std::string_view text) { return "地圖沒有存檔: " + std::string(text); }

std::string WithPath(std::string_view text, std::string_view path) {
  return NotSaved(text) + "\n" + std::string(path);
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
  return NotSaved(text);
}

}  // namespace

std::string SaveFailureText(Reason reason, std::string_view path, int32_t wMetres) {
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
      return NotSaved("記憶體不足.");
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
      return NotSaved("圖檔資料庫 STBDB.bin 無法使用.");
    case Reason::kPathTooLong:
      return WithPath("路徑超過 259 個位元組.", path);
    case Reason::kKilometresTooLarge:
      return NotSaved("圖幅的寬或高太大, 最多 " + std::to_string(kMaxKilometres) + " 公里.");
    case Reason::kMapTooLarge:
      return TooLarge(wMetres);
    case Reason::kMapNoPixel:
      return NotSaved("圖幅太小, 不到一個像素.");
    case Reason::kNoTile:
      return NotSaved("找不到涵蓋該座標的地圖.");
    case Reason::kScaleOutOfRange:
      return NotSaved("比例尺須在 1:5000 與 1:100000 之間.");
    case Reason::kTitleNotLatin:
      return NotSaved("標題只能用 ASCII 字元.");
    case Reason::kTitleTooLong:
      return NotSaved("標題比圖紙寬.");
    case Reason::kMapBeyondSheet:
      return NotSaved("此比例尺下圖幅超過一張圖紙.");
  }
  return WithPath("無法寫入檔案.", path);
}
