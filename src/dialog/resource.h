// Numbers of the dialog's controls and of the icon. Plain #defines only: the
// resource compiler reads this file (for the icon) as well as the C++ code,
// so nothing else may stand here.
#ifndef TESSARY_DIALOG_RESOURCE_H
#define TESSARY_DIALOG_RESOURCE_H

#define IDR_MAINFRAME 128 /* the rose icon */

/* The system's own button numbers, where its headers have not given them. */
#ifndef IDOK
#define IDOK 1
#endif
#ifndef IDCANCEL
#define IDCANCEL 2
#endif
#ifndef IDC_STATIC
#define IDC_STATIC (-1) /* labels nobody addresses */
#endif

#define IDC_STB_COUNT 1000
#define IDC_X1 1001
#define IDC_STB_DIR 1002
#define IDC_BROWSE_DIR 1003
#define IDC_Y1 1004
#define IDC_WIDTH 1005
#define IDC_HEIGHT 1006
#define IDC_TOPO_FILE 1007
#define IDC_BROWSE_FILE 1008
#define IDC_AUTO_NAME 1009
#define IDC_AUTO_NAME_SAVE 1010
#define IDC_SAVE 1011
#define IDC_DIR_LIST 1012
#define IDC_MAP_WINDOW 1013 /* opens the map window */
#define IDC_CALIBRATION 1014 /* also write an OziExplorer calibration */

#endif
