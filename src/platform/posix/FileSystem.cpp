// The POSIX half of platform/FileSystem.h.
#include "platform/FileSystem.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace platform {

EntryKind KindOf(const char* path) {
  struct stat st;
  if (::stat(path, &st) != 0) return EntryKind::kMissing;
  if (S_ISREG(st.st_mode)) return EntryKind::kFile;
  if (S_ISDIR(st.st_mode)) return EntryKind::kFolder;
  return EntryKind::kOther;
}

bool SameFile(const char* a, const char* b) {
  struct stat sa, sb;
  if (::stat(a, &sa) != 0 || ::stat(b, &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool CanListFolder(const char* folder) {
  DIR* dir = ::opendir(*folder ? folder : ".");
  if (!dir) return false;
  ::closedir(dir);
  return true;
}

bool RenameToNew(const char* from, const char* to) {
  // A second name, then the first removed: link never replaces an existing
  // file, where rename would.
  if (::link(from, to) == 0) return ::unlink(from) == 0;
  if (errno == EEXIST) return false;
  // File systems without hard links: rename, having looked first.
  struct stat there;
  if (::lstat(to, &there) == 0) return false;
  return ::rename(from, to) == 0;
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

namespace {

// $HOME without a trailing '/' (but "/" itself), when it is absolute.
bool HomeFolder(std::string* out) {
  const char* home = std::getenv("HOME");
  if (!home || !IsAbsolutePath(home)) return false;
  std::string text = home;
  if (text.size() > 1 && text.back() == '/') text.pop_back();
  *out = std::move(text);
  return true;
}

// The desktop's base directory named by variable, else home + fallback: a
// relative value is to be ignored.
bool BaseFolder(const char* variable, const char* fallback, std::string* out) {
  const char* value = std::getenv(variable);
  if (value && IsAbsolutePath(value)) {
    *out = value;
    return true;
  }
  std::string home;
  if (!HomeFolder(&home)) return false;
  if (home.back() != '/') home += '/';
  *out = home + fallback;
  return true;
}

}  // namespace

bool UserDataFolder(std::string* out) { return BaseFolder("XDG_DATA_HOME", ".local/share", out); }

bool UserConfigFolder(std::string* out) { return BaseFolder("XDG_CONFIG_HOME", ".config", out); }

bool UserDocumentsFolder(std::string* out) {
  const char* documents = std::getenv("XDG_DOCUMENTS_DIR");
  if (documents && IsAbsolutePath(documents)) {
    *out = documents;
    return true;
  }
  std::string homeText, config;
  if (!HomeFolder(&homeText) || !UserConfigFolder(&config)) return false;
  // The desktop's own choice, kept in user-dirs.dirs as a line
  // XDG_DOCUMENTS_DIR="$HOME/Documents" (a path relative to $HOME, or absolute).
  const std::string dirs = config + "/user-dirs.dirs";
  if (std::FILE* file = std::fopen(dirs.c_str(), "r")) {
    char line[4096];
    std::string found;
    while (std::fgets(line, sizeof line, file)) {
      std::string text = line;
      const std::string key = "XDG_DOCUMENTS_DIR=\"";
      if (text.compare(0, key.size(), key) != 0) continue;
      const size_t close = text.find('"', key.size());
      if (close == std::string::npos) continue;
      std::string value = text.substr(key.size(), close - key.size());
      if (value.compare(0, 5, "$HOME") == 0) value = homeText + value.substr(5);
      if (IsAbsolutePath(value)) found = value;
    }
    std::fclose(file);
    if (!found.empty()) {
      *out = std::move(found);
      return true;
    }
  }
  *out = homeText + "/Documents";
  return true;
}

bool UserCacheFolder(std::string* out) { return BaseFolder("XDG_CACHE_HOME", ".cache", out); }

bool FileStamp(const char* path, uint64_t* length, int64_t* modified) {
  struct stat st;
  if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  *length = static_cast<uint64_t>(st.st_size);
  *modified = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return true;
}

}  // namespace platform
