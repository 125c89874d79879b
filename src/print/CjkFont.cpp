/*
 * Writes the PDF objects of a Chinese font for a given set of UTF-16 codes. If an installed face
 * can be opened and subsetted, its subset is embedded, with tables that lead from a code to its
 * glyph, its advance and its Unicode value. Otherwise a font is only named and the reader supplies
 * it. Both ways use the object number the caller passes for the top font object, so pages can
 * refer to it without knowing which was taken.
 */
#include "print/CjkFont.h"

#include <cstdio>
#include <string>
#include <vector>

#include "pdf/TrueTypeSubset.h"
#include "platform/Fonts.h"

namespace print {
namespace {

std::string Ref(uint32_t n) { return std::to_string(n) + " 0 R"; }

// /DW: the advance of a glyph /W does not list, 1/1000 em.
constexpr uint16_t kDefaultWidth = 1000;

// Four digits as the CMap's two-byte codes need them; the mask keeps the text within the buffer.
std::string Hex4(unsigned v) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", v & 0xFFFF);
  return text;
}

// The font as readers substitute it, when the system has none to embed.
bool WriteNamedFont(pdf::PdfWriter& pdf, uint32_t n) {
  // The numbers are reserved first because each object names the next before that one is written.
  const uint32_t cid = pdf.Reserve(), descriptor = pdf.Reserve();
  // Adobe's Traditional Chinese character collection, Unicode in.
  return pdf.Object(n, "<< /Type /Font /Subtype /Type0 /BaseFont /MSung-Light /Encoding "
                       "/UniCNS-UCS2-H /DescendantFonts [" + Ref(cid) + "] >>") &&
         pdf.Object(cid, "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /MSung-Light "
                         "/CIDSystemInfo << /Registry (Adobe) /Ordering (CNS1) /Supplement 0 >> "
                         "/FontDescriptor " + Ref(descriptor) + " /DW 1000 >>") &&
         pdf.Object(descriptor, "<< /Type /FontDescriptor /FontName /MSung-Light /Flags 6 "
                                "/FontBBox [-160 -249 1015 1071] /ItalicAngle 0 /Ascent 880 "
                                "/Descent -120 /CapHeight 880 /StemV 93 >>");
}

bool WriteStream(pdf::PdfWriter& pdf, uint32_t n, const std::string& entries, const void* data,
                 size_t size) {
  return pdf.BeginStream(n, entries) && pdf.StreamData(data, size) && pdf.EndStream();
}

// The system's font as the subsetter reads it.
class SystemFont : public pdf::FontBytes {
 public:
  // Keeps a reference only, so the font file must outlive this adapter.
  explicit SystemFont(const platform::FontFile& file) : file_(file) {}
  uint64_t Length() const override { return file_.Length(); }
  bool ReadAt(uint64_t offset, void* out, size_t n) override {
    return file_.ReadAt(offset, out, n);
  }

 private:
  const platform::FontFile& file_;
};

}  // namespace

