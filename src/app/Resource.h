// Numbers of the dialog, its controls and its icon. Controls are found by
// these numbers (each widget carries its number in the property "controlId"
// and its name as objectName), and the settings and tests use them too.
#pragma once

inline constexpr int IDD_TESSARY_DIALOG = 102;
inline constexpr int IDR_MAINFRAME = 128;  // the rose icon

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDC_STATIC = -1;  // labels nobody addresses

inline constexpr int IDC_STB_COUNT = 1000;
inline constexpr int IDC_X1 = 1001;
inline constexpr int IDC_STB_DIR = 1002;
inline constexpr int IDC_BROWSE_DIR = 1003;
inline constexpr int IDC_Y1 = 1004;
inline constexpr int IDC_WIDTH = 1005;
inline constexpr int IDC_HEIGHT = 1006;
inline constexpr int IDC_TOPO_FILE = 1007;
inline constexpr int IDC_BROWSE_FILE = 1008;
inline constexpr int IDC_AUTO_NAME = 1009;
inline constexpr int IDC_AUTO_NAME_SAVE = 1010;
inline constexpr int IDC_SAVE = 1011;
inline constexpr int IDC_DIR_LIST = 1012;

// The widget property that holds a control's number.
inline constexpr char kControlIdProperty[] = "controlId";
