#include "platform/Path.h"

namespace platform {
namespace {

// In UTF-8 neither separator byte can occur inside a multi-byte character,
// so a byte scan finds only whole separators.
bool IsSeparator(char c) { return c == '/' || c == '\\'; }

size_t DriveLength(std::string_view path) { return path.size() >= 2 && path[1] == ':' ? 2 : 0; }

size_t FolderLength(std::string_view path) {
  for (size_t i = path.size(); i > DriveLength(path); --i) {
    if (IsSeparator(path[i - 1])) return i;
  }
  return DriveLength(path);
}

}  // namespace

PathParts SplitPath(std::string_view path) {
  PathParts parts;
  const size_t driveEnd = DriveLength(path);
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
    if (!IsSeparator(dir.back())) out += '\\';
  }
  out += fname;
  if (!ext.empty()) {
    if (ext[0] != '.') out += '.';
    out += ext;
  }
  return out;
}

std::string FolderText(std::string_view path) { return std::string(path.substr(0, FolderLength(path))); }

std::string_view FileNameOf(std::string_view path) { return path.substr(FolderLength(path)); }

}  // namespace platform