// The codes must be in ascending order: the last one is taken as the largest when the glyph map is
// sized. The subset's widths and glyphs are read by the same index as codes.
bool WriteCjkFont(pdf::PdfWriter& pdf, uint32_t n, std::span<const char16_t> codes) {
  platform::FontFile font;
  std::string family;
  pdf::FontSubset subset;
  // The test for no codes also protects codes.back() further down.
  if (codes.empty() || !platform::OpenChineseFont(&font, &family)) return WriteNamedFont(pdf, n);
  SystemFont system(font);
  if (!pdf::SubsetTrueType(system, family, codes, &subset)) return WriteNamedFont(pdf, n);
  // A subset's name starts with six capitals of its own: from the codes, so
  // that the same text gives the same file.
  uint32_t hash = 2166136261u;
  // An FNV-1a style hash over whole codes; the unsigned product wraps at 32 bits by design.
  for (const char16_t c : codes) hash = (hash ^ c) * 16777619u;
  std::string tag;
  // Six base-26 digits, lowest first: a hash of 27 would give BBAAAA.
  for (int i = 0; i < 6; ++i, hash /= 26) tag += static_cast<char>('A' + hash % 26);
  const std::string name = "/" + tag + "+" + subset.name;

  const uint32_t cid = pdf.Reserve(), descriptor = pdf.Reserve(), file = pdf.Reserve(),
                 gids = pdf.Reserve(), unicode = pdf.Reserve();
  // The advances that are not the default em, as /W lists them; none at
  // all for a face whose every glyph used is one em wide, as a Ming face's are.
  std::string widths;
  // An entry is the code and its advance in brackets: code 65 with an advance of 500 adds "65
  // [500] ".
  for (size_t i = 0; i < codes.size(); ++i) {
    if (subset.widths[i] == kDefaultWidth) continue;
    widths += std::to_string(static_cast<unsigned>(codes[i])) + " [" +
              std::to_string(subset.widths[i]) + "] ";
  }
  if (!widths.empty()) widths = " /W [" + widths + "]";
  // CID (the code) to the subset's glyph, two bytes big-endian a CID.
  std::vector<uint8_t> map(2 * (size_t{codes.back()} + 1), 0);
  // Code 0x4E00 has its glyph number at bytes 0x9C00 and 0x9C01, high byte first. Codes that are
  // not in the list keep 0, the missing glyph.
  for (size_t i = 0; i < codes.size(); ++i) {
    map[2 * size_t{codes[i]}] = static_cast<uint8_t>(subset.glyphs[i] >> 8);
    map[2 * size_t{codes[i]} + 1] = static_cast<uint8_t>(subset.glyphs[i]);
  }
  std::string cmap =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  // A CMap allows at most 100 entries in one bfchar section, so 250 codes make sections of 100,
  // 100 and 50.
  for (size_t i = 0; i < codes.size(); i += 100) {
    const size_t count = std::min<size_t>(100, codes.size() - i);
    cmap += std::to_string(count) + " beginbfchar\n";
    for (size_t k = i; k < i + count; ++k) {
      // Both sides are the same number, since the code used in the page's text is already the
      // UTF-16 value. This table lets a reader copy and search the text.
      const std::string code = Hex4(codes[k]);
      cmap.append("<").append(code).append("> <").append(code).append(">\n");
    }
    cmap += "endbfchar\n";
  }
  cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  const std::string bbox = std::to_string(subset.bbox[0]) + " " + std::to_string(subset.bbox[1]) +
                           " " + std::to_string(subset.bbox[2]) + " " +
                           std::to_string(subset.bbox[3]);
  // With Identity-H the two bytes in a page's string are the CID itself, which /W and the glyph
  // map are indexed by, so the three must stay in step. The chain stops at the first write that
  // fails, and the result is then false.
  return pdf.Object(n, "<< /Type /Font /Subtype /Type0 /BaseFont " + name +
                           " /Encoding /Identity-H /DescendantFonts [" + Ref(cid) +
                           "] /ToUnicode " + Ref(unicode) + " >>") &&
         pdf.Object(cid, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont " + name +
                             " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) "
                             "/Supplement 0 >> /FontDescriptor " + Ref(descriptor) +
                             " /DW " + std::to_string(kDefaultWidth) + widths +
                             " /CIDToGIDMap " + Ref(gids) + " >>") &&
         pdf.Object(descriptor, "<< /Type /FontDescriptor /FontName " + name +
                                    " /Flags 4 /FontBBox [" + bbox + "] /ItalicAngle 0 /Ascent " +
                                    std::to_string(subset.ascent) + " /Descent " +
                                    std::to_string(subset.descent) + " /CapHeight " +
                                    std::to_string(subset.ascent) + " /StemV 80 /FontFile2 " +
                                    Ref(file) + " >>") &&
         WriteStream(pdf, file, " /Length1 " + std::to_string(subset.file.size()),
                     subset.file.data(), subset.file.size()) &&
         WriteStream(pdf, gids, "", map.data(), map.size()) &&
         WriteStream(pdf, unicode, "", cmap.data(), cmap.size());
}

}  // namespace print
