#include "print/PdfText.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "platform/Text.h"

namespace print {
namespace {

// Helvetica's advance widths in thousandths of the size, for ' ' to '~'.
constexpr uint16_t kHelvetica[95] = {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,  //  !"#$%&'()*+,-./
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,  // 0-9 :;<=>?
    1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,  // @A-O
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,  // P-Z [\]^_
    333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,  // `a-o
    556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584,       // p-z {|}~
};
constexpr char32_t kDegree = 0xB0;  // WinAnsiEncoding has it at the same code
constexpr uint16_t kDegreeWidth = 400;
constexpr char32_t kInvalid = 0xFFFFFFFF;

// The character at text[*at], moving *at past it; kInvalid for a byte
// that begins no well-formed UTF-8 character (that byte is passed over).
char32_t NextChar(std::string_view text, size_t* at) {
  char32_t c = 0;
  const size_t length = platform::DecodeUtf8(text, *at, &c);
  *at += length ? length : 1;
  return length ? c : kInvalid;
}

// kInvalid lies above 0xFFFF, so malformed input fails here without a test of its own. The same
// bound keeps AppendHex to four digits.
bool Printable(char32_t c) { return c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0) && c <= 0xFFFF; }

// Set in Helvetica rather than the CJK font.
bool Latin(char32_t c) { return (c >= 0x20 && c < 0x7F) || c == kDegree; }

void AppendHex(std::string* s, char32_t c) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(c));
  *s += hex;
}

}  // namespace

std::string TextString(std::string_view utf8) {
  bool ascii = true;
  for (const char c : utf8) ascii = ascii && c >= ' ' && c <= '~';
  if (ascii) return Literal(utf8);
  std::string s = "<FEFF";
  for (size_t at = 0; at < utf8.size();) {
    const char32_t c = NextChar(utf8, &at);
    // Up to U+FFFF a character is one UTF-16 unit, so no surrogate pairs are needed.
    if (Printable(c)) AppendHex(&s, c);
  }
  return s + ">";
}

bool PrintableText(std::string_view utf8) {
  for (size_t at = 0; at < utf8.size();) {
    if (!Printable(NextChar(utf8, &at))) return false;
  }
  return true;
}

double TextWidth(std::string_view utf8, double size) {
  double thousandths = 0;
  for (size_t at = 0; at < utf8.size();) {
    const char32_t c = NextChar(utf8, &at);
    if (!Printable(c)) continue;
    // Printable has already ruled out anything below the space, so the table index stays within 0
    // to 94. "10°" at size 7 is (556 + 556 + 400) * 7 / 1000 = 10.584 points.
    thousandths += c == kDegree ? kDegreeWidth : c < 0x7F ? kHelvetica[c - ' '] : 1000;
  }
  return thousandths * size / 1000.0;
}

std::string Text(double x, double y, double size, std::string_view utf8, Align align) {
  if (align == Align::kCentre) x -= TextWidth(utf8, size) / 2;
  if (align == Align::kRight) x -= TextWidth(utf8, size);
  // Runs of one font each; Tj moves the text position past what it shows,
  // so they follow each other without positions of their own.
  std::string runs;
  bool first = true, latin = true;
  std::string run;
  // Writes the pending run in the font that latin names; only the first run opens the text object
  // and sets the position.
  auto flush = [&]() {
    if (run.empty()) return;
    const std::string font = std::string(latin ? "/F1 " : "/F2 ") + Num(size) + " Tf ";
    if (first) {
      runs = "BT " + font + Num(x) + " " + Num(y) + " Td ";
      first = false;
    } else {
      runs += font;
    }
    runs += latin ? Literal(run) + " Tj " : "<" + run + "> Tj ";
    run.clear();
  };
  for (size_t at = 0; at < utf8.size();) {
    const char32_t c = NextChar(utf8, &at);
    if (!Printable(c)) continue;
    if (Latin(c) != latin) {
      // The old run must go out before latin changes, since flush picks font and string form from
      // it.
      flush();
      latin = Latin(c);
    }
    if (!latin) {
      AppendHex(&run, c);
    } else if (c == kDegree) {
      run += '\xB0';  // WinAnsiEncoding's degree sign
    } else {
      run += static_cast<char>(c);
    }
  }
  flush();
  // With no printable character no text object was opened, so none is closed.
  return first ? std::string() : runs + "ET\n";
}

bool UsesCjkFont(std::string_view content) { return content.find("/F2 ") != std::string_view::npos; }

void CollectCjkCodes(std::string_view content, std::vector<char16_t>* codes) {
  // Text writes /F2's runs, and only those, as hex strings: "<4E03661F> Tj".
  auto hex = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
  for (size_t at = content.find('<'); at != std::string_view::npos; at = content.find('<', at)) {
    const size_t end = content.find('>', at);
    if (end == std::string_view::npos) break;
    if (content.substr(end, 5) == "> Tj " && content[at + 1] != '<') {
      for (size_t i = at + 1; i + 4 <= end; i += 4) {
        const auto code = static_cast<char16_t>(hex(content[i]) << 12 | hex(content[i + 1]) << 8 |
                                                hex(content[i + 2]) << 4 | hex(content[i + 3]));
        const auto place = std::lower_bound(codes->begin(), codes->end(), code);
        if (place == codes->end() || *place != code) codes->insert(place, code);
      }
    }
    at = end;
  }
}

}  // namespace print
