// The dialog's number reading, against a second reading built on from_chars.
#include <charconv>
#include <cstdint>
#include <string_view>

#include "platform/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  size_t i = text.find_first_not_of(" \t");
  // Text of blanks alone leaves an empty range at the end, and the expected value stays 0.
  if (i == std::string_view::npos) i = text.size();
  size_t end = i + (i < text.size() && text[i] == '-');
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  int32_t expected = 0;
  int32_t parsed = 0;
  const auto [ptr, ec] = std::from_chars(text.data() + i, text.data() + end, parsed);
  // A lone '-' or a number beyond int32_t leaves 0, while trailing text is ignored: " -12x" gives
  // -12, "2147483648" gives 0.
  if (ec == std::errc() && ptr == text.data() + end) expected = parsed;
  if (platform::ReadDialogInt(text) != expected) __builtin_trap();
  return 0;
}
