#include "print/RowDeflater.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "print/Adler32.h"
#include "print/Simd.h"

namespace print {
namespace {

// Symbols a block holds before it is written: enough that its code table
// (about 60 bytes) costs little, few enough that its codes follow the map.
constexpr size_t kBlockSymbols = size_t{16} << 10;
// Deflate refers back at most this far.
constexpr size_t kWindow = size_t{32} << 10;
// A block's symbols: a literal byte, or kMatchFlag | the distance's code
// << kDistCodeShift | (length - 3) << 16 | (distance - 1).
constexpr uint32_t kMatchFlag = uint32_t{1} << 31;
constexpr int kDistCodeShift = 24;
constexpr uint32_t kMinMatch = 3, kMaxMatch = 258;
constexpr int kEndOfBlock = 256;
constexpr int kLitLenCodes = RowDeflater::kLitLenCodes, kDistCodes = RowDeflater::kDistCodes;
constexpr int kMaxBits = 15, kMaxCodeLengthBits = 7, kCodeLengthCodes = 19;

// Length codes 257 to 285: the shortest length of each and its extra bits.
constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                      15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                      67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Distance codes 0 to 29 likewise.
constexpr uint16_t kDistBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                    33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a block's header gives the code-length code's lengths.
constexpr uint8_t kCodeLengthOrder[kCodeLengthCodes] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                        11, 4,  12, 3, 13, 2, 14, 1, 15};

// The code of each length from 3 to 258: 258 has a code of its own, 285,
// although 284's extra bits reach it too.
struct LengthCodes {
  uint8_t code[kMaxMatch + 1] = {};  // less 257
  constexpr LengthCodes() {
    int c = 0;
    for (uint32_t length = kMinMatch; length <= kMaxMatch; ++length) {
      while (c + 1 < 29 && kLengthBase[c + 1] <= length) ++c;
      code[length] = static_cast<uint8_t>(c);
    }
  }
};
constexpr LengthCodes kLengthCodes;

// The code of a distance, from the position of its highest bit less one:
// two codes for each bit, as kDistBase doubles every second code.
constexpr int DistCode(uint32_t distance) {
  const uint32_t x = distance - 1;
  if (x < 4) return static_cast<int>(x);
  const int high = std::bit_width(x) - 1;
  return 2 * high + static_cast<int>((x >> (high - 1)) & 1);
}

constexpr bool DistCodesMatchTheBases() {
  for (uint32_t d = 1; d <= 32768; ++d) {
    const int c = DistCode(d);
    if (d < kDistBase[c] || d >= kDistBase[c] + (1u << kDistExtra[c])) return false;
  }
  return true;
}
static_assert(DistCodesMatchTheBases());

// A Huffman code as deflate writes it: the code's bits reversed, since the
// bit writer sends the lowest bit first and a code goes highest bit first.
struct Code {
  uint16_t bits = 0;
  uint8_t length = 0;
};

// Code lengths of at most limit bits for n symbols of the given
// frequencies, 0 for a symbol that never occurs. At least two symbols get
// a code, which makes the code complete, as inflaters want it.
void CodeLengths(const uint32_t* freq, int n, int limit, uint8_t* lengths) {
  uint32_t f[kLitLenCodes];
  std::copy(freq, freq + n, f);
  auto used = static_cast<int>(std::count_if(f, f + n, [](uint32_t x) { return x > 0; }));
  for (int i = 0; i < n && used < 2; ++i) {
    if (f[i] == 0) {
      f[i] = 1;
      ++used;
    }
  }
  for (;;) {
    // Leaves by frequency, then the inner nodes as the two lightest nodes
    // not yet joined are joined: leaves and inner nodes each come out in
    // order of weight, so the lightest is at the front of one of the two.
    int leaves[kLitLenCodes];
    int m = 0;
    for (int i = 0; i < n; ++i) {
      if (f[i] > 0) leaves[m++] = i;
    }
    std::stable_sort(leaves, leaves + m, [&](int a, int b) { return f[a] < f[b]; });
    uint64_t weight[2 * kLitLenCodes];
    int parent[2 * kLitLenCodes];
    for (int i = 0; i < m; ++i) weight[i] = f[leaves[i]];
    int nextLeaf = 0, nextInner = m;
    auto lightest = [&](int made) {
      if (nextLeaf < m && (nextInner >= made || weight[nextLeaf] <= weight[nextInner])) {
        return nextLeaf++;
      }
      return nextInner++;
    };
    for (int made = m; made < 2 * m - 1; ++made) {
      const int a = lightest(made), b = lightest(made);
      weight[made] = weight[a] + weight[b];
      parent[a] = parent[b] = made;
    }
    // The root is the last node made; every other node lies one deeper than
    // its parent, which was made after it.
    int depth[2 * kLitLenCodes];
    depth[2 * m - 2] = 0;
    int deepest = 0;
    for (int i = 2 * m - 3; i >= 0; --i) {
      depth[i] = depth[parent[i]] + 1;
      deepest = std::max(deepest, depth[i]);
    }
    if (deepest <= limit) {
      std::fill(lengths, lengths + n, uint8_t{0});
      for (int i = 0; i < m; ++i) lengths[leaves[i]] = static_cast<uint8_t>(depth[i]);
      return;
    }
    // Too deep: flatter frequencies give a shallower tree, and equal ones a
    // balanced tree, within the limit for any alphabet deflate has.
    for (int i = 0; i < n; ++i) f[i] = f[i] == 0 ? 0 : (f[i] + 1) / 2;
  }
}

// The canonical codes of these lengths.
void CanonicalCodes(const uint8_t* lengths, int n, Code* codes) {
  int count[kMaxBits + 1] = {};
  for (int i = 0; i < n; ++i) ++count[lengths[i]];
  count[0] = 0;
  uint32_t next[kMaxBits + 1] = {};
  uint32_t code = 0;
  for (int bits = 1; bits <= kMaxBits; ++bits) {
    code = (code + static_cast<uint32_t>(count[bits - 1])) << 1;
    next[bits] = code;
  }
  for (int i = 0; i < n; ++i) {
    const int length = lengths[i];
    codes[i] = Code{};
    if (length == 0) continue;
    const uint32_t c = next[length]++;
    uint32_t reversed = 0;
    for (int b = 0; b < length; ++b) reversed |= ((c >> b) & 1) << (length - 1 - b);
    codes[i] = Code{static_cast<uint16_t>(reversed), static_cast<uint8_t>(length)};
  }
}

// The block's code lengths, run-length coded as its header gives them.
struct LengthSymbol {
  uint8_t symbol, extra, extraBits;
};

size_t RunLengths(const uint8_t* lengths, int n, LengthSymbol* out) {
  size_t k = 0;
  for (int i = 0; i < n;) {
    const uint8_t v = lengths[i];
    int run = 1;
    while (i + run < n && lengths[i + run] == v) ++run;
    i += run;
    if (v == 0) {
      for (; run >= 11; run -= std::min(run, 138)) {
        out[k++] = {18, static_cast<uint8_t>(std::min(run, 138) - 11), 7};
      }
      if (run >= 3) {
        out[k++] = {17, static_cast<uint8_t>(run - 3), 3};
        run = 0;
      }
    } else {
      out[k++] = {v, 0, 0};
      --run;
      for (; run >= 3; run -= std::min(run, 6)) {
        out[k++] = {16, static_cast<uint8_t>(std::min(run, 6) - 3), 2};
      }
    }
    for (; run > 0; --run) out[k++] = {v, 0, 0};
  }
  return k;
}

uint64_t Load64(const uint8_t* p) {
  uint64_t x;
  std::memcpy(&x, p, sizeof x);
  return x;
}

// How many bytes from the first are equal in two words whose difference is
// x, not 0.
size_t FirstDifference(uint64_t x) {
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<size_t>(std::countr_zero(x)) / 8;
  } else {
    return static_cast<size_t>(std::countl_zero(x)) / 8;
  }
}

