// What happened, in Traditional Chinese, for the dialog's message boxes. The
// core names the rule (platform/Reason.h) and hands back its reports; this
// is the one place that says them to the dialog's user.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "catalogue/Catalogue.h"
#include "compose/Compose.h"
#include "platform/Reason.h"

// The files of a list shown one a line at most; the rest are counted.
inline constexpr size_t kMaxListedFiles = 20;

// Why a file was passed over or could not be used, e.g. "不是 STB 地形圖檔
// (短於 524400 位元組)". Every reason has one.
std::string FileReasonText(Reason reason);

// The files, one a line as "<path>: <reason>", at most kMaxListedFiles of
// them, then "還有 N 個檔案." for the rest.
std::string PassedOverLines(std::span<const PassedOverFile> files);

// The box after a save that wrote no map. path is the output file, database
// the catalogue file, w and h the map's size in metres; report says why.
std::string SaveFailureText(const MapReport& report, std::string_view path,
                            std::string_view database, int32_t w, int32_t h);

// The box after a map that met no tile: IDS_NO_MAP's text, then where the
// catalogue's tiles lie.
std::string NoMapText(const LibraryBounds& library);

// The question before a map beyond its kind's size limit is written: how
// large it would be, and whether to write it all the same.
std::string TooLargeQuestion(const OutputSize& size);

// The box after a written map: IDS_SAVED's text, the full path written, then
// the tiles skipped, the share of the map under none, the share where
// folders overlap, and images beyond what most devices show, when there
// are any.
std::string SavedText(const MapReport& report, std::string_view path);

// The box after a scan of folder, or empty when there is nothing to tell:
// why nothing was scanned; else where an unreadable catalogue was moved, the
// files passed over, and a catalogue that could not be saved.
std::string ScanText(const ScanReport& report, std::string_view folder,
                     std::string_view database);

// The box at opening when the catalogue file is there but does not load.
std::string UnreadableCatalogueText(Reason reason, std::string_view database);

// Save, or save and exit, with an empty output name.
inline constexpr char kNameTheMapFirst[] = "地圖沒有存檔: 請先在「產生地形圖檔」輸入檔名, 或按「自動命名」.";
