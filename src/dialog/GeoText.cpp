/*
 * Turns the reason codes of coordinate and GPS file operations into Traditional Chinese message
 * text. GeoReasonText supplies the wording of the rule alone; PointFaultText and TrackFaultText
 * wrap it with the offending text or path, add the position when there is one, and close the
 * sentence. Nothing is stored between calls, so each result depends only on the arguments.
 */
#include "dialog/GeoText.h"

#include <cmath>
#include <cstdio>

#include "dialog/ReasonText.h"
#include "geo/MagneticModel.h"

using geo::GeoReason;

namespace {

// -1 as "−1" (the minus sign, U+2212), 850 as "850".
std::string Kilometres(double km) {
  // %g keeps at most six significant digits and an exponent where needed, so 32 bytes hold any
  // double. The sign is stripped here because printf would write an ASCII hyphen.
  char text[32];
  std::snprintf(text, sizeof text, "%g", std::fabs(km));
  return (km < 0 ? "\xE2\x88\x92" : "") + std::string(text);
}

}  // namespace

std::string GeoReasonText(GeoReason reason) {
  // Without a default label, a compiler that checks enum switches can point out a new reason that
  // has no case. kNone, or a value outside the enum, falls through to the general text at the end.
  switch (reason) {
    case GeoReason::kNone: break;
    case GeoReason::kPointEmpty: return "沒有輸入座標";
    case GeoReason::kPointUnreadable: return "有看不懂的字元";
    case GeoReason::kPointIncomplete: return "座標不完整";
    case GeoReason::kPointTrailing: return "第二個座標之後還有文字";
    case GeoReason::kPointMixedForms: return "一個座標有 N/S/E/W, 另一個沒有";
    case GeoReason::kPointSignAndLetter: return "同一個座標有負號又有 N/S/E/W";
    case GeoReason::kPointHemispheres: return "兩個都是緯度, 或兩個都是經度";
    case GeoReason::kPointFraction: return "只有最後一部分可以有小數";
    case GeoReason::kPointMinutes: return "分鐘必須小於 60";
    case GeoReason::kPointSeconds: return "秒必須小於 60";
    case GeoReason::kLatitudeRange: return "緯度超過 ±90°";
    case GeoReason::kLongitudeRange: return "經度超過 ±180°";
    case GeoReason::kPointLongitudeFirst:
      return "經度寫在前面了? 請先寫緯度 (25.1826 121.5412), 或標上 N/E (E121.5412 N25.1826)";
    case GeoReason::kPointGridYFirst: return "Y 寫在前面了? 方格座標先寫 X (東) 再寫 Y (北): 304000 2786000";
    case GeoReason::kOutsideZone: return "離分帶的中央經線 (121°E) 超過 3°, 不在圖庫的方格上";
    case GeoReason::kTwd67Zone: return "TWD67 只有 121 分帶";
    case GeoReason::kDatumUnknown: return kChooseDatumText;
    case GeoReason::kFileUnreadable: return "無法讀取";
    case GeoReason::kXmlSyntax: return "不是正確的 XML";
    case GeoReason::kXmlCharacter: return "不是 UTF-8, 或有 XML 不允許的字元";
    case GeoReason::kXmlEncoding: return "編碼不是 UTF-8 (請存成 UTF-8)";
    case GeoReason::kXmlDoctype: return "有文件類型宣告 (DOCTYPE), 不予讀取";
    case GeoReason::kXmlEntity: return "有 &amp; &lt; &gt; &quot; &apos; 以外的實體, 不予讀取";
    case GeoReason::kXmlMismatchedTag: return "結束標籤與開始標籤不符";
    case GeoReason::kXmlTruncated: return "檔案在文件中途就結束了 (不完整?)";
    case GeoReason::kXmlTooDeep: return "元素巢狀太深";
    case GeoReason::kXmlTooLong: return "名稱或內容超過讀取的限制";
    case GeoReason::kGpxNotGpx: return "不是 GPX 檔 (根元素不是 GPX 1.0 或 1.1 的 <gpx>)";
    case GeoReason::kGpxCoordinate: return "有個點的 lat 或 lon 缺少, 看不懂或超出範圍";
    case GeoReason::kGpxNoPoints: return "沒有任何航跡點, 路線點或航點";
    case GeoReason::kHeightRange:
      // The limits are read from the model's constants, so the message follows them if they
      // change.
      return "高度超出地磁模型的範圍 (" + Kilometres(geo::kMagneticLowestKm) + " 至 " +
             Kilometres(geo::kMagneticHighestKm) + " 公里)";
    case GeoReason::kModelPeriod: return "日期不在地磁模型的年份內";
    case GeoReason::kDateUnreadable: return "日期要寫成 YYYY-MM-DD";
    case GeoReason::kDateInvalid: return "沒有這個月份或日子";
  }
  return "失敗";
}

std::string PointFaultText(std::string_view text, const geo::GeoStatus& status) {
  std::string message = "座標「" + std::string(text) + "」無法使用: " + GeoReasonText(status.reason);
  // Column 0 means no position is given; column 5 adds " (第 5 個字)".
  if (status.column) message += " (第 " + std::to_string(status.column) + " 個字)";
  return message + ".";
}

std::string TrackFaultText(std::string_view path, const geo::GeoStatus& status) {
  std::string message = "GPX 檔無法使用: " + std::string(path) + "\n";
  if (status.line) {
    message += "第 " + std::to_string(status.line) + " 行第 " + std::to_string(status.column) +
               " 字: ";
  }
  message += GeoReasonText(status.reason);
  // status.file is consulted only for an unreadable file; for other reasons it is ignored, even
  // when set.
  if (status.reason == GeoReason::kFileUnreadable && status.file != Reason::kNone) {
    message += ": " + FileReasonText(status.file);
  }
  return message + ".";
}