#if TESSARY_SSE2
// The same for 16 bytes, from the mask of those that are equal, not all.
size_t FirstDifference16(int same) {
  return static_cast<size_t>(std::countr_zero(static_cast<unsigned>(~same)));
}
__m128i Load128(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
#endif

// How many bytes from the first of a and b are equal, up to n.
size_t Common(const uint8_t* a, const uint8_t* b, size_t n) {
  size_t k = 0;
#if TESSARY_SSE2
  for (; k + 16 <= n; k += 16) {
    const int same = _mm_movemask_epi8(_mm_cmpeq_epi8(Load128(a + k), Load128(b + k)));
    if (same != 0xffff) return k + FirstDifference16(same);
  }
#endif
  for (; k + 8 <= n; k += 8) {
    const uint64_t x = Load64(a + k) ^ Load64(b + k);
    if (x != 0) return k + FirstDifference(x);
  }
  while (k < n && a[k] == b[k]) ++k;
  return k;
}

// How many bytes from a are v, up to n.
size_t Run(const uint8_t* a, uint8_t v, size_t n) {
  size_t k = 0;
#if TESSARY_SSE2
  const __m128i all = _mm_set1_epi8(static_cast<char>(v));
  for (; k + 16 <= n; k += 16) {
    const int same = _mm_movemask_epi8(_mm_cmpeq_epi8(Load128(a + k), all));
    if (same != 0xffff) return k + FirstDifference16(same);
  }
#endif
  const uint64_t word = v * uint64_t{0x0101010101010101};
  for (; k + 8 <= n; k += 8) {
    const uint64_t x = Load64(a + k) ^ word;
    if (x != 0) return k + FirstDifference(x);
  }
  while (k < n && a[k] == v) ++k;
  return k;
}

// Common(a, b, n) and Run(a, v, n) in one pass over a while both go on:
// on a map's plain areas a row is both a run and the row above. The step
// where the first ends gives its length, and the other goes on alone.
void CommonAndRun(const uint8_t* a, const uint8_t* b, uint8_t v, size_t n, size_t* common,
                  size_t* run) {
  size_t k = 0;
#if TESSARY_SSE2
  const __m128i all = _mm_set1_epi8(static_cast<char>(v));
  for (; k + 16 <= n; k += 16) {
    const __m128i x = Load128(a + k);
    const int up = _mm_movemask_epi8(_mm_cmpeq_epi8(x, Load128(b + k)));
    const int same = _mm_movemask_epi8(_mm_cmpeq_epi8(x, all));
    if ((up & same) == 0xffff) continue;
    *common = up != 0xffff ? k + FirstDifference16(up)
                           : k + 16 + Common(a + k + 16, b + k + 16, n - k - 16);
    *run = same != 0xffff ? k + FirstDifference16(same) : k + 16 + Run(a + k + 16, v, n - k - 16);
    return;
  }
#else
  const uint64_t word = v * uint64_t{0x0101010101010101};
  for (; k + 8 <= n; k += 8) {
    const uint64_t x = Load64(a + k);
    const uint64_t up = x ^ Load64(b + k), same = x ^ word;
    if ((up | same) == 0) continue;
    *common = up != 0 ? k + FirstDifference(up) : k + 8 + Common(a + k + 8, b + k + 8, n - k - 8);
    *run = same != 0 ? k + FirstDifference(same) : k + 8 + Run(a + k + 8, v, n - k - 8);
    return;
  }
#endif
  *common = k + Common(a + k, b + k, n - k);
  *run = k + Run(a + k, v, n - k);
}

// Bits into a buffer that has room for them all and 8 bytes more (the
// block's length is counted before it is written), lowest first. Each Put
// stores the next 8 bytes and moves past the whole ones: no branch, which
// is quicker than storing only when 32 bits are in hand.
struct BitWriter {
  uint8_t* at;
  uint64_t bits;
  int count;

  // At most 56 bits, which with the 7 in hand fill no more than the word.
  void Put(uint64_t value, int n) {
    bits |= value << count;
    count += n;
    for (int i = 0; i < 8; ++i) at[i] = static_cast<uint8_t>(bits >> (8 * i));
    at += count / 8;
    bits >>= count & ~7;
    count &= 7;
  }
  void Put(Code code) { Put(code.bits, code.length); }
};

}  // namespace

