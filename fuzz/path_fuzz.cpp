// The path splitter and joiner: every text splits into parts that join back
// to the same text.
#include <cstdint>
#include <string>

#include "platform/Path.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path(reinterpret_cast<const char*>(data), size);
  const platform::PathParts p = platform::SplitPath(path);
  if (p.drive + p.dir + p.fname + p.ext != path) __builtin_trap();
  if (platform::MakePath(p.drive, p.dir, p.fname, p.ext) != path) __builtin_trap();
  if (platform::FolderText(path) + std::string(platform::FileNameOf(path)) != path) __builtin_trap();
  if (p.ext.find_first_of("/\\") != std::string::npos) __builtin_trap();
  return 0;
}
