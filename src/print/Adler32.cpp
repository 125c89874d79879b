#include "print/Adler32.h"

#include <algorithm>

#include "print/Simd.h"

namespace print {
namespace {

constexpr uint32_t kBase = 65521;
// Sixteen byte lanes, summed apart. A block of kChunks × 16 bytes keeps
// every lane's sum of sums within 32 bits in the plain form: at most 255 ×
// kChunks × (kChunks + 1) / 2 < 2^32.
constexpr size_t kLanes = 16;
constexpr size_t kChunks = 4096;

#if TESSARY_SSE2
// Over chunks of 16 bytes: sums, the bytes' sum, and runs, the sum of
// sums before each chunk, in two 64-bit lanes of 8 bytes each (psadbw);
// weighted, each byte times 16 less its place in the chunk, in four
// 32-bit lanes of at most 255 × 31 × kChunks. One and a half times the
// plain loops' speed below on rows of a sheet's width (708 bytes).
void Lanes(const uint8_t* data, size_t chunks, uint64_t* sum, uint64_t* run, uint64_t* weighted) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i low = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
  const __m128i high = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
  __m128i sums = zero, runs = zero, weightedLow = zero, weightedHigh = zero;
  for (size_t c = 0; c < chunks; ++c) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + c * kLanes));
    runs = _mm_add_epi64(runs, sums);
    sums = _mm_add_epi64(sums, _mm_sad_epu8(x, zero));
    weightedLow = _mm_add_epi32(weightedLow, _mm_madd_epi16(_mm_unpacklo_epi8(x, zero), low));
    weightedHigh = _mm_add_epi32(weightedHigh, _mm_madd_epi16(_mm_unpackhi_epi8(x, zero), high));
  }
  alignas(16) uint64_t s[2], r[2];
  alignas(16) uint32_t w[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(s), sums);
  _mm_store_si128(reinterpret_cast<__m128i*>(r), runs);
  _mm_store_si128(reinterpret_cast<__m128i*>(w), _mm_add_epi32(weightedLow, weightedHigh));
  *sum = s[0] + s[1];
  *run = r[0] + r[1];
  *weighted = uint64_t{w[0]} + w[1] + w[2] + w[3];
}
#else
// Over chunks of 16 bytes, sums[j] of byte j of each chunk and runs[j] of
// sums[j] after each chunk. Two loops over local arrays in a function of
// their own: GCC makes vector code of that, about three times zlib's speed,
// but not of one loop, nor once it is inlined.
[[gnu::noinline]] void PlainLanes(const uint8_t* data, size_t chunks, uint32_t* sumsOut,
                                  uint32_t* runsOut) {
  uint32_t sums[kLanes] = {}, runs[kLanes] = {};
  for (size_t c = 0; c < chunks; ++c) {
    const uint8_t* chunk = data + c * kLanes;
    for (size_t j = 0; j < kLanes; ++j) sums[j] += chunk[j];
    for (size_t j = 0; j < kLanes; ++j) runs[j] += sums[j];
  }
  std::copy(sums, sums + kLanes, sumsOut);
  std::copy(runs, runs + kLanes, runsOut);
}

// What the vector form above gives, from the sixteen lanes: byte j of chunk
// c, of m, adds to s2 once for itself and each byte after it in the block,
// 16 (m - c) - j times. runs[j] counts it m - c times; the sum of sums
// before each chunk, run, counts it m - 1 - c times, and weighted the
// 16 - j more.
void Lanes(const uint8_t* data, size_t chunks, uint64_t* sum, uint64_t* run, uint64_t* weighted) {
  uint32_t sums[kLanes], runs[kLanes];
  PlainLanes(data, chunks, sums, runs);
  *sum = *run = *weighted = 0;
  for (size_t j = 0; j < kLanes; ++j) {
    *sum += sums[j];
    *run += runs[j] - uint64_t{sums[j]};
    *weighted += (kLanes - j) * uint64_t{sums[j]};
  }
}
#endif

}  // namespace

uint32_t Adler32(uint32_t adler, const uint8_t* data, size_t n) {
  uint64_t s1 = adler & 0xffff, s2 = adler >> 16;
  while (n >= kLanes) {
    const size_t chunks = std::min(n / kLanes, kChunks);
    // Over a block of m chunks of 16, byte j of chunk c adds to s2 once for
    // itself and each byte after it: 16 (m - 1 - c) + 16 - j times, which
    // run (chunk c's bytes once for each chunk after it) and weighted count.
    uint64_t sum, run, weighted;
    Lanes(data, chunks, &sum, &run, &weighted);
    const uint64_t bytes = chunks * kLanes;
    s2 += bytes * s1 + kLanes * run + weighted;
    s1 += sum;
    s1 %= kBase;
    s2 %= kBase;
    data += bytes;
    n -= bytes;
  }
  for (size_t i = 0; i < n; ++i) {
    s1 += data[i];
    s2 += s1;
  }
  return static_cast<uint32_t>((s2 % kBase) << 16 | (s1 % kBase));
}

}  // namespace print