RowDeflater::RowDeflater() : symbols_(kBlockSymbols) {
  std::fill(std::begin(litLenFreq_), std::end(litLenFreq_), 0u);
  std::fill(std::begin(distFreq_), std::end(distFreq_), 0u);
}

void RowDeflater::EndBlock(size_t symbolCount) {
  if (symbolCount == 0) return;
  ++litLenFreq_[kEndOfBlock];
  uint8_t lengths[kLitLenCodes + kDistCodes];
  CodeLengths(litLenFreq_, kLitLenCodes, kMaxBits, lengths);
  CodeLengths(distFreq_, kDistCodes, kMaxBits, lengths + kLitLenCodes);
  Code litLen[kLitLenCodes], dist[kDistCodes];
  CanonicalCodes(lengths, kLitLenCodes, litLen);
  CanonicalCodes(lengths + kLitLenCodes, kDistCodes, dist);
  // The header sends the lengths up to the last code used, litLen's and
  // dist's as one sequence, which the run-length codes may cross.
  int litLenSent = kLitLenCodes, distSent = kDistCodes;
  while (litLenSent > 257 && lengths[litLenSent - 1] == 0) --litLenSent;
  while (distSent > 1 && lengths[kLitLenCodes + distSent - 1] == 0) --distSent;
  uint8_t sent[kLitLenCodes + kDistCodes];
  std::copy(lengths, lengths + litLenSent, sent);
  std::copy(lengths + kLitLenCodes, lengths + kLitLenCodes + distSent, sent + litLenSent);
  LengthSymbol runs[kLitLenCodes + kDistCodes];
  const size_t runCount = RunLengths(sent, litLenSent + distSent, runs);
  uint32_t clFreq[kCodeLengthCodes] = {};
  for (size_t i = 0; i < runCount; ++i) ++clFreq[runs[i].symbol];
  uint8_t clLengths[kCodeLengthCodes];
  CodeLengths(clFreq, kCodeLengthCodes, kMaxCodeLengthBits, clLengths);
  Code cl[kCodeLengthCodes];
  CanonicalCodes(clLengths, kCodeLengthCodes, cl);
  int clSent = kCodeLengthCodes;
  while (clSent > 4 && clLengths[kCodeLengthOrder[clSent - 1]] == 0) --clSent;

  // Count the block's bits, so that out_ grows once for it.
  uint64_t bitCount = 3 + 5 + 5 + 4 + 3 * static_cast<uint64_t>(clSent);
  for (size_t i = 0; i < runCount; ++i) bitCount += cl[runs[i].symbol].length + runs[i].extraBits;
  for (int i = 0; i < kLitLenCodes; ++i) {
    const int extra = i > 256 ? kLengthExtra[i - 257] : 0;
    bitCount += uint64_t{litLenFreq_[i]} * (litLen[i].length + extra);
  }
  for (int i = 0; i < kDistCodes; ++i) {
    bitCount += uint64_t{distFreq_[i]} * (dist[i].length + kDistExtra[i]);
  }
  const size_t used = out_->size();
  // Room for the writer's last store of 8 bytes.
  out_->resize(used + static_cast<size_t>((bitCount + static_cast<uint64_t>(bitCount_)) / 8) + 8);
  BitWriter w{out_->data() + used, bits_, bitCount_};

  w.Put(2 << 1, 3);  // not final, dynamic codes
  w.Put(static_cast<uint32_t>(litLenSent - 257), 5);
  w.Put(static_cast<uint32_t>(distSent - 1), 5);
  w.Put(static_cast<uint32_t>(clSent - 4), 4);
  for (int i = 0; i < clSent; ++i) w.Put(clLengths[kCodeLengthOrder[i]], 3);
  for (size_t i = 0; i < runCount; ++i) {
    w.Put(cl[runs[i].symbol]);
    w.Put(runs[i].extra, runs[i].extraBits);
  }
  // Each length's code and extra bits as one, for this block's codes.
  struct Bits {
    uint32_t value;
    int count;
  };
  Bits lengthBits[kMaxMatch - kMinMatch + 1];
  for (uint32_t length = kMinMatch; length <= kMaxMatch; ++length) {
    const int lc = kLengthCodes.code[length];
    const Code code = litLen[257 + lc];
    lengthBits[length - kMinMatch] = {code.bits | (length - kLengthBase[lc]) << code.length,
                                      code.length + kLengthExtra[lc]};
  }
  // In locals: the byte stores could be any of the members.
  const uint32_t* const symbols = symbols_.data();
  for (size_t i = 0; i < symbolCount; ++i) {
    const uint32_t s = symbols[i];
    if (s < kMatchFlag) {
      w.Put(litLen[s]);
      continue;
    }
    // A match's length and distance in one store: at most 15 + 5 and
    // 15 + 13 bits, and fewer than 8 in hand.
    const Bits length = lengthBits[(s >> 16) & 0xff];
    const int dc = static_cast<int>((s >> kDistCodeShift) & 0x1f);
    const uint32_t distance = (s & 0xffff) + 1;
    const Code dcode = dist[dc];
    const uint64_t d = dcode.bits | (distance - kDistBase[dc]) << dcode.length;
    w.Put(length.value | d << length.count, length.count + dcode.length + kDistExtra[dc]);
  }
  w.Put(litLen[kEndOfBlock]);
  out_->resize(static_cast<size_t>(w.at - out_->data()));
  bits_ = w.bits;
  bitCount_ = w.count;

  std::fill(std::begin(litLenFreq_), std::end(litLenFreq_), 0u);
  std::fill(std::begin(distFreq_), std::end(distFreq_), 0u);
}

