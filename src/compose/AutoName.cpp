/*
 * Names a map after its rectangle and puts that name into the given path, writing *result only
 * once every length limit has been met.
 */
#include "compose/AutoName.h"

#include <cstdio>

#include "platform/Path.h"

int BuildAutoName(std::string_view path, int32_t x, int32_t y, int32_t w, int32_t h,
                  std::string* result) {
  // Division truncates toward zero: 5999 m and 5000 m both give 005.
  char name[64];
  // For x 5999, y 12000, w 10 and h 8 the name is 00510K00128K.
  const int n = std::snprintf(name, sizeof name, "%03d%dK%04d%dK", static_cast<int>(x / 1000),
                              static_cast<int>(w), static_cast<int>(y / 1000), static_cast<int>(h));
  if (n < 0 || static_cast<size_t>(n) >= sizeof name) return 0;

  const platform::PathParts parts = platform::SplitPath(path);
  if (parts.dir.size() > platform::kMaxFolderBytes ||
      parts.ext.size() > platform::kMaxExtensionBytes) {
    return 0;
  }
  std::string joined = platform::MakePath(parts.drive, parts.dir, name, parts.ext);
  if (joined.size() > platform::kMaxPathBytes) return 0;
  *result = std::move(joined);
  return 1;
}
