/*
 * Checks and decodes UTF-8, steps through text by character, and compares, searches and reads
 * numbers from byte strings. DecodeUtf8 holds the rules for one character; IsUtf8 applies them
 * across a whole text, and ContainsAtCharacter uses that verdict to pick its way of searching.
 * Nothing is kept between calls. DecodeUtf8 and CharacterLength index text[at] unchecked, so
 * callers must keep at below text.size().
 */
#include "platform/Text.h"

#include <cstring>

namespace platform {
namespace {

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Whether the eight bytes at p are all ASCII.
bool IsAsciiWord(const char* p) {
  // Copied because p may be unaligned; byte order does not matter to the mask, which tests each
  // byte's top bit.
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return (word & 0x8080808080808080u) == 0;
}

}  // namespace

size_t DecodeUtf8(std::string_view text, size_t at, char32_t* cp) {
  const auto b = static_cast<unsigned char>(text[at]);
  size_t more = 0;
  char32_t code = 0, least = 0;
  if (b < 0x80) {
    *cp = b;
    return 1;
  } else if (b >= 0xC2 && b <= 0xDF) {
    more = 1, code = b & 0x1Fu, least = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    more = 2, code = b & 0x0Fu, least = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    more = 3, code = b & 0x07u, least = 0x10000;
  } else {
    return 0;
  }
  // Cannot wrap, since at < text.size().
  if (text.size() - at - 1 < more) return 0;
  for (size_t k = 1; k <= more; ++k) {
    if (!IsContinuationByte(text[at + k])) return 0;
    // Each byte adds six bits: E4 B8 AD goes 0x4, 0x138, 0x4E2D.
    code = (code << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3Fu);
  }
  // The lead byte alone does not rule these out: E0 80 80 decodes to 0, below its least of 0x800.
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  *cp = code;
  return more + 1;
}

bool IsUtf8(std::string_view text) {
  char32_t ignored;
  for (size_t i = 0; i < text.size();) {
    // Paths are mostly ASCII: eight bytes at a time while they are.
    if (text.size() - i >= 8 && IsAsciiWord(text.data() + i)) {
      i += 8;
      continue;
    }
    const size_t length = DecodeUtf8(text, i, &ignored);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

size_t CharacterLength(std::string_view text, size_t at, bool utf8) {
  if (utf8) {
    size_t n = 1;
    while (at + n < text.size() && IsContinuationByte(text[at + n])) ++n;
    return n;
  }
  return IsLegacyLeadByte(static_cast<unsigned char>(text[at])) && at + 1 < text.size() ? 2 : 1;
}

int CompareNoCase(std::string_view a, std::string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const int d = int{FoldAscii(a[i])} - int{FoldAscii(b[i])};
    if (d != 0) return d;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool ContainsAtCharacter(std::string_view haystack, std::string_view needle) {
  if (needle.size() > haystack.size()) return false;
  if (needle.empty()) return true;
  if (IsUtf8(haystack)) {
    // In well-formed UTF-8 every byte but a continuation byte begins a character.
    for (size_t at = haystack.find(needle); at != std::string_view::npos;
         at = haystack.find(needle, at + 1)) {
      if (!IsContinuationByte(haystack[at])) return true;
    }
    return false;
  }
  // Only a walk from the start finds the boundaries here: in A5 5C the second byte equals '\', but
  // the step of two passes over it.
  for (size_t at = 0; at + needle.size() <= haystack.size();
       at += CharacterLength(haystack, at, false)) {
    if (haystack.compare(at, needle.size(), needle) == 0) return true;
  }
  return false;
}

int32_t ReadDialogInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  const size_t firstDigit = i;
  // Accumulate the magnitude in 64 bits and stop as soon as it leaves the
  // 32-bit range, so no amount of digits can overflow.
  int64_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    // The extra 1 lets 2147483648 through for "-2147483648"; without a minus sign the range check
    // below turns it into 0.
    if (magnitude > int64_t{INT32_MAX} + 1) return 0;
  }
  if (i == firstDigit) return 0;
  const int64_t value = negative ? -magnitude : magnitude;
  if (value > INT32_MAX || value < INT32_MIN) return 0;
  return static_cast<int32_t>(value);
}

}  // namespace platform
