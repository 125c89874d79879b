// The image streams' own deflate writer and checksum, judged by zlib: every
// piece inflates alone and joined to the others, to exactly its rows, and
// the checksum is zlib's.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "print/Adler32.h"
#include "print/RowDeflater.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Inflates a raw deflate stream; true when it ends with its final block
// exactly at its last byte.
bool InflateRaw(const Bytes& in, Bytes* out) {
  z_stream zs{};
  if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) return false;
  zs.next_in = const_cast<Bytef*>(in.data());
  zs.avail_in = static_cast<uInt>(in.size());
  int rc = Z_OK;
  uint8_t buffer[4096];
  while (rc == Z_OK) {
    zs.next_out = buffer;
    zs.avail_out = sizeof buffer;
    rc = inflate(&zs, Z_NO_FLUSH);
    out->insert(out->end(), buffer, buffer + (sizeof buffer - zs.avail_out));
  }
  const bool whole = rc == Z_STREAM_END && zs.avail_in == 0;
  inflateEnd(&zs);
  return whole;
}

uint32_t Next(uint32_t* seed) {
  *seed = *seed * 1103515245 + 12345;
  return *seed >> 16;
}

// count rows of bytes each, stride apart; the padding between them holds
// bytes no row has, so that a match reaching into it would show.
struct Image {
  size_t bytes, stride;
  int32_t count;
  Bytes data;
  Bytes Rows(int32_t first, int32_t n) const {
    Bytes rows;
    for (int32_t r = first; r < first + n; ++r) {
      const uint8_t* row = data.data() + static_cast<size_t>(r) * stride;
      rows.insert(rows.end(), row, row + bytes);
    }
    return rows;
  }
};

Image Make(size_t bytes, size_t padding, int32_t count,
           const std::function<uint8_t(const Image&, int32_t r, size_t i)>& pixel) {
  Image image{bytes, bytes + padding, count, {}};
  image.data.assign(image.stride * static_cast<size_t>(count), 0xA5);
  for (int32_t r = 0; r < count; ++r) {
    for (size_t i = 0; i < bytes; ++i) {
      image.data[static_cast<size_t>(r) * image.stride + i] = pixel(image, r, i);
    }
  }
  return image;
}

