// Text comparison and number reading with the tool's own rules, independent
// of the process locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

// The byte with only the capitals A to Z folded to lower case: the tool's one
// rule for comparing names, whatever the locale.
constexpr unsigned char FoldAscii(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

// Byte-by-byte comparison in which only the capitals A to Z are folded to
// lower case; bytes compare as unsigned, and a prefix sorts first. Returns a
// negative number, 0 or a positive number.
int CompareNoCase(std::string_view a, std::string_view b);
inline bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

// Paths and folder texts are bytes. A text that is valid UTF-8 is taken as
// UTF-8; any other text is taken as written in the legacy double-byte code
// page of the earlier Windows tool's catalogues (docs/formats/stbdb.md), in
// which a lead byte and the byte after it are one character, even when that
// second byte is '\' or '/'.

// The code point of the well-formed UTF-8 character at text[at] (< size)
// and its length in bytes; 0, *cp untouched, for a byte that begins none
// (a continuation byte, an overlong form, a surrogate, beyond U+10FFFF, or
// a character cut short by the end of text).
size_t DecodeUtf8(std::string_view text, size_t at, char32_t* cp);

// Whether text is well-formed UTF-8 (no overlong forms, no surrogates, nothing
// beyond U+10FFFF). Plain ASCII is.
bool IsUtf8(std::string_view text);

// Whether byte begins a two-byte character of the legacy code page: the
// system's ANSI code page on Windows, Big5 (0x81 to 0xFE) elsewhere, so that
// both builds read a legacy catalogue alike.
bool IsLegacyLeadByte(unsigned char byte);

// The length in bytes of the character that starts at `at` (< text.size()),
// by the encoding that IsUtf8(text) chose (pass its result as utf8). A lead
// byte at the very end counts as one byte.
size_t CharacterLength(std::string_view text, size_t at, bool utf8);

// Whether needle occurs in haystack, case counted, at a position where a
// character of haystack begins: a match never starts on a UTF-8 continuation
// byte or on the second byte of a double-byte character.
bool ContainsAtCharacter(std::string_view haystack, std::string_view needle);

// Reads a number as the dialog's fields are read: blanks are skipped, an
// optional minus sign is taken, then decimal digits up to the first other
// character. No digits, or a value outside the signed 32-bit range, give 0.
int32_t ReadDialogInt(std::string_view text);

}  // namespace platform
