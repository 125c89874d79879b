// The Windows half of platform/FileSystem.h.
#include "platform/FileSystem.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "platform/Path.h"
#include "platform/win32/WideText.h"

namespace platform {
namespace {

// Answers questions about paths and makes or moves entries through wide Win32 calls. Most
// functions widen the narrow path first and give up if that fails, and paths handed back are
// narrowed again. CreateFolders leaves its verdict to KindOf, and the folder lookups accept only
// what IsAbsolutePath accepts. No state is kept between calls.
bool IsSlash(char c) { return c == '\\' || c == '/'; }

}  // namespace

EntryKind KindOf(const char* path) {
  std::wstring wide;
  if (!win32::Widen(path, &wide) || wide.empty()) return EntryKind::kMissing;
  if (win32::IsDeviceNamespace(wide)) return EntryKind::kOther;
  // Backup semantics let a folder open too, and asking only for attributes avoids other openers'
  // share modes. Links are followed, so the kind is the target's.
  HANDLE h = ::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  // Every failure to open ends here, so an entry that refuses access also counts as missing.
  if (h == INVALID_HANDLE_VALUE) return EntryKind::kMissing;
  BY_HANDLE_FILE_INFORMATION info;
  const bool disk = ::GetFileType(h) == FILE_TYPE_DISK;
  const bool known = ::GetFileInformationByHandle(h, &info) != 0;
  ::CloseHandle(h);
  if (!disk || !known) return EntryKind::kOther;
  return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? EntryKind::kFolder : EntryKind::kFile;
}

namespace {

// The volume and file number of an existing entry, links followed.
bool FileIdentity(const char* path, BY_HANDLE_FILE_INFORMATION* info) {
  std::wstring wide;
  if (!win32::Widen(path, &wide) || wide.empty() || win32::IsDeviceNamespace(wide)) return false;
  HANDLE h = ::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool known = ::GetFileInformationByHandle(h, info) != 0;
  ::CloseHandle(h);
  return known;
}

}  // namespace

// Two hard links to one file compare equal. False also comes back when either path cannot be
// opened, so it does not prove the files differ.
bool SameFile(const char* a, const char* b) {
  BY_HANDLE_FILE_INFORMATION ia, ib;
  if (!FileIdentity(a, &ia) || !FileIdentity(b, &ib)) return false;
  return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
         ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

bool CanListFolder(const char* folder) {
  std::wstring wide;
  if (!win32::Widen(folder, &wide) || win32::IsDeviceNamespace(wide)) return false;
  // "D:\maps" becomes "D:\maps\*". "D:" becomes "D:*", which keeps its meaning of the current
  // folder on that drive, and an empty path becomes "*".
  if (!wide.empty() && wide.back() != L'\\' && wide.back() != L'/' && wide.back() != L':') {
    wide += L'\\';
  }
  wide += L'*';
  WIN32_FIND_DATAW entry;
  HANDLE find = ::FindFirstFileExW(wide.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch,
                                   nullptr, 0);
  // An empty drive root has no "." entry to find, so no match still means the folder could be
  // listed. A folder that does not exist reports a different error.
  if (find == INVALID_HANDLE_VALUE) return ::GetLastError() == ERROR_FILE_NOT_FOUND;
  ::FindClose(find);
  return true;
}

// The flags also leave out copying, so moving a file to another volume fails.
bool RenameToNew(const char* from, const char* to) {
  std::wstring wideFrom, wideTo;
  if (!win32::Widen(from, &wideFrom) || !win32::Widen(to, &wideTo)) return false;
  // Without MOVEFILE_REPLACE_EXISTING an existing target makes it fail.
  return ::MoveFileExW(wideFrom.c_str(), wideTo.c_str(), 0) != 0;
}

// "C:\maps" and "\\server\share" pass. "C:maps" and "\maps" do not, since they depend on the
// current folder or drive.
bool IsAbsolutePath(std::string_view path) {
  if (path.size() >= 2 && IsSlash(path[0]) && IsSlash(path[1])) return true;
  const bool letter = path.size() >= 3 &&
                      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  return letter && path[1] == ':' && IsSlash(path[2]);
}

bool MakeAbsolutePath(std::string_view path, std::string* out) {
  // Returned as given, so "C:\a\..\b" keeps its dots.
  if (IsAbsolutePath(path)) {
    *out = path;
    return true;
  }
  std::wstring wide;
  if (!win32::Widen(path, &wide) || wide.empty()) return false;
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n =
        ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n == 0) return false;
    // On success n leaves out the terminator, so it is below the size. A 300-character result
    // first returns 301, then 300 on the second pass.
    if (n < full.size()) {
      full.resize(n);
      break;
    }
    full.resize(n);  // n is the size needed, terminator included
  }
  return win32::Narrow(full, out);
}

