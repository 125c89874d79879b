// The system's file chooser for a FileChooserRequest, owned by any window of
// the front end (the dialog, the map window).
#pragma once

#include <string>

#include "dialog/DialogView.h"
#include "win32/Win32.h"

namespace win32 {

// True with *path (UTF-8) when the user chose a file; false when cancelled.
bool ChooseFile(HWND owner, const FileChooserRequest& request, std::string* path);

}  // namespace win32
