#include "pdf/ImageDeflater.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace pdf {
namespace {

// PNG's filter types, one byte before each row.
constexpr uint8_t kFilterNone = 0, kFilterUp = 2;

// zlib's memory level: 6 gives blocks of 4096 symbols, whose codes follow a
// map's changing ground more closely than the default's 16384 (the demo
// library's 20-sheet print comes out 4 % smaller) and take less memory.
constexpr int kMemLevel = 6;

// Bytes of rows filtered and deflated at a time.
constexpr size_t kChunk = size_t{64} << 10;

constexpr uint64_t kHigh = 0x8080808080808080u, kLow = 0x7F7F7F7F7F7F7F7Fu;

// Eight bytes as one number, the first in the lowest bits on every system,
// so that the filters chosen are the same everywhere.
uint64_t Swapped(uint64_t v) {
  uint64_t s = 0;
  for (int i = 0; i < 8; ++i) s = s << 8 | (v >> (8 * i) & 0xFF);
  return s;
}
uint64_t Load(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big) v = Swapped(v);
  return v;
}
void Store(uint64_t v, uint8_t* p) {
  if constexpr (std::endian::native == std::endian::big) v = Swapped(v);
  std::memcpy(p, &v, sizeof v);
}

// The high bit of each byte of v that is 0.
uint64_t ZeroBytes(uint64_t v) { return ~(((v & kLow) + kLow) | v) & kHigh; }

// How many bytes of a ZeroBytes mask are set: a multiplication sums them
// into the top byte (a portable build has no popcount instruction).
int32_t Count(uint64_t mask) {
  return static_cast<int32_t>(((mask >> 7) * 0x0101010101010101u) >> 56);
}

// About how many symbols the run-length strategy makes of the n bytes at
// v, after the byte `before`: a literal where a byte differs from the one
// before it, and a match where a run of equal bytes starts.
int32_t Symbols(const uint8_t* v, size_t n, uint8_t before) {
  if (n == 0) return 0;
  bool wasEqual = v[0] == before;
  int32_t symbols = 1;
  // The high bit of each byte of the last word that equals the byte before.
  uint64_t last = wasEqual ? uint64_t{1} << 63 : 0;
  size_t i = 1;
  for (; i + 8 <= n; i += 8) {
    const uint64_t equal = ZeroBytes(Load(v + i) ^ Load(v + i - 1));
    const uint64_t starts = equal & ~(equal << 8 | last >> 56);
    symbols += 8 - Count(equal) + Count(starts);
    last = equal;
  }
  wasEqual = (last >> 63) != 0;
  for (; i < n; ++i) {
    const bool equal = v[i] == v[i - 1];
    symbols += !equal || !wasEqual;
    wasEqual = equal;
  }
  return symbols;
}

// The row after its filter byte into f: Up (the difference from the row
// above, byte by byte) when there is a row above and the row as it is
// (None) would not make clearly fewer symbols.
void FilterRow(const uint8_t* here, const uint8_t* above, size_t bytes, uint8_t* f) {
  if (above) {
    f[0] = kFilterUp;
    size_t i = 0;
    // Eight differences at once, with no borrow from one byte to the next.
    for (; i + 8 <= bytes; i += 8) {
      const uint64_t a = Load(here + i), b = Load(above + i);
      Store(((a | kHigh) - (b & ~kHigh)) ^ ((a ^ ~b) & kHigh), f + 1 + i);
    }
    for (; i < bytes; ++i) f[1 + i] = static_cast<uint8_t>(here[i] - above[i]);
    // Up's symbols are mostly zeros, which cost fewer bits than a row's
    // colours: it keeps the row unless None makes a tenth fewer.
    if (Symbols(f + 1, bytes, kFilterUp) * 9 <= Symbols(here, bytes, kFilterNone) * 10) return;
  }
  f[0] = kFilterNone;
  std::memcpy(f + 1, here, bytes);
}

}  // namespace

ImageDeflater::~ImageDeflater() {
  if (!zs_) return;
  deflateEnd(zs_);
  delete zs_;
}

