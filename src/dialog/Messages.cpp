/*
 * Maps a message number to its fixed UTF-8 text through one switch.
 */
#include "dialog/Messages.h"

std::string_view MessageText(int id) {
  switch (id) {
    case IDS_NO_MAP:
      return "找不到涵蓋該座標的地圖!! 請重新確認座標, 或設定其他STB地圖目錄.";
    case IDS_SAVED:
      return "地形圖已存檔成功!!!";
    default:
      return {};
  }
}