bool CreateFolders(std::string_view path) {
  std::wstring wide;
  if (!win32::Widen(path, &wide) || wide.empty()) return false;
  // Each prefix that ends before a separator is a parent; make them from the
  // top. Prefixes that are a drive or a share simply exist already.
  for (size_t at = 1; at <= wide.size(); ++at) {
    // "C:\a\b" is cut to "C:", "C:\a" and "C:\a\b"; the last cut comes from at reaching the size.
    // Starting at 1 keeps a leading separator from giving an empty prefix.
    if (at < wide.size() && wide[at] != L'\\' && wide[at] != L'/') continue;
    const std::wstring prefix = wide.substr(0, at);
    if (!::CreateDirectoryW(prefix.c_str(), nullptr)) {
      const DWORD error = ::GetLastError();
      // Drives and shares may answer with any of these errors, so they do not stop the walk.
      if (error != ERROR_ALREADY_EXISTS && error != ERROR_ACCESS_DENIED &&
          error != ERROR_INVALID_NAME && error != ERROR_PATH_NOT_FOUND) {
        return false;
      }
    }
  }
  std::string text(path);
  // The tolerated errors can hide a real failure, or a file that has the name, so only this check
  // decides success.
  return KindOf(text.c_str()) == EntryKind::kFolder;
}

bool UserDataFolder(std::string* out) {
  // The per-user, per-machine folder, which roaming profiles do not copy:
  // a catalogue names local paths.
  std::wstring wide(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n =
        ::GetEnvironmentVariableW(L"LOCALAPPDATA", wide.data(), static_cast<DWORD>(wide.size()));
    // Zero covers a variable that is unset or empty.
    if (n == 0) return false;
    if (n < wide.size()) {
      wide.resize(n);
      break;
    }
    wide.resize(n);  // n is the size needed, terminator included
  }
  std::string folder;
  if (!win32::Narrow(wide, &folder) || !IsAbsolutePath(folder)) return false;
  *out = std::move(folder);
  return true;
}

namespace {

bool KnownFolder(REFKNOWNFOLDERID id, std::string* out) {
  PWSTR wide = nullptr;
  // The buffer must be freed even when the call fails.
  if (::SHGetKnownFolderPath(id, 0, nullptr, &wide) != S_OK) {
    ::CoTaskMemFree(wide);
    return false;
  }
  std::string folder;
  const bool ok = win32::Narrow(wide, &folder) && IsAbsolutePath(folder);
  ::CoTaskMemFree(wide);
  if (!ok) return false;
  *out = std::move(folder);
  return true;
}

}  // namespace

bool UserConfigFolder(std::string* out) { return KnownFolder(FOLDERID_RoamingAppData, out); }

bool UserDocumentsFolder(std::string* out) { return KnownFolder(FOLDERID_Documents, out); }

bool UserCacheFolder(std::string* out) { return UserDataFolder(out); }

// The time is in 100-nanosecond steps since 1601, UTC. Attributes are read by name, so a link
// gives its own stamp, where KindOf would follow it.
bool FileStamp(const char* path, uint64_t* length, int64_t* modified) {
  std::wstring wide;
  if (!win32::Widen(path, &wide) || wide.empty() || win32::IsDeviceNamespace(wide)) return false;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) return false;
  if (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) return false;
  *length = (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
  *modified = static_cast<int64_t>((uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) |
                                   data.ftLastWriteTime.dwLowDateTime);
  return true;
}

}  // namespace platform