void RowDeflater::EndPiece(size_t symbolCount) {
  EndBlock(symbolCount);
  const size_t used = out_->size();
  out_->resize(used + 16);
  BitWriter w{out_->data() + used, bits_, bitCount_};
  // A stored block, not final, of no bytes: its header, then up to the
  // next byte, its length 0 and the length's complement.
  w.Put(0, 3);
  w.Put(0, (8 - w.count % 8) % 8);
  w.Put(0xffff0000u, 32);
  out_->resize(static_cast<size_t>(w.at - out_->data()));
  bits_ = 0;
  bitCount_ = 0;
}

void RowDeflater::Deflate(const uint8_t* rows, int32_t count, size_t stride, size_t bytes,
                          std::vector<uint8_t>* out, uint32_t* adler) {
  out_ = out;
  bits_ = 0;
  bitCount_ = 0;
  // The block being gathered, in locals of this loop: in members, the
  // compiler would load them again after each store to the frequencies,
  // which might be any uint32_t.
  uint32_t* const symbols = symbols_.data();
  uint32_t* const litLenFreq = litLenFreq_;
  uint32_t* const distFreq = distFreq_;
  size_t n = 0;
  auto literal = [&](uint8_t byte) {
    symbols[n++] = byte;
    ++litLenFreq[byte];
    if (n == kBlockSymbols) {
      EndBlock(n);
      n = 0;
    }
  };
  // One match or several, each of 3 to 258 bytes: length is at least 3.
  auto matches = [&](size_t length, uint32_t distance) {
    const uint32_t dc = static_cast<uint32_t>(DistCode(distance));
    const uint32_t symbol = kMatchFlag | dc << kDistCodeShift | (distance - 1);
    while (length > 0) {
      // Never leave 1 or 2 bytes, too few for a match of their own.
      size_t piece = std::min<size_t>(length, kMaxMatch);
      if (length > kMaxMatch && length - kMaxMatch < kMinMatch) piece = length - kMinMatch;
      symbols[n++] = symbol | static_cast<uint32_t>(piece - kMinMatch) << 16;
      ++litLenFreq[257 + kLengthCodes.code[piece]];
      ++distFreq[dc];
      if (n == kBlockSymbols) {
        EndBlock(n);
        n = 0;
      }
      length -= piece;
    }
  };
  const auto distanceUp = static_cast<uint32_t>(bytes);
  // The match being lengthened: at least kMinMatch bytes so far.
  uint32_t pendingDistance = 0;
  size_t pending = 0;
  for (int32_t r = 0; r < count && bytes > 0; ++r) {
    const uint8_t* row = rows + static_cast<size_t>(r) * stride;
#if TESSARY_SSE2
    // The band was composed on another thread, and its rows are a stride
    // apart, which the processor's own prefetching does not follow across
    // pages: the row after next is asked for while this one is read.
    if (r + 2 < count) {
      const char* ahead = reinterpret_cast<const char*>(row + 2 * stride);
      for (size_t k = 0; k < bytes; k += 64) _mm_prefetch(ahead + k, _MM_HINT_T0);
    }
#endif
    *adler = Adler32(*adler, row, bytes);
    const uint8_t* before = r > 0 ? row - stride : nullptr;  // the row above, in the stream
    const uint8_t* up = bytes <= kWindow ? before : nullptr;
    for (size_t i = 0; i < bytes;) {
      // A byte that is neither the row above's nor the one before it can
      // only be a literal, and ends the match being lengthened: on a map's
      // busy areas most are, and this is the quickest way to tell.
      if ((!up || row[i] != up[i]) &&
          (i > 0 ? row[i] != row[i - 1] : (!before || row[0] != before[bytes - 1]))) {
        if (pending > 0) {
          matches(pending, pendingDistance);
          pending = 0;
          pendingDistance = 0;
        }
        literal(row[i]);
        ++i;
        continue;
      }
      const size_t left = bytes - i;
      size_t upLength = 0, runLength = 0;
      if (i > 0 || before) {
        const uint8_t previous = i > 0 ? row[i - 1] : before[bytes - 1];
        if (up) {
          CommonAndRun(row + i, up + i, previous, left, &upLength, &runLength);
        } else {
          runLength = Run(row + i, previous, left);
        }
      } else if (up) {
        upLength = Common(row + i, up + i, left);
      }
      // The longer match is taken, and of two as long the run only while
      // one is being lengthened.
      const bool takeUp = upLength > runLength || (upLength == runLength && pendingDistance != 1);
      const uint32_t distance = takeUp ? distanceUp : 1;
      const size_t length = takeUp ? upLength : runLength;
      if (pending > 0 && distance == pendingDistance && length > 0) {
        pending += length;
        i += length;
        continue;
      }
      if (pending > 0) matches(pending, pendingDistance);
      pending = 0;
      pendingDistance = 0;
      if (length >= kMinMatch) {
        pending = length;
        pendingDistance = distance;
        i += length;
      } else {
        literal(row[i]);
        ++i;
      }
    }
  }
  if (pending > 0) matches(pending, pendingDistance);
  EndPiece(n);
  out_ = nullptr;
}

}  // namespace print
