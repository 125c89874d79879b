// The POSIX half of platform/FolderListing.h.
#include "platform/FolderListing.h"

#include <dirent.h>

namespace platform {
namespace {

DIR* AsDir(void* p) { return static_cast<DIR*>(p); }

}  // namespace

// Splits the pattern in three: "cat/pre\*.db" opens "cat/", keeps "pre\" as the literal start and
// matches "*.db" against what follows. A backslash is an ordinary character in POSIX names, so
// entries can really begin with such a prefix.
bool FolderListing::Begin(std::string_view pattern) {
  End();
  const size_t slash = pattern.rfind('/');
  const std::string folder = slash == std::string_view::npos
                                 ? std::string(".")
                                 : std::string(pattern.substr(0, slash + 1));
  const std::string_view rest = pattern.substr(slash == std::string_view::npos ? 0 : slash + 1);
  const size_t backslash = rest.rfind('\\');
  prefix_ =
      backslash == std::string_view::npos ? std::string_view() : rest.substr(0, backslash + 1);
  wildcard_ = rest.substr(prefix_.size());
  dir_ = ::opendir(folder.c_str());
  if (!dir_) return false;
  current_.clear();
  // Reading one entry ahead lets a folder without a match fail here, just like one that cannot be
  // opened.
  if (!ReadAhead()) {
    End();
    return false;
  }
  return true;
}

// May be called repeatedly: the null dir_ prevents a second closedir.
void FolderListing::End() {
  if (dir_) ::closedir(AsDir(dir_));
  dir_ = nullptr;
  hasNext_ = false;
}

bool FolderListing::ReadAhead() {
  hasNext_ = false;
  if (!dir_) return false;
  // A read error ends the listing like its end: what was delivered stands.
  while (const dirent* entry = ::readdir(AsDir(dir_))) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (name.substr(0, prefix_.size()) != prefix_) continue;
    if (!MatchesWildcard(wildcard_, name.substr(prefix_.size()))) continue;
    // Stored without the prefix, and as a copy, because the next readdir may overwrite the entry.
    next_.assign(name.substr(prefix_.size()));
    hasNext_ = true;
    break;
  }
  return hasNext_;
}

}  // namespace platform
