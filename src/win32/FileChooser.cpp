#include "win32/FileChooser.h"

// After Win32.h (through FileChooser.h), which sets the wide names.
#include <commdlg.h>

#include <vector>

#include "platform/Path.h"
#include "win32/WideText.h"

namespace win32 {

bool ChooseFile(HWND owner, const FileChooserRequest& request, std::string* path) {
  // "Label\0Pattern\0...\0": the filter is a list of pairs ended by an
  // empty one. With a default extension, the system adds the selected
  // type's extension to a name typed without one.
  std::wstring filter;
  for (const FileFilter& f : request.filters) {
    filter += win32::Widen(f.label);
    filter += L'\0';
    filter += win32::Widen(f.pattern);
    filter += L'\0';
  }
  const std::wstring defaultExtension = win32::Widen(request.defaultExtension);
  // The output field names a file, not a folder: the chooser starts in that
  // file's folder, as it would have to guess otherwise.
  std::wstring startFolder = win32::Widen(request.startFolder);
  const DWORD attributes = GetFileAttributesW(startFolder.c_str());
  if (!startFolder.empty() &&
      (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))) {
    startFolder = win32::Widen(platform::FolderText(request.startFolder));
  }
  // Room for any path the wide calls take, not only MAX_PATH.
  std::vector<wchar_t> file(32768, L'\0');

  OPENFILENAMEW ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter.c_str();  // c_str() adds the final terminator
  ofn.nFilterIndex = static_cast<DWORD>(request.selectedFilter) + 1;  // counted from 1
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrInitialDir = startFolder.empty() ? nullptr : startFolder.c_str();
  ofn.lpstrDefExt = defaultExtension.empty() ? nullptr : defaultExtension.c_str();
  ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
  const BOOL chosen = request.mode == FileChooserRequest::Mode::kOpen ? GetOpenFileNameW(&ofn)
                                                                      : GetSaveFileNameW(&ofn);
  if (!chosen) return false;
  *path = win32::Narrow(file.data());
  return true;
}

}  // namespace win32
