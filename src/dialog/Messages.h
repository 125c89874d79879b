// The dialog's two string resources, by number, and their texts. The Win32
// resource script holds the same table; a test keeps the two alike.
#pragma once

#include <string_view>

inline constexpr int IDS_NO_MAP = 1;  // the rectangle meets no catalogued tile
inline constexpr int IDS_SAVED = 2;   // the map was written

// The text of a string resource, or an empty text for an unknown number.
std::string_view MessageText(int id);
