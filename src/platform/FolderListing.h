// Listing the entries of one folder whose names match a wildcard, the way the
// tool's folder scan needs it: begin (failing when nothing matches), step
// with a look-ahead that tells whether another entry follows, the current
// name, end.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Whether name matches wildcard: '*' matches any run of bytes (the empty run
// too), every other byte matches itself with only A to Z folded to lower case.
bool MatchesWildcard(std::string_view wildcard, std::string_view name);

class FolderListing {
 public:
  FolderListing() = default;
  ~FolderListing();
  FolderListing(const FolderListing&) = delete;
  FolderListing& operator=(const FolderListing&) = delete;

  // Starts listing the entries that match pattern: a folder text, then a
  // wildcard. On POSIX the folder is read up to the pattern's last '/' (the
  // current folder without one). The tool's folder texts may also end in '\', which
  // the system takes as part of a name: text between the last '/' and the
  // last '\' is a prefix that entry names must begin with, byte for byte, and
  // Name() gives what follows it, so that the folder text plus Name() is
  // always the entry's path. On Windows both '/' and '\' end the folder text,
  // as they do for the system, and names come back as UTF-8 whatever the
  // folder's code page; the wildcard is matched by MatchesWildcard on both
  // systems (Windows' own matcher would also match the short 8.3 names, so
  // that "*.stb" took "a.stbx"). Every kind of entry is listed (files, folders,
  // links, hidden names) except "." and "..". Fails, leaving the listing
  // ended, when the folder cannot be read or no entry matches.
  bool Begin(std::string_view pattern);

  // Moves to the next matching entry. Returns whether a further one follows
  // it; after false, Name still gives the entry just reached.
  bool Step();

  // The current entry's name without its folder. Empty before the first Step.
  const std::string& Name() const { return current_; }

  // Releases the folder. Safe to call more than once.
  void End();

 private:
  bool ReadAhead();

  void* dir_ = nullptr;   // the open DIR* or find HANDLE, opaque so callers need no system header
  std::string prefix_;    // what names begin with: the pattern between its last '/' and last '\'
  std::string wildcard_;  // matched against the rest of each name
  std::string current_;
  std::string next_;
  bool hasNext_ = false;
};

}  // namespace platform
