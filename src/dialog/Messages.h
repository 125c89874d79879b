// The dialog's two messages, by number, and their texts: the one table both
// front ends show them from.
#pragma once

#include <string_view>

inline constexpr int IDS_NO_MAP = 1;  // the rectangle meets no catalogued tile
inline constexpr int IDS_SAVED = 2;   // the map was written

// The text of a string resource, or an empty text for an unknown number.
std::string_view MessageText(int id);
