#include "print/Adler32.h"

#include <algorithm>

namespace print {
namespace {

constexpr uint32_t kBase = 65521;
// Sixteen byte lanes, summed apart in plain loops that compilers turn into
// vector code. A block of kChunks × 16 bytes keeps every lane's sum of sums
// within 32 bits: at most 255 × kChunks × (kChunks + 1) / 2 < 2^32.
constexpr size_t kLanes = 16;
constexpr size_t kChunks = 4096;

// Over chunks of 16 bytes, sums[j] of byte j of each chunk and runs[j] of
// sums[j] after each chunk. Two loops over local arrays in a function of
// their own: GCC makes vector code of that, about three times zlib's speed,
// but not of one loop, nor once it is inlined.
[[gnu::noinline]] void Lanes(const uint8_t* data, size_t chunks, uint32_t* sumsOut,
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

}  // namespace

uint32_t Adler32(uint32_t adler, const uint8_t* data, size_t n) {
  uint64_t s1 = adler & 0xffff, s2 = adler >> 16;
  while (n >= kLanes) {
    const size_t chunks = n / kLanes < kChunks ? n / kLanes : kChunks;
    // Over a block of m chunks of 16, byte j of chunk c adds to s2 once for
    // itself and each byte after it: 16 (m - c) - j times. sums[j] is lane
    // j's sum; runs[j] adds each chunk's sums[j] once more for every chunk
    // from it to the end, which counts byte j of chunk c m - c times.
    uint32_t sums[kLanes], runs[kLanes];
    Lanes(data, chunks, sums, runs);
    const uint64_t bytes = chunks * kLanes;
    s2 += bytes * s1;
    for (size_t j = 0; j < kLanes; ++j) {
      s1 += sums[j];
      s2 += kLanes * uint64_t{runs[j]} - j * uint64_t{sums[j]};
    }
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
