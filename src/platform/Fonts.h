// The system's fonts, as far as the core needs them: a Traditional Chinese
// face whose outlines a sheet embeds for its Chinese text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The bytes of a TrueType font file (or collection) of the system that has
// Traditional Chinese glyphs, and the family name of the face meant within
// it. On Linux the Ming face of Debian's fonts-arphic-uming (its TW face),
// else its Kai; on Windows the first installed of PMingLiU, MingLiU,
// Microsoft JhengHei and DFKai-SB, read through the system's GetFontData.
// False, the outputs untouched, when the system has none.
bool ReadChineseFont(std::vector<uint8_t>* bytes, std::string* family);

}  // namespace platform
