/*
 * Cuts a font down to the glyphs a list of characters needs and builds a new TrueType file from
 * them. SubsetTrueType picks a face, checks its tables, maps the codes through CharMap, gathers
 * glyphs and their components, then writes renumbered tables and checksums. The font is read
 * through one Reader whose failure mark sticks: a bad read gives 0 and work goes on until the next
 * test of ok(). The list kept and the map renumbered tie the steps together, so gathering must be
 * complete before the glyph tables are written.
 */
#include "pdf/TrueTypeSubset.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace pdf {
namespace {

// Big-endian reads that fail softly: a read past the end, or one the
// source fails, gives 0 and marks the font bad, so one check at the end of
// each step covers every field. The file is read in pages, each when it is
// first needed and once: a face's tables lie far apart in a collection of
// some 20 MB, and a subset needs a few of their pages.
class Reader {
 public:
  explicit Reader(FontBytes& font) : font_(font), size_(font.Length()) {}
  // Written as a subtraction because at + n could wrap around for a false offset or length.
  bool Has(uint64_t at, uint64_t n) const { return at <= size_ && n <= size_ - at; }
  uint8_t U8(uint64_t at) {
    uint8_t b = 0;
    Copy(at, 1, &b);
    return b;
  }
  uint16_t U16(uint64_t at) {
    // Most fields lie in the page read last: a cmap or a table directory
    // is gone through field by field.
    if (last_ && at >= lastStart_ && at - lastStart_ + 2 <= lastSize_) {
      const uint8_t* p = last_ + (at - lastStart_);
      return static_cast<uint16_t>(p[0] << 8 | p[1]);
    }
    uint8_t b[2] = {0, 0};
    if (!Copy(at, 2, b)) return 0;
    return static_cast<uint16_t>(b[0] << 8 | b[1]);
  }
  int16_t S16(uint64_t at) { return static_cast<int16_t>(U16(at)); }
  uint32_t U32(uint64_t at) { return uint32_t{U16(at)} << 16 | U16(at + 2); }
  // The n bytes at `at`; none when they are not all there.
  std::vector<uint8_t> Part(uint64_t at, uint64_t n) {
    // Tested before the vector is made, so a false length cannot ask for gigabytes.
    if (!Has(at, n)) {
      ok_ = false;
      return {};
    }
    std::vector<uint8_t> part(static_cast<size_t>(n));
    if (!Copy(at, part.size(), part.data())) return {};
    return part;
  }
  bool ok() const { return ok_; }

 private:
  static constexpr size_t kPage = size_t{16} << 10;

  // Goes page by page: 10 bytes at 16380 are 4 from the end of page 0 and 6 from the start of page
  // 1. Has comes first, so Page is asked only for pages that begin inside the file.
  bool Copy(uint64_t at, size_t n, uint8_t* out) {
    if (!Has(at, n)) return Bad();
    while (n > 0) {
      const uint8_t* page = Page(at / kPage);
      if (!page) return Bad();
      const size_t in = static_cast<size_t>(at % kPage), take = std::min(n, kPage - in);
      std::memcpy(out, page + in, take);
      out += take;
      at += take;
      n -= take;
    }
    return true;
  }
  bool Bad() {
    ok_ = false;
    return false;
  }
  const uint8_t* Page(uint64_t index) {
    if (last_ && index == lastIndex_) return last_;
    const auto [it, added] = pages_.try_emplace(index);
    if (added) {
      const uint64_t start = index * kPage;
      it->second.resize(static_cast<size_t>(std::min<uint64_t>(kPage, size_ - start)));
      if (!font_.ReadAt(start, it->second.data(), it->second.size())) {
        // A failed page must not stay in the map, or the next call would find it and take its
        // zeros for the file's bytes.
        pages_.erase(it);
        return nullptr;
      }
    }
    lastIndex_ = index;
    // Stays valid as pages are added: an unordered_map does not move its elements when it grows,
    // and a page is not resized once read.
    last_ = it->second.data();
    lastStart_ = index * kPage;
    lastSize_ = it->second.size();
    return last_;
  }