bool ImageDeflater::Deflate(const Rows& rows, Piece* out) {
  if (!zs_) {
    zs_ = new (std::nothrow) z_stream{};
    // Raw deflate (no header of its own) with a 32 KiB window: a map's rows
    // are runs of one byte, and Up turns a row like the one above into
    // zeros, so runs are all there is to find.
    if (!zs_ || deflateInit2(zs_, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, kMemLevel, Z_RLE) != Z_OK) {
      delete zs_;
      zs_ = nullptr;
      reason_ = Reason::kOutOfMemory;
      return false;
    }
  } else if (deflateReset(zs_) != Z_OK) {
    reason_ = Reason::kOutOfMemory;
    return false;
  }
  // The rows go through in groups of about kChunk bytes, filtered, summed
  // and deflated while they are in the cache; the output grows as needed.
  const size_t bytes = rows.bytes, row = bytes + 1;
  const int32_t count = rows.count + (rows.tail ? 1 : 0);
  const int32_t group = static_cast<int32_t>(std::max<size_t>(1, kChunk / row));
  filtered_.resize(row * static_cast<size_t>(std::min(group, count)));
  if (deflated_.size() < kChunk) deflated_.resize(kChunk);
  Piece piece;
  size_t produced = 0;
  const uint8_t* above = rows.above;
  for (int32_t first = 0; first < count; first += group) {
    const int32_t n = std::min(group, count - first);
    for (int32_t r = 0; r < n; ++r) {
      const int32_t i = first + r;
      const uint8_t* here = i < rows.count ? rows.top + i * rows.step : rows.tail;
      FilterRow(here, above, bytes, filtered_.data() + static_cast<size_t>(r) * row);
      above = here;
    }
    const size_t length = static_cast<size_t>(n) * row;
    piece.adler =
        static_cast<uint32_t>(adler32(piece.adler, filtered_.data(), static_cast<uInt>(length)));
    piece.inflated += length;
    zs_->next_in = filtered_.data();
    zs_->avail_in = static_cast<uInt>(length);
    // The last group is flushed to a byte: the piece ends there.
    const int flush = first + n >= count ? Z_SYNC_FLUSH : Z_NO_FLUSH;
    for (;;) {
      zs_->next_out = deflated_.data() + produced;
      zs_->avail_out = static_cast<uInt>(deflated_.size() - produced);
      const int rc = deflate(zs_, flush);
      produced = deflated_.size() - zs_->avail_out;
      if (rc != Z_OK && rc != Z_BUF_ERROR) {
        reason_ = Reason::kWriteFailed;
        return false;
      }
      if (zs_->avail_out != 0) break;
      deflated_.resize(deflated_.size() * 2);
    }
  }
  piece.data.assign(deflated_.begin(), deflated_.begin() + static_cast<ptrdiff_t>(produced));
  *out = std::move(piece);
  return true;
}

std::string ImageDeflater::DecodeEntries(int32_t columns) {
  // Predictor 12 is PNG's Up; with PNG predictors each row's own filter
  // byte decides, so a row may also go unfiltered. /Colors is left at its
  // default, 1; /BitsPerComponent is not (its default is 8).
  return " /BitsPerComponent 4 /DecodeParms << /Predictor 12 /BitsPerComponent 4 "
         "/Columns " +
         std::to_string(columns) + " >>";
}

std::vector<uint8_t> ImageDeflater::Header() {
  // zlib's header for deflate with a 32 KiB window at its fastest level.
  return {0x78, 0x01};
}

std::vector<uint8_t> ImageDeflater::Trailer(uint32_t adler) {
  // An empty fixed-code block marked final (BFINAL 1, BTYPE 01, the end
  // code), then the Adler-32, big-endian.
  return {0x03,
          0x00,
          static_cast<uint8_t>(adler >> 24),
          static_cast<uint8_t>(adler >> 16),
          static_cast<uint8_t>(adler >> 8),
          static_cast<uint8_t>(adler)};
}

uint32_t ImageDeflater::Prepend(uint32_t piece, uint32_t adlerAfter, uint64_t lengthAfter) {
  // A sheet's image is at most some tens of MiB, which z_off_t holds even
  // where it is 32 bits wide.
  return static_cast<uint32_t>(
      adler32_combine(piece, adlerAfter, static_cast<z_off_t>(lengthAfter)));
}

}  // namespace pdf
