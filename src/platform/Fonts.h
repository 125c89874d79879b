// The system's fonts, as far as the core needs them: a Traditional Chinese
// face whose outlines a sheet embeds for its Chinese text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// A font file of the system, open to be read piece by piece: a collection
// is some 20 MB, of which a subset needs a few tables' worth. Closed on
// destruction; used on the thread that opened it.
class FontFile {
 public:
  FontFile();
  ~FontFile();
  FontFile(FontFile&& other) noexcept;
  FontFile& operator=(FontFile&& other) noexcept;

  // The file's length in bytes; 0 while none is open.
  uint64_t Length() const { return length_; }
  // Exactly n bytes from offset on into out. False when the file holds
  // fewer there or the system fails; out is then unspecified.
  bool ReadAt(uint64_t offset, void* out, size_t n) const;

 private:
  friend bool OpenChineseFont(FontFile* font, std::string* family);
  struct System;  // each system's half: what it holds of an open font
  std::unique_ptr<System> system_;
  uint64_t length_ = 0;
};

// The font file of the system (or collection) that has Traditional Chinese
// glyphs, and the family name of the face meant within it. On Linux the
// Ming face of Debian's fonts-arphic-uming (its TW face), else its Kai; on
// Windows the first installed of PMingLiU, MingLiU, Microsoft JhengHei and
// DFKai-SB, read through the system's GetFontData. False, the outputs
// untouched, when the system has none.
bool OpenChineseFont(FontFile* font, std::string* family);

}  // namespace platform