  FontBytes& font_;
  uint64_t size_;
  std::unordered_map<uint64_t, std::vector<uint8_t>> pages_;
  uint64_t lastIndex_ = 0;
  const uint8_t* last_ = nullptr;  // that page's bytes: the file's from lastStart_ on
  uint64_t lastStart_ = 0;
  size_t lastSize_ = 0;
  bool ok_ = true;
};

class MemoryFont : public FontBytes {
 public:
  explicit MemoryFont(std::span<const uint8_t> bytes) : b_(bytes) {}
  uint64_t Length() const override { return b_.size(); }
  bool ReadAt(uint64_t offset, void* out, size_t n) override {
    if (offset > b_.size() || n > b_.size() - offset) return false;
    if (n > 0) std::memcpy(out, b_.data() + offset, n);
    return true;
  }

 private:
  std::span<const uint8_t> b_;
};

void Put16(std::vector<uint8_t>* out, uint32_t v) {
  out->push_back(static_cast<uint8_t>(v >> 8));
  out->push_back(static_cast<uint8_t>(v));
}
void Put32(std::vector<uint8_t>* out, uint32_t v) {
  Put16(out, v >> 16);
  Put16(out, v & 0xFFFF);
}
void Set16(std::vector<uint8_t>* out, size_t at, uint32_t v) {
  (*out)[at] = static_cast<uint8_t>(v >> 8);
  (*out)[at + 1] = static_cast<uint8_t>(v);
}
void Set32(std::vector<uint8_t>* out, size_t at, uint32_t v) {
  Set16(out, at, v >> 16);
  Set16(out, at + 2, v & 0xFFFF);
}

// Four characters as one big-endian number: "glyf" is 0x676C7966. Comparing tags as numbers
// therefore orders them by their bytes.
uint32_t Tag(const char* t) {
  return uint32_t{uint8_t(t[0])} << 24 | uint32_t{uint8_t(t[1])} << 16 |
         uint32_t{uint8_t(t[2])} << 8 | uint8_t(t[3]);
}

struct Table {
  uint32_t offset = 0, length = 0;
  bool found = false;
};

// One face: the offset table at `dir` of the file.
class Face {
 public:
  Face(Reader& r, uint32_t dir) : r_(r), dir_(dir) {}
  Table Find(const char* tag) {
    const uint32_t want = Tag(tag);
    const uint16_t count = r_.U16(dir_ + 4);
    for (uint32_t i = 0; i < count && r_.ok(); ++i) {
      // A record is 16 bytes: tag, checksum, offset, length. Offsets count from the start of the
      // file, in a collection too.
      const uint64_t rec = dir_ + 12 + 16 * uint64_t{i};
      if (r_.U32(rec) != want) continue;
      Table t{r_.U32(rec + 8), r_.U32(rec + 12), true};
      // A table that reaches past the file counts as absent without marking the reader bad, so a
      // face can still be used when the table is an optional one.
      if (!r_.Has(t.offset, t.length)) return {};
      return t;
    }
    return {};
  }
  // Name `id` from the name table, as ASCII ('?' for the rest); empty when none.
  std::string Name(uint16_t id) {
    const Table name = Find("name");
    if (!name.found) return {};
    const uint16_t count = r_.U16(name.offset + 2), strings = r_.U16(name.offset + 4);
    std::string mac;
    for (uint32_t i = 0; i < count && r_.ok(); ++i) {
      const uint64_t rec = name.offset + 6 + 12 * uint64_t{i};
      const uint16_t platform = r_.U16(rec), encoding = r_.U16(rec + 2), nameId = r_.U16(rec + 6);
      const uint16_t length = r_.U16(rec + 8), at = r_.U16(rec + 10);
      if (nameId != id) continue;
      const uint64_t start = uint64_t{name.offset} + strings + at;
      if (!r_.Has(start, length)) continue;
      // A Windows name, in UTF-16, is returned as soon as it is met; a Macintosh one, a byte per
      // character, is kept in case no Windows name follows.
      if (platform == 3 && (encoding == 1 || encoding == 0)) {
        std::string s;
        for (uint32_t k = 0; k + 1 < length; k += 2) {
          const uint16_t c = r_.U16(start + k);
          s += c < 0x80 ? static_cast<char>(c) : '?';
        }
        return s;
      }
      if (platform == 1 && mac.empty()) {
        for (uint32_t k = 0; k < length; ++k) {
          const uint8_t c = r_.U8(start + k);
          mac += c < 0x80 ? static_cast<char>(c) : '?';
        }
      }
    }
    return mac;
  }

