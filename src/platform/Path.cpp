#include "platform/Path.h"

#include "platform/Text.h"

namespace platform {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// A drive is a one-byte character followed by a colon: in a legacy text a
// colon after a lead byte is that character's second byte.
size_t DriveLength(std::string_view path, bool utf8) {
  return path.size() >= 2 && path[1] == ':' && CharacterLength(path, 0, utf8) == 1 ? 2 : 0;
}

// The walk of a legacy text goes by whole characters, so that the second
// byte of a double-byte character (0x5C in many Big5 characters) is never
// taken for a backslash. In UTF-8 no byte of a multibyte character is below
// 0x80, so the last separator byte is the last separator.
size_t FolderLength(std::string_view path) {
  // Most paths are settled by their last separator byte alone: past any
  // drive, and after a byte that cannot begin a double-byte character (no
  // lead byte is below 0x80), it is the last separator in either reading.
  size_t last = path.size();
  while (last > 0 && !IsSeparator(path[last - 1])) --last;
  if (last >= 3 && static_cast<unsigned char>(path[last - 2]) < 0x80) return last;
  const bool utf8 = IsUtf8(path);
  size_t folder = DriveLength(path, utf8);
  if (utf8) {
    for (size_t at = path.size(); at > folder; --at) {
      if (IsSeparator(path[at - 1])) return at;
    }
    return folder;
  }
  for (size_t at = folder; at < path.size();) {
    const size_t n = CharacterLength(path, at, false);
    if (n == 1 && IsSeparator(path[at])) folder = at + 1;
    at += n;
  }
  return folder;
}

bool EndsInSeparator(std::string_view text) {
  if (text.empty()) return false;
  if (IsUtf8(text)) return IsSeparator(text.back());
  size_t last = 0;
  for (size_t at = 0; at < text.size(); at += CharacterLength(text, at, false)) last = at;
  return last == text.size() - 1 && IsSeparator(text[last]);
}

}  // namespace

PathParts SplitPath(std::string_view path) {
  PathParts parts;
  const size_t driveEnd = DriveLength(path, IsUtf8(path));
  const size_t dirEnd = FolderLength(path);
  parts.drive = path.substr(0, driveEnd);
  parts.dir = path.substr(driveEnd, dirEnd - driveEnd);
  std::string_view name = path.substr(dirEnd);
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) {
    parts.fname = name;
  } else {
    parts.fname = name.substr(0, dot);
    parts.ext = name.substr(dot);
  }
  return parts;
}

std::string MakePath(std::string_view drive, std::string_view dir, std::string_view fname,
                     std::string_view ext) {
  std::string out;
  out.reserve(drive.size() + dir.size() + fname.size() + ext.size() + 3);
  if (!drive.empty()) {
    out += drive[0];
    out += ':';
  }
  if (!dir.empty()) {
    out += dir;
    if (!EndsInSeparator(dir)) out += '\\';
  }
  out += fname;
  if (!ext.empty()) {
    if (ext[0] != '.') out += '.';
    out += ext;
  }
  return out;
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string out(folder);
  if (!folder.empty() && !EndsInSeparator(folder)) out += kNativeSeparator;
  out += name;
  return out;
}

std::string FolderText(std::string_view path) {
  return std::string(path.substr(0, FolderLength(path)));
}

std::string_view FileNameOf(std::string_view path) { return path.substr(FolderLength(path)); }

// Both paths are read the same way and share the folder's bytes, so both find
// the same characters there, its last a separator after any drive (a folder
// of two bytes or more holds the colon of any drive); with no separator
// byte after it, path has no later separator character either.
bool PlainlyInFolder(std::string_view path, bool pathUtf8, std::string_view folder,
                     bool folderUtf8) {
  if (pathUtf8 != folderUtf8 || folder.size() < 2 || !IsSeparator(folder.back())) return false;
  if (path.size() < folder.size() || path.compare(0, folder.size(), folder) != 0) return false;
  for (size_t at = folder.size(); at < path.size(); ++at) {
    if (IsSeparator(path[at])) return false;
  }
  return true;
}

}  // namespace platform
