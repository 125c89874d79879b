// Text comparison and number reading with the tool's own rules, independent
// of the process locale.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// Byte-by-byte comparison in which only the capitals A to Z are folded to
// lower case; bytes compare as unsigned, and a prefix sorts first. Returns a
// negative number, 0 or a positive number.
int CompareNoCase(std::string_view a, std::string_view b);
inline bool EqualsNoCase(std::string_view a, std::string_view b) { return CompareNoCase(a, b) == 0; }

// Whether needle occurs in haystack, case counted, at a position where a
// character begins: a match never starts on a UTF-8 continuation byte.
bool ContainsAtCharacter(std::string_view haystack, std::string_view needle);

// Reads a number as the dialog's fields are read: blanks are skipped, an
// optional minus sign is taken, then decimal digits up to the first other
// character. No digits, or a value outside the signed 32-bit range, give 0.
int32_t ReadDialogInt(std::string_view text);

}  // namespace platform
