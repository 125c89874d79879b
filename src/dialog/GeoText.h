// Why a coordinate operation refused, in Traditional Chinese, for the map
// window's boxes: the core names the rule (geo/GeoStatus.h), this says it.
#pragma once

#include <string>
#include <string_view>

#include "geo/GeoStatus.h"

// The rule, e.g. "分鐘必須小於 60". Every reason has one.
std::string GeoReasonText(geo::GeoReason reason);

// A point that could not be read: the text, the rule and the character
// where reading stopped.
std::string PointFaultText(std::string_view text, const geo::GeoStatus& status);

// A GPS file that could not be used: the path, the line and column when
// known, and the rule (with the file's own reason when it could not be read).
std::string TrackFaultText(std::string_view path, const geo::GeoStatus& status);

// A latitude and longitude with no datum to place them: how to choose it.
inline constexpr char kChooseDatumText[] =
    "圖庫的大地基準未知, 無法換算經緯度: 請在地圖視窗上方的「大地基準」選擇 TWD97 或 TWD67 "
    "(兩者的方格相差約 850 公尺, 選錯會放錯位置).";
