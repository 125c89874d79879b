// The Windows half of platform/FolderListing.h: the folder is read whole
// ("*") and filtered by MatchesWildcard, so that both systems list the same
// names for one pattern.
#include "platform/FolderListing.h"

#include <windows.h>

#include "platform/Path.h"
#include "platform/win32/WideText.h"

namespace platform {
namespace {

HANDLE AsFind(void* p) { return static_cast<HANDLE>(p); }

// The entry's name as UTF-8 when it matches the wildcard. A name that holds
// a lone surrogate has no UTF-8 form, so no path the tool could store would
// open it again: it is passed over.
bool MatchingName(const WIN32_FIND_DATAW& entry, std::string_view wildcard, std::string* name) {
  const std::wstring_view wide = entry.cFileName;
  if (wide == L"." || wide == L"..") return false;
  std::string text;
  if (!win32::Narrow(wide, &text) || !MatchesWildcard(wildcard, text)) return false;
  *name = std::move(text);
  return true;
}

}  // namespace

bool FolderListing::Begin(std::string_view pattern) {
  End();
  // The folder text, drive and separators included, splits off at its last
  // whole-character '\' or '/'; the system reads a bare "X:" or nothing as
  // that drive's or the process's current folder.
  const std::string folder = FolderText(pattern);
  prefix_.clear();
  wildcard_ = pattern.substr(folder.size());
  std::wstring wide;
  if (!win32::Widen(folder, &wide) || win32::IsDeviceNamespace(wide)) return false;
  wide += L'*';
  WIN32_FIND_DATAW entry;
  HANDLE find = ::FindFirstFileExW(wide.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch,
                                   nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) return false;
  dir_ = find;
  current_.clear();
  hasNext_ = MatchingName(entry, wildcard_, &next_);
  if (!hasNext_ && !ReadAhead()) {
    End();
    return false;
  }
  return true;
}

void FolderListing::End() {
  if (dir_) ::FindClose(AsFind(dir_));
  dir_ = nullptr;
  hasNext_ = false;
}

bool FolderListing::ReadAhead() {
  hasNext_ = false;
  if (!dir_) return false;
  // A read error ends the listing like its end: what was delivered stands.
  WIN32_FIND_DATAW entry;
  while (::FindNextFileW(AsFind(dir_), &entry)) {
    if (MatchingName(entry, wildcard_, &next_)) {
      hasNext_ = true;
      break;
    }
  }
  return hasNext_;
}

}  // namespace platform
