// A subset of a TrueType font for embedding (docs/formats/truetype.md): of
// one face of a font file or collection, only the glyphs of the characters a
// PDF sets (and the glyphs their composites are made of), renumbered from 1,
// in a font file of just the tables a PDF reader needs of a CIDFontType2's
// FontFile2: head, hhea, maxp, hmtx, loca, glyf, and cvt, fpgm, prep when
// the face has them. Every table is read field by field, big-endian, each
// offset and length checked against the file before it is used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pdf {

struct FontSubset {
  std::vector<uint8_t> file;  // the subset font, a TrueType file
  // For each code asked for, in order: its glyph in the subset (0, the
  // missing glyph, when the face has none) and advance in 1/1000 em.
  std::vector<uint16_t> glyphs;
  std::vector<uint16_t> widths;
  std::string name;  // the face's PostScript name, or its family name, letters and digits only
  // In 1/1000 em: the face's bounding box, ascent and descent.
  int32_t bbox[4] = {0, 0, 0, 0};
  int32_t ascent = 0, descent = 0;
};

// Where the subsetter reads a font file: by offset, so that of a collection
// of some 20 MB only the pages that hold what a subset needs are read.
class FontBytes {
 public:
  virtual ~FontBytes() = default;
  virtual uint64_t Length() const = 0;
  // Exactly n bytes from offset on into out; false when they cannot be had.
  virtual bool ReadAt(uint64_t offset, void* out, size_t n) = 0;
};

// The face of font (a .ttf, or a .ttc collection) whose family name ends
// with preferredFamily, else its first; the subset for the characters codes
// (Unicode, up to U+FFFF). Returns false, *out untouched, for bytes that are
// no TrueType font with glyf outlines, whose tables do not fit the file, or
// that cannot be read.
bool SubsetTrueType(FontBytes& font, std::string_view preferredFamily,
                    std::span<const char16_t> codes, FontSubset* out);
// The same of a font file in memory.
bool SubsetTrueType(std::span<const uint8_t> font, std::string_view preferredFamily,
                    std::span<const char16_t> codes, FontSubset* out);

}  // namespace pdf