 private:
  Reader& r_;
  uint32_t dir_;
};

// The glyph of code through the cmap table: format 12 of (3, 10) first,
// else format 4 of (3, 1) or (0, *). 0 when none.
class CharMap {
 public:
  CharMap(Reader& r, const Table& cmap) : r_(r) {
    const uint16_t count = r_.U16(cmap.offset + 2);
    for (uint32_t i = 0; i < count && r_.ok(); ++i) {
      const uint64_t rec = cmap.offset + 4 + 8 * uint64_t{i};
      const uint16_t platform = r_.U16(rec), encoding = r_.U16(rec + 2);
      const uint64_t at = uint64_t{cmap.offset} + r_.U32(rec + 4);
      // Read for each subtable, so an offset beyond the file marks the font bad even where the
      // subtable would not be used. When several fit, the last is taken.
      const uint16_t format = r_.U16(at);
      if (format == 12 && platform == 3 && encoding == 10) format12_ = at;
      if (format == 4 && ((platform == 3 && encoding == 1) || platform == 0)) format4_ = at;
    }
  }
  bool usable() const { return format12_ || format4_; }
  // With a format 12 table, a code outside its groups is missing; format 4 is not tried after it.
  uint16_t Glyph(uint32_t code) {
    if (format12_) {
      const uint32_t groups = r_.U32(format12_ + 12);
      for (uint32_t i = 0; i < groups && r_.ok(); ++i) {
        const uint64_t g = format12_ + 16 + 12 * uint64_t{i};
        const uint32_t start = r_.U32(g), end = r_.U32(g + 4);
        if (code >= start && code <= end) {
          // Codes of a group map to consecutive glyphs: in a group from 0x41 whose first glyph is
          // 36, 0x43 gives 38.
          return static_cast<uint16_t>(r_.U32(g + 8) + (code - start));
        }
      }
      return 0;
    }
    const uint64_t t = format4_;
    // Four arrays of segX2 bytes each follow: end codes from 14, then after two bytes of padding
    // the start codes, deltas and range offsets.
    const uint32_t segX2 = r_.U16(t + 6);
    for (uint32_t s = 0; s < segX2 && r_.ok(); s += 2) {
      const uint16_t end = r_.U16(t + 14 + s);
      // Segments are sorted by end code, so the first that ends at or after code is the only one
      // that can hold it; if it starts later, code lies in a gap.
      if (end < code) continue;
      const uint16_t start = r_.U16(t + 16 + segX2 + s);
      if (start > code) return 0;
      const uint16_t delta = r_.U16(t + 16 + 2 * segX2 + s);
      const uint64_t rangeAt = t + 16 + 3 * segX2 + s;
      const uint16_t range = r_.U16(rangeAt);
      // The sum wraps at 65536, so a delta can also lower: code 65 with delta 65507 gives glyph
      // 36.
      if (range == 0) return static_cast<uint16_t>(code + delta);
      // The range offset counts bytes from its own place to the glyph number of the segment's
      // first code. A 0 found there means missing and takes no delta.
      const uint16_t g = r_.U16(rangeAt + range + 2 * (code - start));
      return g == 0 ? 0 : static_cast<uint16_t>(g + delta);
    }
    return 0;
  }

 private:
  Reader& r_;
  uint64_t format12_ = 0, format4_ = 0;
};

// Composite glyph flags.
constexpr uint16_t kWords = 0x0001, kScale = 0x0008, kMore = 0x0020, kXYScale = 0x0040,
                   kTwoByTwo = 0x0080;

// Calls visit(offset of the glyph index) for each component of a composite
// glyph's data; false when the data ends inside a component.
template <typename Visit>
bool EachComponent(const std::vector<uint8_t>& glyph, Visit visit) {
  // Components start after the 10-byte header of contour count and bounding box, whose presence
  // the callers test.
  size_t at = 10;
  for (;;) {
    if (at + 4 > glyph.size()) return false;
    const uint16_t flags = static_cast<uint16_t>(glyph[at] << 8 | glyph[at + 1]);
    visit(at + 2);
    // Flags and glyph index take 4 bytes, the arguments 4 or 2, a transform 2, 4, 8 or none: with
    // kWords and kXYScale the next component is 4 + 4 + 4 = 12 bytes on.
    at += 4 + ((flags & kWords) ? 4 : 2) +
          ((flags & kScale) ? 2 : (flags & kXYScale) ? 4 : (flags & kTwoByTwo) ? 8 : 0);
    if (!(flags & kMore)) return true;
  }
}

// Needs unitsPerEm above 0, which SubsetTrueType tests first. An advance of 1229 at 2048 units per
// em is 600.098, rounded to 600.
int32_t PerMille(int32_t units, uint16_t unitsPerEm) {
  return static_cast<int32_t>(std::lround(units * 1000.0 / unitsPerEm));
}

}  // namespace

