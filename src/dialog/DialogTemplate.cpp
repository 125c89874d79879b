#include "dialog/DialogTemplate.h"

#include "Version.h"
#include "dialog/resource.h"
#include "platform/Text.h"

using enum ControlKind;

// The two coordinate labels reach the edits beside them (56 units, not 54):
// in a face whose Latin letters are half as wide as its Chinese ones, as in
// most Traditional Chinese faces but PMingLiU, four characters and "(x,y):"
// take exactly 56 units, and a label cut short would wrap its end out of
// sight.

const DialogTemplate kTessaryDialog = {
    TESSARY_CAPTION,
    262,
    185,
    "新細明體",
    9,
    {{
        {IDOK, "IDOK", kDefPushButton, "存檔並結束", 184, 152, 71, 26},
        {IDC_STATIC, "IDC_STATIC", kStatic, "地形圖檔目錄:", 7, 9, 82, 8},
        {IDC_STB_DIR, "IDC_STB_DIR", kReadOnlyEdit, "", 7, 22, 248, 14},
        {IDC_BROWSE_DIR, "IDC_BROWSE_DIR", kPushButton, "選擇目錄...", 205, 7, 50, 14},
        {IDC_STB_COUNT, "IDC_STB_COUNT", kCentredSunkenStatic, "", 161, 9, 40, 10},
        {IDC_STATIC, "IDC_STATIC", kStatic, "左上座標(x,y):", 7, 79, 56, 8},
        {IDC_X1, "IDC_X1", kEdit, "", 63, 76, 50, 14},
        {IDC_Y1, "IDC_Y1", kEdit, "", 117, 76, 50, 14},
        {IDC_STATIC, "IDC_STATIC", kStatic, "公尺", 171, 79, 23, 8},
        {IDC_STATIC, "IDC_STATIC", kStatic, "圖幅寬高(w,h):", 7, 97, 56, 8},
        {IDC_WIDTH, "IDC_WIDTH", kEdit, "", 63, 94, 50, 14},
        {IDC_HEIGHT, "IDC_HEIGHT", kEdit, "", 117, 94, 50, 14},
        {IDC_STATIC, "IDC_STATIC", kStatic, "公里", 171, 97, 23, 8},
        {IDC_STATIC, "IDC_STATIC", kStatic, "產生地形圖檔:", 7, 114, 82, 8},
        {IDC_TOPO_FILE, "IDC_TOPO_FILE", kEdit, "", 7, 127, 248, 14},
        {IDC_BROWSE_FILE, "IDC_BROWSE_FILE", kPushButton, "選擇檔案...", 205, 112, 50, 14},
        {IDC_AUTO_NAME, "IDC_AUTO_NAME", kPushButton, "自動命名", 153, 112, 50, 14},
        {IDC_AUTO_NAME_SAVE, "IDC_AUTO_NAME_SAVE", kPushButton, "自動命名並存檔", 7, 152, 71, 26},
        {IDC_SAVE, "IDC_SAVE", kPushButton, "存檔", 95, 152, 71, 26},
        {IDC_DIR_LIST, "IDC_DIR_LIST", kCentredSunkenStatic, "使用中目錄串...", 7, 39, 248, 31},
        // Beside the rectangle's fields, between their two rows, and last
        // in the tab order, after every control the dialog has always had.
        {IDC_MAP_WINDOW, "IDC_MAP_WINDOW", kPushButton, "地圖...", 205, 85, 50, 14},
        // Between the output's label and the auto name button, last in the
        // tab order.
        {IDC_CALIBRATION, "IDC_CALIBRATION", kCheckBox, "校正檔(.map)", 91, 113, 60, 10},
    }},
};

std::string ChooseDialogFace(std::span<const std::string> installed) {
  // The template's face first; then Windows' other Traditional Chinese
  // faces, each under its Chinese and its Latin family name, as the system
  // may list either; then the Ming face Debian ships (fonts-arphic-uming).
  static const char* const kPreferred[] = {
      kTessaryDialog.pszFace, "PMingLiU", "微軟正黑體", "Microsoft JhengHei UI",
      "Microsoft JhengHei",   "細明體",   "MingLiU",    "AR PL UMing TW",
  };
  for (const char* face : kPreferred) {
    for (const std::string& name : installed) {
      if (platform::EqualsNoCase(name, face)) return name;
    }
  }
  return installed.empty() ? std::string(kTessaryDialog.pszFace) : installed.front();
}
