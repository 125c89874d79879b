// What the core and the front ends ask of the file system besides reading
// and writing files: what lies at a path, whether two paths name one file,
// whether a path is absolute, making it so, moving a file aside, creating
// folders and the user's own folders. Paths are bytes as everywhere in the core (UTF-8, or the
// legacy code page: platform/Text.h).
#pragma once

#include <string>
#include <string_view>

namespace platform {

enum class EntryKind {
  kMissing,  // nothing there, or nothing the system lets us see
  kFile,     // a regular file
  kFolder,
  kOther,  // a device, pipe, socket or anything else
};

// What lies at path now, links followed.
EntryKind KindOf(const char* path);

// Whether both paths name one existing entry, links followed (the same
// device and file number), however each is spelt. False when either is
// missing.
bool SameFile(const char* a, const char* b);

// Whether the folder's entries may be listed: it exists, is a folder and
// the system lets us read it. An empty folder text is the current folder.
bool CanListFolder(const char* folder);

// Gives the file at `from` the new name `to`, which must not exist yet: an
// existing `to` is never replaced, and the call then fails.
bool RenameToNew(const char* from, const char* to);

// Whether path names the same entry from any current folder. POSIX: it
// starts with '/'. Windows: a drive with a separator ("C:\", "C:/") or two
// separators (a network share "\\server\share\"); "tiles\", "\tiles" and
// "C:tiles" depend on the current folder or drive and are relative.
bool IsAbsolutePath(std::string_view path);

// The path made absolute against the current folder (on Windows the current
// folder of the drive it names), in the system's form. On failure *out is
// untouched.
bool MakeAbsolutePath(std::string_view path, std::string* out);

// Creates the folder and any missing parents. True when it is a folder
// afterwards, whether it was made now or existed.
bool CreateFolders(std::string_view path);

// The folder where the user's programs keep their data. POSIX: $XDG_DATA_HOME when it is absolute,
// else $HOME/.local/share (a relative or empty $HOME fails). Windows: %LOCALAPPDATA% when it is
// absolute. On failure *out is untouched.
bool UserDataFolder(std::string* out);

// The folder where the user's programs keep their settings. POSIX:
// $XDG_CONFIG_HOME when it is absolute, else $HOME/.config (a relative or
// empty $HOME fails). Windows: the roaming application data known folder.
// On failure *out is untouched.
bool UserConfigFolder(std::string* out);

// The folder for the user's documents. POSIX: $XDG_DOCUMENTS_DIR when it is
// absolute, else the XDG_DOCUMENTS_DIR line of UserConfigFolder's
// user-dirs.dirs, else $HOME/Documents. Windows: the Documents
// known folder. On failure *out is untouched.
bool UserDocumentsFolder(std::string* out);

// The folder where the user's programs keep what they can make again.
// POSIX: $XDG_CACHE_HOME when it is absolute, else $HOME/.cache. Windows:
// %LOCALAPPDATA%, as UserDataFolder. On failure *out is untouched.
bool UserCacheFolder(std::string* out);

// A regular file's length and the time it was last written (nanoseconds
// since 1970 on POSIX, 100-nanosecond ticks since 1601 on Windows), links
// followed: what tells that a file changed without reading it. False, the
// outputs untouched, for anything but a regular file that is there.
bool FileStamp(const char* path, uint64_t* length, int64_t* modified);

}  // namespace platform
