#include "pdf/PdfSyntax.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace pdf {

std::string Num(double v) {
  // A page's drawing takes a few hundred numbers, made on the band writer's
  // thread while the deflaters wait: thousandths counted in integers from
  // the double's own bits take a fraction of snprintf's time and round the
  // exact value half to even as printf's "%.3f" does. Below 2^53, v is
  // m 2^e exactly with m < 2^53 and e <= 0, so m × 1000 fits 64 bits;
  // larger numbers, and those not finite, go to snprintf.
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const int biased = static_cast<int>(bits >> 52 & 0x7ff);
  const uint64_t m = (bits & ((uint64_t{1} << 52) - 1)) | (biased > 0 ? uint64_t{1} << 52 : 0);
  const int shift = 1075 - (biased > 0 ? biased : 1);  // -e
  std::string s;
  if (shift >= 0) {
    const uint64_t scaled = m * 1000;
    // From 2^-64 on, v is below 2^-11: no thousandth.
    uint64_t thousandths = shift == 0 ? scaled : 0;
    if (shift > 0 && shift < 64) {
      thousandths = scaled >> shift;
      const uint64_t rest = scaled & ((uint64_t{1} << shift) - 1),
                     half = uint64_t{1} << (shift - 1);
      if (rest > half || (rest == half && (thousandths & 1) != 0)) ++thousandths;
    }
    if (thousandths == 0) return "0";
    if (bits >> 63) s = "-";
    s += std::to_string(thousandths / 1000);
    if (const uint64_t fraction = thousandths % 1000; fraction != 0) {
      const char digits[4] = {'.', static_cast<char>('0' + fraction / 100),
                              static_cast<char>('0' + fraction / 10 % 10),
                              static_cast<char>('0' + fraction % 10)};
      size_t n = 4;
      while (digits[n - 1] == '0') --n;
      s.append(digits, n);
    }
    return s;
  }
  char text[400];  // the largest double has 309 digits
  std::snprintf(text, sizeof text, "%.3f", v);
  s = text;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

std::string Literal(std::string_view text) {
  std::string s = "(";
  for (const char c : text) {
    if (static_cast<uint8_t>(c) >= 0x80) {
      char octal[8];
      std::snprintf(octal, sizeof octal, "\\%03o", static_cast<unsigned>(static_cast<uint8_t>(c)));
      s += octal;
      continue;
    }
    if (c == '(' || c == ')' || c == '\\') s += '\\';
    s += c;
  }
  return s + ")";
}

}  // namespace pdf
