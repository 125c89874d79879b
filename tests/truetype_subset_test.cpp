// The TrueType subsetter against a font built here, field by field: which
// glyphs it keeps and how it renumbers them (composites' components too),
// the tables it rebuilds and their checksums, the face it picks from a
// collection, and the fonts it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pdf/TrueTypeSubset.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes* b, uint32_t v) {
  b->push_back(static_cast<uint8_t>(v >> 8));
  b->push_back(static_cast<uint8_t>(v));
}
void Put32(Bytes* b, uint32_t v) {
  Put16(b, v >> 16);
  Put16(b, v & 0xFFFF);
}
uint32_t Get16(const Bytes& b, size_t at) { return uint32_t{b.at(at)} << 8 | b.at(at + 1); }
uint32_t Get32(const Bytes& b, size_t at) { return Get16(b, at) << 16 | Get16(b, at + 2); }

// A triangle: one contour of three on-curve points, 30 bytes with padding.
Bytes Triangle() {
  Bytes g;
  Put16(&g, 1);
  for (const uint32_t v : {0u, 0u, 500u, 700u}) Put16(&g, v);  // bbox
  Put16(&g, 2);                                                 // the last point
  Put16(&g, 0);                                                 // no instructions
  for (int i = 0; i < 3; ++i) g.push_back(0x01);                // on curve, 16-bit deltas
  for (const uint32_t v : {0u, 500u, 0xFE0Cu}) Put16(&g, v);    // x: 0, +500, -500
  for (const uint32_t v : {0u, 0u, 700u}) Put16(&g, v);         // y
  g.push_back(0);
  return g;
}

// Glyph 1 moved by (50, 60): 18 bytes.
Bytes Composite() {
  Bytes g;
  Put16(&g, 0xFFFF);  // numberOfContours -1
  for (const uint32_t v : {50u, 60u, 550u, 760u}) Put16(&g, v);
  Put16(&g, 0x0003);  // ARG_1_AND_2_ARE_WORDS | ARGS_ARE_XY_VALUES, no more
  Put16(&g, 1);
  Put16(&g, 50);
  Put16(&g, 60);
  return g;
}

struct FontParts {
  std::string family = "Test TW";
  std::vector<Bytes> glyphs = {{}, Triangle(), Composite(), Triangle()};
  uint32_t headMagic = 0x5F0F3CF5;
  uint32_t metrics = 2;         // hmtx: (500, 0), (600, 10), then lsb 20, 30
  uint32_t glyfCut = 0;         // bytes cut from the end of glyf
  uint32_t sfnt = 0x00010000;
  uint32_t bitmaps = 0;         // bytes of an EBDT table, which a subset has no use for
};

