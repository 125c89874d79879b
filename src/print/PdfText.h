// Text as a page's content stream sets it. Latin text is set
// in Helvetica (/F1, one of the standard fonts, not embedded); any other
// character in the Type0 font /F2 that names a Traditional Chinese font
// without embedding it (docs/formats/pdf.md#fonts), so that a reader
// substitutes one of its own. Text is UTF-8 throughout.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pdf/PdfSyntax.h"

namespace print {

using pdf::Literal;
using pdf::Num;

// A text string for the document's information (its title): a literal for
// ASCII, else UTF-16BE with its byte order mark, in hex.
std::string TextString(std::string_view utf8);

// Whether the text can be set on one line: well-formed UTF-8 of characters
// up to U+FFFF, none of them a control character.
bool PrintableText(std::string_view utf8);

// Width in points at this size: Helvetica's widths for ASCII and the degree
// sign, one em for every other character (CJK glyphs are square).
double TextWidth(std::string_view utf8, double size);

enum class Align { kLeft, kCentre, kRight };

// The text with its reference point at (x, y), aligned there; ASCII runs in
// /F1, the others in /F2. Characters PrintableText refuses are left out.
std::string Text(double x, double y, double size, std::string_view utf8, Align align);

// Whether content uses /F2, so that the page must name it.
bool UsesCjkFont(std::string_view content);

// Adds to *codes, kept sorted and each once, the UCS-2 codes that content's
// text sets in /F2: what the font must hold (print/CjkFont.h).
void CollectCjkCodes(std::string_view content, std::vector<char16_t>* codes);

}  // namespace print
