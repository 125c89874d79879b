#include "dialog/ReasonText.h"

#include "compose/MapRequest.h"

namespace {

// "地圖沒有存檔" opens every text: the user pressed save and nothing was saved.
constexpr std::string_view kNotSaved = "地圖沒有存檔: ";

std::string WithPath(std::string_view text, std::string_view path) {
  std::string s(kNotSaved);
  s += text;
  s += "\n";
  s += path;
  return s;
}

std::string Plain(std::string_view text) { return std::string(kNotSaved) + std::string(text); }

}  // namespace

std::string SaveFailureText(Reason reason, std::string_view path) {
  switch (reason) {
    case Reason::kNone:
      return Plain("原因不明.");
    case Reason::kFileUnreadable:
      return WithPath("無法讀取檔案.", path);
    case Reason::kFileEmpty:
      return WithPath("檔案是空的.", path);
    case Reason::kFileTooLarge:
      return WithPath("檔案超過 4 GB.", path);
    case Reason::kOutOfMemory:
      return Plain("記憶體不足.");
    case Reason::kWriteFailed:
      return WithPath("無法寫入檔案.", path);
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
      return Plain("圖檔資料庫 STBDB.bin 無法使用.");
    case Reason::kPathTooLong:
      return WithPath("路徑超過 259 個位元組.", path);
    case Reason::kKilometresTooLarge:
      return Plain("圖幅的寬或高太大, 最多 " + std::to_string(kMaxKilometres) + " 公里.");
  }
  return Plain("原因不明.");
}