bool SubsetTrueType(std::span<const uint8_t> font, std::string_view preferredFamily,
                    std::span<const char16_t> codes, FontSubset* out) {
  MemoryFont memory(font);
  return SubsetTrueType(memory, preferredFamily, codes, out);
}

bool SubsetTrueType(FontBytes& font, std::string_view preferredFamily,
                    std::span<const char16_t> codes, FontSubset* out) {
  Reader r(font);
  // The faces: one, or a collection's.
  std::vector<uint32_t> faces;
  if (r.U32(0) == Tag("ttcf")) {
    const uint32_t count = r.U32(8);
    for (uint32_t i = 0; i < count && i < 64 && r.ok(); ++i) faces.push_back(r.U32(12 + 4 * i));
  } else {
    faces.push_back(0);
  }
  if (!r.ok() || faces.empty()) return false;
  uint32_t dir = faces[0];
  for (const uint32_t at : faces) {
    // The end of the family name is compared: "Sans" takes "Big Sans" but not "Sans Mono". The
    // first match wins, and an empty preference leaves the first face.
    const std::string family = Face(r, at).Name(1);
    if (!preferredFamily.empty() && family.size() >= preferredFamily.size() &&
        family.compare(family.size() - preferredFamily.size(), preferredFamily.size(),
                       preferredFamily) == 0) {
      dir = at;
      break;
    }
  }
  Face face(r, dir);
  if (r.U32(dir) != 0x00010000) return false;  // TrueType outlines only
  const Table head = face.Find("head"), hhea = face.Find("hhea"), maxp = face.Find("maxp"),
              hmtx = face.Find("hmtx"), loca = face.Find("loca"), glyf = face.Find("glyf"),
              cmapTable = face.Find("cmap");
  // The minimum lengths take in the last fields read or patched below: head's offset format at 50,
  // hhea's metric count at 34, maxp's glyph count at 4.
  if (!head.found || !hhea.found || !maxp.found || !hmtx.found || !loca.found || !glyf.found ||
      !cmapTable.found || head.length < 54 || hhea.length < 36 || maxp.length < 6 ||
      r.U32(head.offset + 12) != 0x5F0F3CF5) {
    return false;
  }
  const uint16_t unitsPerEm = r.U16(head.offset + 18);
  const bool longOffsets = r.S16(head.offset + 50) == 1;
  const uint16_t numGlyphs = r.U16(maxp.offset + 4);
  const uint16_t metrics = r.U16(hhea.offset + 34);
  // loca has one entry more than there are glyphs, to end the last one: 100 glyphs with short
  // offsets need 202 bytes. hmtx holds advance and bearing for the first metrics glyphs, then
  // bearings alone.
  if (!r.ok() || unitsPerEm == 0 || numGlyphs == 0 || metrics == 0 || metrics > numGlyphs ||
      uint64_t{loca.length} < (uint64_t{numGlyphs} + 1) * (longOffsets ? 4 : 2) ||
      uint64_t{hmtx.length} < 4 * uint64_t{metrics} + 2 * (uint64_t{numGlyphs} - metrics)) {
    return false;
  }
  CharMap cmap(r, cmapTable);
  if (!cmap.usable()) return false;

  bool broken = false;  // a glyph kept lies beyond glyf
  auto glyphData = [&](uint32_t g) -> std::vector<uint8_t> {
    // Short offsets are stored halved: an entry of 150 means byte 300. Two equal offsets are a
    // glyph without an outline, such as a space, and give no data.
    const uint32_t a = longOffsets ? r.U32(loca.offset + 4 * g) : 2u * r.U16(loca.offset + 2 * g);
    const uint32_t b =
        longOffsets ? r.U32(loca.offset + 4 * (g + 1)) : 2u * r.U16(loca.offset + 2 * (g + 1));
    if (b < a || b > glyf.length) {
      broken = true;
      return {};
    }
    return r.Part(uint64_t{glyf.offset} + a, b - a);
  };

  // The glyphs kept, old numbers in new order: the missing glyph first,
  // then each code's, then the components of composites as they are met.
  std::vector<uint16_t> kept = {0};
  std::unordered_map<uint16_t, uint16_t> renumbered = {{0, 0}};
  // Gives the new number of old glyph g, adding it at its first use: 36, 37, 36 give 1, 2, 1. A
  // number the face does not have gives 0.
  auto keep = [&](uint16_t g) -> uint16_t {
    if (g >= numGlyphs) return 0;
    const auto [it, added] = renumbered.emplace(g, static_cast<uint16_t>(kept.size()));
    if (added) kept.push_back(g);
    return it->second;
  };
  FontSubset subset;
  for (const char16_t code : codes) subset.glyphs.push_back(keep(cmap.Glyph(code)));
  // kept grows during the loop, so its size is read anew and components of components are reached
  // too. Glyphs that refer to each other cannot keep it going, since keep adds a glyph once.
  for (size_t i = 0; i < kept.size() && r.ok(); ++i) {
    const std::vector<uint8_t> data = glyphData(kept[i]);
    if (data.size() >= 10 && (data[0] & 0x80)) {  // numberOfContours < 0: a composite
      if (!EachComponent(data, [&](size_t at) {
            keep(static_cast<uint16_t>(data[at] << 8 | data[at + 1]));
          })) {
        return false;
      }
    }
  }
  if (!r.ok() || broken) return false;

  // Glyphs from number metrics on share the last advance listed.
  auto advance = [&](uint16_t g) { return r.U16(hmtx.offset + 4 * uint64_t{std::min<uint16_t>(g, metrics - 1)}); };
  // Bearings of 2 bytes follow the pairs: with 3 pairs, glyph 5 has its own at 4 × 3 + 2 × 2 = 16.
  auto bearing = [&](uint16_t g) {
    return g < metrics ? r.S16(hmtx.offset + 4 * uint64_t{g} + 2)
                       : r.S16(hmtx.offset + 4 * uint64_t{metrics} + 2 * (uint64_t{g} - metrics));
  };
  for (const uint16_t g : subset.glyphs) {
    // g is a new number here while hmtx goes by the old ones, hence kept[g].
    subset.widths.push_back(static_cast<uint16_t>(PerMille(advance(kept[g]), unitsPerEm)));
  }

  // The new tables.
  std::vector<uint8_t> glyfOut, locaOut, hmtxOut;
  // Going through kept in order makes a glyph's position its new number in glyf, loca and hmtx
  // alike.
  for (const uint16_t g : kept) {
    Put32(&locaOut, static_cast<uint32_t>(glyfOut.size()));
    const std::vector<uint8_t> data = glyphData(g);
    const size_t at = glyfOut.size();
    glyfOut.insert(glyfOut.end(), data.begin(), data.end());
    if (data.size() >= 10 && (data[0] & 0x80)) {
      EachComponent(data, [&](size_t c) {
        const auto old = static_cast<uint16_t>(data[c] << 8 | data[c + 1]);
        Set16(&glyfOut, at + c, renumbered.at(old));
      });
    }
    while (glyfOut.size() % 4) glyfOut.push_back(0);
    Put16(&hmtxOut, advance(g));
    Put16(&hmtxOut, static_cast<uint16_t>(bearing(g)));
  }
  Put32(&locaOut, static_cast<uint32_t>(glyfOut.size()));
  auto copy = [&](const Table& t) { return r.Part(t.offset, t.length); };
  std::vector<uint8_t> headOut = copy(head), hheaOut = copy(hhea), maxpOut = copy(maxp);
  Set32(&headOut, 8, 0);  // checkSumAdjustment, set below
  Set16(&headOut, 50, 1);  // long loca offsets
  // hmtxOut has a full pair for each glyph, so the metric count equals the glyph count.
  Set16(&hheaOut, 34, static_cast<uint32_t>(kept.size()));
  Set16(&maxpOut, 4, static_cast<uint32_t>(kept.size()));

  struct Out {
    const char* tag;
    std::vector<uint8_t> bytes;
  };
  std::vector<Out> tables;
  // Glyph instructions can call functions of fpgm and use values of cvt, so these tables go along
  // unchanged.
  for (const char* hinting : {"cvt ", "fpgm", "prep"}) {
    const Table t = face.Find(hinting);
    if (t.found) tables.push_back({hinting, copy(t)});
  }
  tables.push_back({"glyf", std::move(glyfOut)});
  tables.push_back({"head", std::move(headOut)});
  tables.push_back({"hhea", std::move(hheaOut)});
  tables.push_back({"hmtx", std::move(hmtxOut)});
  tables.push_back({"loca", std::move(locaOut)});
  tables.push_back({"maxp", std::move(maxpOut)});
  // The directory must be in ascending tag order, as readers may search it by halves.
  std::sort(tables.begin(), tables.end(),
            [](const Out& a, const Out& b) { return Tag(a.tag) < Tag(b.tag); });
  if (!r.ok()) return false;

  // Adds big-endian 32-bit words modulo 2^32, a short last one filled with zeros: 00 00 00 01 02
  // gives 0x02000001.
  auto checksum = [](const std::vector<uint8_t>& b, size_t from, size_t n) {
    uint32_t sum = 0;
    for (size_t i = 0; i < n; i += 4) {
      uint32_t word = 0;
      for (size_t k = 0; k < 4; ++k) word = word << 8 | (i + k < n ? b[from + i + k] : 0);
      sum += word;
    }
    return sum;
  };
  std::vector<uint8_t>& file = subset.file;
  const auto n = static_cast<uint32_t>(tables.size());
  // Ends as the exponent of the largest power of two not above n: 9 tables give 3, so the search
  // range is 128 and the remainder 144 - 128 = 16.
  uint32_t selector = 0;
  while ((2u << selector) <= n) ++selector;
  Put32(&file, 0x00010000);
  Put16(&file, n);
  Put16(&file, 16u << selector);
  Put16(&file, selector);
  Put16(&file, n * 16 - (16u << selector));
  size_t offset = 12 + 16 * size_t{n};
  size_t headAt = 0;
  for (const Out& t : tables) {
    Put32(&file, Tag(t.tag));
    Put32(&file, checksum(t.bytes, 0, t.bytes.size()));
    Put32(&file, static_cast<uint32_t>(offset));
    Put32(&file, static_cast<uint32_t>(t.bytes.size()));
    if (Tag(t.tag) == Tag("head")) headAt = offset;
    // The directory states the length without padding, while the next offset is rounded up to 4:
    // 54 bytes take 56.
    offset += (t.bytes.size() + 3) & ~size_t{3};
  }
  for (const Out& t : tables) {
    file.insert(file.end(), t.bytes.begin(), t.bytes.end());
    while (file.size() % 4) file.push_back(0);
  }
  // Makes the sum of the whole file come to 0xB1B0AFBA, so it has to be the last change to the
  // bytes.
  Set32(&file, headAt + 8, 0xB1B0AFBAu - checksum(file, 0, file.size()));

  for (const char c : face.Name(6).empty() ? face.Name(1) : face.Name(6)) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-') {
      subset.name += c;
    }
  }
  if (subset.name.empty()) subset.name = "Font";
  subset.bbox[0] = PerMille(r.S16(head.offset + 36), unitsPerEm);
  subset.bbox[1] = PerMille(r.S16(head.offset + 38), unitsPerEm);
  subset.bbox[2] = PerMille(r.S16(head.offset + 40), unitsPerEm);
  subset.bbox[3] = PerMille(r.S16(head.offset + 42), unitsPerEm);
  subset.ascent = PerMille(r.S16(hhea.offset + 4), unitsPerEm);
  subset.descent = PerMille(r.S16(hhea.offset + 6), unitsPerEm);
  // Covers the name and metric reads since the last test, before out is touched.
  if (!r.ok()) return false;
  *out = std::move(subset);
  return true;
}

}  // namespace pdf
