// The POSIX half of platform/Fonts.h: the packaged font files by their
// paths, read by positioned reads.
#include "platform/Fonts.h"

#include "platform/File.h"

namespace platform {

// Picks the first of two fixed font paths that opens and is not empty, and moves the open file and
// its length into the caller's FontFile. Later reads each name their own offset through that kept
// handle.
struct FontFile::System {
  File file;
};

FontFile::FontFile() = default;
FontFile::~FontFile() = default;
FontFile::FontFile(FontFile&& other) noexcept = default;
FontFile& FontFile::operator=(FontFile&& other) noexcept = default;

bool FontFile::ReadAt(uint64_t offset, void* out, size_t n) const {
  size_t got = 0;
  // A font never opened has a null system_ and reads false, as does a range that runs past the
  // end.
  return system_ && ReadFullyAt(system_->file, offset, out, n, &got) && got == n;
}

bool OpenChineseFont(FontFile* font, std::string* family) {
  static const struct {
    const char* path;
    const char* family;
  } kFonts[] = {
      {"/usr/share/fonts/truetype/arphic/uming.ttc", "UMing TW"},
      {"/usr/share/fonts/truetype/arphic/ukai.ttc", "UKai TW"},
  };
  for (const auto& f : kFonts) {
    auto system = std::make_unique<FontFile::System>();
    uint64_t length = 0;
    // Nothing reaches font or family until a candidate passes.
    if (!OpenForRead(f.path, &system->file, &length) || length == 0) continue;
    font->system_ = std::move(system);
    font->length_ = length;
    *family = f.family;
    return true;
  }
  return false;
}

}  // namespace platform