TEST(RowDeflater, EveryPieceInflatesAloneAndJoinedToExactlyItsRows) {
  uint32_t seed = 2027;
  auto random = [&](const Image&, int32_t, size_t) { return static_cast<uint8_t>(Next(&seed)); };
  // Two pixels a byte in 16 colours: runs of random length, and rows that
  // are mostly the row above with a few changes, as a map's are.
  uint8_t colour = 0;
  auto map = [&](const Image& image, int32_t r, size_t i) {
    if (r > 0 && Next(&seed) % 50 != 0)
      return image.data[static_cast<size_t>(r - 1) * image.stride + i];
    if (Next(&seed) % 20 == 0) colour = static_cast<uint8_t>(Next(&seed) % 16 * 17);
    return colour;
  };
  auto one = [](uint8_t v) { return [v](const Image&, int32_t, size_t) { return v; }; };
  // 18 literals, 1, 2, 3, 5, 8 ... times, never two alike side by side (so
  // no runs): with the end of the block's one, Fibonacci's numbers, whose
  // Huffman tree is a chain 18 deep, beyond the 15 bits deflate allows.
  std::vector<uint8_t> skewed;
  {
    std::vector<int> left = {1, 2};
    while (left.size() < 18) left.push_back(left[left.size() - 1] + left[left.size() - 2]);
    for (int previous = -1;;) {
      int k = -1;
      for (int i = 0; i < 18; ++i) {
        if (i != previous && left[i] > 0 && (k < 0 || left[i] > left[k])) k = i;
      }
      if (k < 0) break;
      --left[k];
      skewed.push_back(static_cast<uint8_t>(k * 13));
      previous = k;
    }
  }
  struct Case {
    const char* what;
    Image image;
    std::vector<int32_t> pieces;  // rows in each
    size_t most = 0;              // deflated bytes at most, when it says something
  };
  const Case cases[] = {
      {"no rows", Make(8, 0, 0, random), {0}},
      {"rows of no bytes", Make(0, 4, 3, random), {3}},
      {"one byte", Make(1, 0, 1, one(0x42)), {1}},
      {"a column of one byte a row", Make(1, 3, 700, one(7)), {700}, 200},
      {"a run of 259", Make(260, 0, 1, one(0x11)), {1}},
      {"a run of 260", Make(261, 0, 1, one(0x11)), {1}},
      {"a run of 261", Make(262, 0, 1, one(0x11)), {1}},
      {"a run over many rows", Make(1000, 24, 40, one(0x33)), {40}, 300},
      {"rows equal to the one above",
       Make(650, 2, 900,
            [&](const Image& image, int32_t r, size_t i) {
              return r == 0 ? static_cast<uint8_t>(Next(&seed)) : image.data[i];
            }),
       {900},
       5000},
      {"random bytes over several blocks", Make(3001, 3, 40, random), {40}},
      {"a map in pieces of bands", Make(650, 2, 300, map), {1, 2, 97, 200}},
      {"a code deeper than 15 bits",
       Make(skewed.size(), 0, 1, [&](const Image&, int32_t, size_t i) { return skewed[i]; }),
       {1}},
      {"rows wider than the window",
       Make(40000, 0, 3,
            [](const Image&, int32_t, size_t i) { return static_cast<uint8_t>(i * 7 / 3); }),
       {1, 2}},
  };
  for (const Case& c : cases) {
    print::RowDeflater deflater;
    Bytes joined;
    uint32_t adler = 1;
    int32_t first = 0;
    for (const int32_t n : c.pieces) {
      Bytes piece;
      deflater.Deflate(c.image.data.data() + static_cast<size_t>(first) * c.image.stride, n,
                       c.image.stride, c.image.bytes, &piece, &adler);
      joined.insert(joined.end(), piece.begin(), piece.end());
      // An empty fixed-code block marked final ends a stream.
      piece.insert(piece.end(), {0x03, 0x00});
      Bytes alone;
      EXPECT_TRUE(InflateRaw(piece, &alone)) << c.what << ", rows from " << first;
      EXPECT_EQ(alone, c.image.Rows(first, n)) << c.what << ", rows from " << first;
      first += n;
    }
    ASSERT_EQ(first, c.image.count) << c.what;
    if (c.most > 0) {
      EXPECT_LE(joined.size(), c.most) << c.what;
    }
    joined.insert(joined.end(), {0x03, 0x00});
    Bytes all;
    EXPECT_TRUE(InflateRaw(joined, &all)) << c.what;
    EXPECT_EQ(all, c.image.Rows(0, c.image.count)) << c.what;
    EXPECT_EQ(adler, adler32_z(1, all.data(), all.size())) << c.what;
  }
}

TEST(Adler32, AgreesWithZlibForAnyLengthAndStart) {
  uint32_t seed = 7;
  Bytes random(200000), full(200000, 0xff);
  for (uint8_t& b : random) b = static_cast<uint8_t>(Next(&seed));
  // Every length up to a few 16-byte chunks, then lengths about the 64 KiB
  // blocks; all 0xff makes the largest sums.
  std::vector<size_t> lengths = {5552, 65535, 65536, 65537, 131090, 200000};
  for (size_t n = 0; n <= 100; ++n) lengths.push_back(n);
  for (const size_t n : lengths) {
    for (const Bytes* data : {&random, &full}) {
      for (const uint32_t start : {1u, 0xfff0fff0u}) {
        EXPECT_EQ(print::Adler32(start, data->data(), n), adler32_z(start, data->data(), n))
            << n << " bytes from " << start;
      }
    }
  }
}

}  // namespace
