// The POSIX half of platform/Fonts.h: the packaged font files by their paths.
#include "platform/Fonts.h"

#include "platform/File.h"

namespace platform {

bool ReadChineseFont(std::vector<uint8_t>* bytes, std::string* family) {
  static const struct {
    const char* path;
    const char* family;
  } kFonts[] = {
      {"/usr/share/fonts/truetype/arphic/uming.ttc", "UMing TW"},
      {"/usr/share/fonts/truetype/arphic/ukai.ttc", "UKai TW"},
  };
  for (const auto& font : kFonts) {
    File file;
    uint32_t length = 0;
    if (!OpenForRead(font.path, &file) || !FileLength32(file, &length) || length == 0) continue;
    std::vector<uint8_t> read(length);
    size_t got = 0;
    if (!ReadFully(file, read.data(), read.size(), &got) || got != read.size()) continue;
    *bytes = std::move(read);
    *family = font.family;
    return true;
  }
  return false;
}

}  // namespace platform
