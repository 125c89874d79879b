// Numbers and strings as PDF objects and content streams write them
// (docs/formats/pdf.md).
#pragma once

#include <string>
#include <string_view>

namespace pdf {

// A number as PDF content takes it: fixed point, three decimals at most, no
// exponent.
std::string Num(double v);

// A PDF literal string: printable ASCII as it is, bytes above 127 (a
// WinAnsiEncoding character) as octal escapes.
std::string Literal(std::string_view text);

}  // namespace pdf