// The font's tables with offsets from `base`, where the font starts in its file.
Bytes BuildFont(const FontParts& p, uint32_t base = 0) {
  Bytes glyf, loca;
  for (const Bytes& g : p.glyphs) {
    Put16(&loca, static_cast<uint32_t>(glyf.size() / 2));
    glyf.insert(glyf.end(), g.begin(), g.end());
  }
  Put16(&loca, static_cast<uint32_t>(glyf.size() / 2));
  glyf.resize(glyf.size() - p.glyfCut);
  Bytes head(54, 0);
  head[1] = 1;  // version 1.0
  head[12] = static_cast<uint8_t>(p.headMagic >> 24);
  head[13] = static_cast<uint8_t>(p.headMagic >> 16);
  head[14] = static_cast<uint8_t>(p.headMagic >> 8);
  head[15] = static_cast<uint8_t>(p.headMagic);
  head[18] = 1000 >> 8;
  head[19] = 1000 & 0xFF;  // unitsPerEm
  head[42] = 760 >> 8;
  head[43] = 760 & 0xFF;   // yMax
  head[41] = 550 & 0xFF;
  head[40] = 550 >> 8;     // xMax
  Bytes hhea(36, 0);
  hhea[1] = 1;
  hhea[4] = 800 >> 8;
  hhea[5] = 800 & 0xFF;    // ascender
  hhea[6] = 0xFF;
  hhea[7] = 0x38;          // descender -200
  hhea[34] = static_cast<uint8_t>(p.metrics >> 8);
  hhea[35] = static_cast<uint8_t>(p.metrics);
  Bytes maxp(32, 0);
  maxp[1] = 1;
  maxp[5] = static_cast<uint8_t>(p.glyphs.size());
  Bytes hmtx;
  for (const uint32_t v : {500u, 0u, 600u, 10u, 20u, 30u}) Put16(&hmtx, v);
  // cmap: format 4, U+0041 to glyph 1, U+4E00 to glyph 2.
  Bytes cmap;
  Put16(&cmap, 0);
  Put16(&cmap, 1);
  Put16(&cmap, 3);
  Put16(&cmap, 1);
  Put32(&cmap, 12);
  const uint32_t ends[] = {0x41, 0x4E00, 0xFFFF}, starts[] = {0x41, 0x4E00, 0xFFFF};
  const uint32_t deltas[] = {(1 - 0x41) & 0xFFFF, (2 - 0x4E00) & 0xFFFF, 1};
  Put16(&cmap, 4);
  Put16(&cmap, 16 + 4 * 2 * 3);
  Put16(&cmap, 0);
  Put16(&cmap, 6);  // segCountX2
  Put16(&cmap, 4);
  Put16(&cmap, 1);
  Put16(&cmap, 2);
  for (const uint32_t e : ends) Put16(&cmap, e);
  Put16(&cmap, 0);
  for (const uint32_t s : starts) Put16(&cmap, s);
  for (const uint32_t d : deltas) Put16(&cmap, d);
  for (int i = 0; i < 3; ++i) Put16(&cmap, 0);
  // name: the family, nameID 1, Windows Unicode.
  Bytes name;
  Put16(&name, 0);
  Put16(&name, 1);
  Put16(&name, 6 + 12);
  for (const uint32_t v : {3u, 1u, 0x409u, 1u}) Put16(&name, v);
  Put16(&name, static_cast<uint32_t>(2 * p.family.size()));
  Put16(&name, 0);
  for (const char c : p.family) Put16(&name, static_cast<uint8_t>(c));

  const Bytes ebdt(p.bitmaps, 0x55);
  std::vector<std::pair<const char*, const Bytes*>> tables = {
      {"cmap", &cmap}, {"glyf", &glyf}, {"head", &head}, {"hhea", &hhea},
      {"hmtx", &hmtx}, {"loca", &loca}, {"maxp", &maxp}, {"name", &name}};
  if (p.bitmaps) tables.insert(tables.begin(), {"EBDT", &ebdt});
  const auto n = static_cast<uint32_t>(tables.size());
  Bytes font;
  Put32(&font, p.sfnt);
  Put16(&font, n);
  Put16(&font, 128);
  Put16(&font, 3);
  Put16(&font, 0);
  uint32_t offset = base + 12 + 16 * n;
  for (const auto& [tag, bytes] : tables) {
    for (int i = 0; i < 4; ++i) font.push_back(static_cast<uint8_t>(tag[i]));
    Put32(&font, 0);
    Put32(&font, offset);
    Put32(&font, static_cast<uint32_t>(bytes->size()));
    offset += static_cast<uint32_t>((bytes->size() + 3) & ~size_t{3});
  }
  for (const auto& [tag, bytes] : tables) {
    font.insert(font.end(), bytes->begin(), bytes->end());
    while (font.size() % 4) font.push_back(0);
  }
  return font;
}

// The subset's table `tag`: its offset and length; {0, 0} when missing.
std::pair<uint32_t, uint32_t> TableOf(const Bytes& font, const char* tag) {
  for (uint32_t i = 0; i < Get16(font, 4); ++i) {
    const size_t rec = 12 + 16 * size_t{i};
    if (std::string(font.begin() + static_cast<long>(rec), font.begin() + static_cast<long>(rec) + 4) == tag) {
      return {Get32(font, rec + 8), Get32(font, rec + 12)};
    }
  }
  return {0, 0};
}

uint32_t Checksum(const Bytes& b, size_t from, size_t n) {
  uint32_t sum = 0;
  for (size_t i = 0; i < n; i += 4) {
    uint32_t word = 0;
    for (size_t k = 0; k < 4; ++k) word = word << 8 | (i + k < n ? b[from + i + k] : 0);
    sum += word;
  }
  return sum;
}

