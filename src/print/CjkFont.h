// The font of a print's text that is not Latin (/F2, print/PdfText.h): a
// Type0 font whose codes are the characters' UCS-2 values, Identity-H, each
// code its own CID. Its glyphs are a subset of the system's Traditional
// Chinese font (platform/Fonts.h) embedded as a CIDFontType2, with a
// ToUnicode map so that the text stays searchable
// (docs/formats/pdf.md#fonts, docs/formats/truetype.md).
#pragma once

#include <cstdint>
#include <span>

#include "pdf/PdfWriter.h"

namespace print {

// Writes object n, the font for these codes (sorted, each once), and the
// objects it refers to. Where the system has no Chinese font, the font is
// named only (MSung-Light, Adobe-CNS1), for the reader to substitute.
bool WriteCjkFont(pdf::PdfWriter& pdf, uint32_t n, std::span<const char16_t> codes);

}  // namespace print
