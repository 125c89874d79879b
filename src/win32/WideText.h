// UTF-8, the program's own text, to and from the UTF-16 that the wide
// Windows calls speak.
#pragma once

#include <string>
#include <string_view>

namespace win32 {

// A text that is valid UTF-8 is read as UTF-8; any other is read in the
// system's ANSI code page, as the earlier tool's narrow texts were written.
std::wstring Widen(std::string_view text);

// Always UTF-8; a lone surrogate becomes U+FFFD.
std::string Narrow(std::wstring_view text);

}  // namespace win32
