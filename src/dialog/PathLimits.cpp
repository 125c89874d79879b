/*
 * Derives folders from chosen paths and shortens text, counting in bytes.
 */
#include "dialog/PathLimits.h"

#include <utility>

#include "platform/Path.h"

bool FolderOfChosenFile(std::string_view path, std::string* out) {
  const platform::PathParts parts = platform::SplitPath(path);
  if (parts.dir.size() > platform::kMaxFolderBytes) return false;
  std::string folder = platform::MakePath(parts.drive, parts.dir, "", "");
  if (folder.size() > platform::kMaxPathBytes) return false;
  *out = std::move(folder);
  return true;
}

std::string_view CutToBytes(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  // Steps back while the first dropped byte is a continuation byte: "公尺" cut to 4 bytes ends at 3,
  // keeping "公".
  size_t end = maxBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}