TEST(SubsetTrueType, KeepsTheGlyphsOfTheCodesAndTheirComponentsRenumbered) {
  const Bytes font = BuildFont({});
  const std::u16string codes = {0x41, 0x4E00, 0x4E01};
  pdf::FontSubset s;
  ASSERT_TRUE(pdf::SubsetTrueType(font, "TW", codes, &s));
  // The missing glyph first; 'A', asked for first; the composite for
  // U+4E00, its component being 'A' already; U+4E01 has none.
  EXPECT_EQ(s.glyphs, (std::vector<uint16_t>{1, 2, 0}));
  EXPECT_EQ(s.widths, (std::vector<uint16_t>{600, 600, 500}));
  EXPECT_EQ(s.name, "TestTW");
  EXPECT_EQ(s.ascent, 800);
  EXPECT_EQ(s.descent, -200);
  EXPECT_EQ(s.bbox[2], 550);
  EXPECT_EQ(s.bbox[3], 760);

  const Bytes& f = s.file;
  ASSERT_EQ(Get16(f, 4), 6u) << "glyf head hhea hmtx loca maxp";
  for (const char* tag : {"glyf", "head", "hhea", "hmtx", "loca", "maxp"}) {
    EXPECT_NE(TableOf(f, tag).second, 0u) << tag;
  }
  EXPECT_EQ(Checksum(f, 0, f.size()), 0xB1B0AFBAu) << "the head's checkSumAdjustment";
  for (uint32_t i = 0; i < 6; ++i) {
    const size_t rec = 12 + 16 * size_t{i};
    const uint32_t sum = Get32(f, rec + 4), at = Get32(f, rec + 8), length = Get32(f, rec + 12);
    if (std::string(f.begin() + static_cast<long>(rec), f.begin() + static_cast<long>(rec) + 4) != "head") {
      EXPECT_EQ(Checksum(f, at, length), sum) << i;
    }
  }
  const auto [maxp, maxpLength] = TableOf(f, "maxp");
  EXPECT_EQ(Get16(f, maxp + 4), 3u);
  const auto [hhea, hheaLength] = TableOf(f, "hhea");
  EXPECT_EQ(Get16(f, hhea + 34), 3u);
  const auto [head, headLength] = TableOf(f, "head");
  EXPECT_EQ(Get16(f, head + 50), 1u) << "long offsets";
  const auto [hmtx, hmtxLength] = TableOf(f, "hmtx");
  ASSERT_EQ(hmtxLength, 12u);
  EXPECT_EQ(Get32(f, hmtx), 500u << 16 | 0);
  EXPECT_EQ(Get32(f, hmtx + 4), 600u << 16 | 10);  // 'A''s
  EXPECT_EQ(Get32(f, hmtx + 8), 600u << 16 | 20);  // the composite's, past the metrics
  const auto [loca, locaLength] = TableOf(f, "loca");
  ASSERT_EQ(locaLength, 16u);
  EXPECT_EQ(Get32(f, loca + 4), 0u);
  EXPECT_EQ(Get32(f, loca + 8), 32u);  // 30 bytes, padded to 4
  EXPECT_EQ(Get32(f, loca + 12), 52u);
  const auto [glyf, glyfLength] = TableOf(f, "glyf");
  EXPECT_EQ(glyfLength, 52u);
  EXPECT_EQ(Bytes(f.begin() + glyf, f.begin() + glyf + 30), Triangle());
  Bytes expected = Composite();
  expected[13] = 1;  // its component, 'A', is glyph 1 now
  EXPECT_EQ(Bytes(f.begin() + glyf + 32, f.begin() + glyf + 50), expected);
}

TEST(SubsetTrueType, TakesTheFaceOfTheFamilyAskedForFromACollection) {
  FontParts cn, tw;
  cn.family = "Test CN";
  tw.family = "Test TW";
  const Bytes first = BuildFont(cn, 20);
  const Bytes second = BuildFont(tw, 20 + static_cast<uint32_t>(first.size()));
  Bytes ttc;
  for (const char c : std::string("ttcf")) ttc.push_back(static_cast<uint8_t>(c));
  Put32(&ttc, 0x00010000);
  Put32(&ttc, 2);
  Put32(&ttc, 20);
  Put32(&ttc, 20 + static_cast<uint32_t>(first.size()));
  ttc.insert(ttc.end(), first.begin(), first.end());
  ttc.insert(ttc.end(), second.begin(), second.end());
  const std::u16string codes = {0x4E00};
  for (const auto& [preferred, name] :
       {std::pair<const char*, const char*>{"TW", "TestTW"}, {"CN", "TestCN"}, {"HK", "TestCN"}}) {
    pdf::FontSubset s;
    ASSERT_TRUE(pdf::SubsetTrueType(ttc, preferred, codes, &s)) << preferred;
    EXPECT_EQ(s.name, name) << preferred;
    EXPECT_EQ(s.glyphs, std::vector<uint16_t>{1});
  }
}

