// The path splitter and joiner, and the auto name built on them: every text
// splits into parts that join back to the same text, and an auto name keeps
// the folder and extension and stays within the path limit.
#include <cstdint>
#include <string>

#include "compose/AutoName.h"
#include "platform/Bytes.h"
#include "platform/Path.h"
#include "platform/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path(reinterpret_cast<const char*>(data), size);
  const platform::PathParts p = platform::SplitPath(path);
  if (p.drive + p.dir + p.fname + p.ext != path) __builtin_trap();
  if (platform::MakePath(p.drive, p.dir, p.fname, p.ext) != path) __builtin_trap();
  if (platform::FolderText(path) + std::string(platform::FileNameOf(path)) != path) __builtin_trap();
  // No separator character in the extension. In a legacy double-byte text a
  // '/' or '\\' byte may be the second byte of a character, which is no
  // separator: only whole characters count.
  // The walk starts where the name does, a character's first byte.
  const bool utf8 = platform::IsUtf8(path);
  const size_t extStart = path.size() - p.ext.size();
  for (size_t at = p.drive.size() + p.dir.size(); at < path.size();) {
    const size_t n = platform::CharacterLength(path, at, utf8);
    if (at >= extStart && n == 1 && (path[at] == '/' || path[at] == '\\')) __builtin_trap();
    at += n;
  }

  // The last 16 bytes, when there are that many, give the rectangle.
  if (size < 16) return 0;
  const uint8_t* n = data + size - 16;
  const std::string text = path.substr(0, size - 16);
  std::string named = "unchanged";
  if (BuildAutoName(text, platform::LoadLE32s(n), platform::LoadLE32s(n + 4), platform::LoadLE32s(n + 8),
                    platform::LoadLE32s(n + 12), &named)) {
    // The folder and extension are kept byte for byte. Splitting the new
    // name again need not give the same parts: replacing the file name can
    // turn a text that was not UTF-8 into one that is, and the two read
    // their characters differently.
    const platform::PathParts before = platform::SplitPath(text);
    const std::string head = before.drive + before.dir;
    if (named.size() > 259 || named.compare(0, head.size(), head) != 0 ||
        named.size() < head.size() + before.ext.size() ||
        named.compare(named.size() - before.ext.size(), before.ext.size(), before.ext) != 0) {
      __builtin_trap();
    }
  } else if (named != "unchanged") {
    __builtin_trap();
  }
  return 0;
}
