// The POSIX half of platform/FileSystem.h.
#include "platform/FileSystem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace platform {

EntryKind KindOf(const char* path) {
  struct stat st;
  if (::stat(path, &st) != 0) return EntryKind::kMissing;
  if (S_ISREG(st.st_mode)) return EntryKind::kFile;
  if (S_ISDIR(st.st_mode)) return EntryKind::kFolder;
  return EntryKind::kOther;
}

bool IsAbsolutePath(std::string_view path) { return !path.empty() && path[0] == '/'; }

bool MakeAbsolutePath(std::string_view path, std::string* out) {
  if (IsAbsolutePath(path)) {
    *out = path;
    return true;
  }
  std::string here(static_cast<size_t>(PATH_MAX), '\0');
  if (!::getcwd(here.data(), here.size())) return false;
  here.resize(here.find('\0'));
  if (here.empty() || here.back() != '/') here += '/';
  // "." is the current folder itself, not a name inside it.
  if (path != ".") here += path;
  *out = std::move(here);
  return true;
}

bool CreateFolders(std::string_view path) {
  std::string folder(path);
  // Each prefix that ends before a '/' is a parent; make them from the top.
  for (size_t at = 1; at <= folder.size(); ++at) {
    if (at < folder.size() && folder[at] != '/') continue;
    const std::string prefix = folder.substr(0, at);
    if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return false;
  }
  return KindOf(folder.c_str()) == EntryKind::kFolder;
}

bool UserDataFolder(std::string* out) {
  // The desktop's base directories: a relative value is to be ignored.
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && IsAbsolutePath(data)) {
    *out = data;
    return true;
  }
  const char* home = std::getenv("HOME");
  if (!home || !IsAbsolutePath(home)) return false;
  std::string folder = home;
  if (folder.back() != '/') folder += '/';
  *out = folder + ".local/share";
  return true;
}

}  // namespace platform