TEST(SubsetTrueType, RefusesWhatIsNoFontItCanSubset) {
  const std::u16string codes = {0x41, 0x4E00};
  const struct Case {
    const char* what;
    std::function<Bytes()> font;
  } cases[] = {
      {"nothing", [] { return Bytes{}; }},
      {"cut in half", [] { Bytes f = BuildFont({}); f.resize(f.size() / 2); return f; }},
      {"CFF outlines", [] { FontParts p; p.sfnt = 0x4F54544F; return BuildFont(p); }},
      {"head's magic number wrong", [] { FontParts p; p.headMagic = 1; return BuildFont(p); }},
      {"no horizontal metrics", [] { FontParts p; p.metrics = 0; return BuildFont(p); }},
      {"more metrics than glyphs", [] { FontParts p; p.metrics = 9; return BuildFont(p); }},
      {"a glyph asked for beyond glyf", [] { FontParts p; p.glyfCut = 40; return BuildFont(p); }},
      {"a composite cut inside its component",
       [] { FontParts p; p.glyphs[2].resize(12); return BuildFont(p); }},
      {"a collection of faces beyond its end",
       [] { Bytes t = {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0x10, 0}; return t; }},
  };
  for (const Case& c : cases) {
    pdf::FontSubset s;
    EXPECT_FALSE(pdf::SubsetTrueType(c.font(), "", codes, &s)) << c.what;
    EXPECT_TRUE(s.file.empty()) << c.what;
  }
}


// A font file read by offset, as the system's is: what was read, and a
// failure at the read chosen.
class CountedFont : public pdf::FontBytes {
 public:
  explicit CountedFont(const Bytes& bytes, int failAt = -1) : b_(bytes), failAt_(failAt) {}
  uint64_t Length() const override { return b_.size(); }
  bool ReadAt(uint64_t offset, void* out, size_t n) override {
    if (reads_++ == failAt_ || offset > b_.size() || n > b_.size() - offset) return false;
    std::copy_n(b_.begin() + static_cast<long>(offset), n, static_cast<uint8_t*>(out));
    read_ += n;
    return true;
  }
  int reads() const { return reads_; }
  uint64_t read() const { return read_; }

 private:
  const Bytes& b_;
  int failAt_;
  int reads_ = 0;
  uint64_t read_ = 0;
};

// Of a large collection only the pages that hold what the subset needs are
// read, and the subset is the one made from the whole file in memory.
TEST(SubsetTrueType, ReadsOfAFileOnlyThePartsItNeeds) {
  FontParts p;
  p.bitmaps = 4u << 20;  // a collection's bulk
  const Bytes font = BuildFont(p);
  const std::u16string codes = {0x41, 0x4E00};
  pdf::FontSubset fromMemory, fromFile;
  ASSERT_TRUE(pdf::SubsetTrueType(font, "TW", codes, &fromMemory));
  CountedFont file(font);
  ASSERT_TRUE(pdf::SubsetTrueType(file, "TW", codes, &fromFile));
  EXPECT_EQ(fromFile.file, fromMemory.file);
  EXPECT_EQ(fromFile.glyphs, fromMemory.glyphs);
  EXPECT_LT(file.read(), uint64_t{100} << 10) << "of " << font.size();
}

// A read that fails, whichever it is, fails the subset and leaves *out as
// it was.
TEST(SubsetTrueType, AFailedReadFailsTheSubset) {
  FontParts p;
  p.bitmaps = 1u << 20;  // the directory and the tables a megabyte apart
  const Bytes font = BuildFont(p);
  const std::u16string codes = {0x41, 0x4E00};
  CountedFont whole(font);
  pdf::FontSubset s;
  ASSERT_TRUE(pdf::SubsetTrueType(whole, "TW", codes, &s));
  ASSERT_GE(whole.reads(), 2);
  for (int k = 0; k < whole.reads(); ++k) {
    CountedFont failing(font, k);
    pdf::FontSubset out;
    out.name = "untouched";
    EXPECT_FALSE(pdf::SubsetTrueType(failing, "TW", codes, &out)) << "read " << k;
    EXPECT_EQ(out.name, "untouched") << "read " << k;
  }
}

}  // namespace
