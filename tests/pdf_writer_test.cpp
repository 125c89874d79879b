// The PDF writer's own bookkeeping (offsets, lengths, streams), read back
// here, and numbers as its objects write them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pdf/ImageDeflater.h"
#include "pdf/PdfSyntax.h"
#include "pdf/PdfWriter.h"
#include "support/Inflate.h"
#include "support/TileBuilder.h"

namespace {

// A stream's data coming in many pieces or at once: a short one with its
// /Length in its dictionary; one whose deflated data outgrows what the
// writer holds with its length in an object written after it (and its data
// past the first part deflated at another level).
TEST(PdfWriter, CrossReferencePointsAtEachObjectAndStreamsKeepTheirLength) {
  uint32_t seed = 7;
  std::string noise;  // deflates to more than the writer holds
  while (noise.size() < pdf::PdfWriter::kHeldBytes + (64u << 10)) {
    seed = seed * 1103515245 + 12345;
    noise += static_cast<char>(seed >> 24);
  }
  std::string text;
  for (int i = 0; i < 5000; ++i) text += std::to_string(i * 7919 % 1000) + " ";
  const struct Case {
    const char* what;
    const std::string& data;
    size_t piece;
    bool lengthAfter;
  } cases[] = {{"short", text, 997, false},
               {"long", noise, 997, true},
               {"long, at once", noise, noise.size(), true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir dir;
    const std::string path = testsupport::ToUtf8(dir.path() / "t.pdf");
    {
      pdf::PdfWriter pdf;
      ASSERT_TRUE(pdf.Begin(path.c_str()));
      // Objects out of order.
      const uint32_t a = pdf.Reserve(), b = pdf.Reserve(), s = pdf.Reserve();
      ASSERT_TRUE(pdf.Object(b, "<< /B 2 >>"));
      ASSERT_TRUE(pdf.BeginStream(s, " /Kind /Test"));
      for (size_t at = 0; at < c.data.size(); at += c.piece) {
        ASSERT_TRUE(
            pdf.StreamData(c.data.data() + at, std::min<size_t>(c.piece, c.data.size() - at)));
      }
      ASSERT_TRUE(pdf.EndStream());
      ASSERT_TRUE(pdf.Object(a, "<< /A 1 >>"));
      ASSERT_TRUE(pdf.Finish(a, b));
    }
    const std::vector<uint8_t> bytes = testsupport::ReadBytes(dir.path() / "t.pdf");
    const std::string file(bytes.begin(), bytes.end());
    const size_t startxref = file.rfind("startxref\n");
    ASSERT_NE(startxref, std::string::npos);
    const size_t xref = std::strtoull(file.c_str() + startxref + 10, nullptr, 10);
    const int objects = c.lengthAfter ? 4 : 3;
    ASSERT_EQ(file.compare(xref, 12, "xref\n0 " + std::to_string(objects + 1) + "\n000"), 0);
    for (int n = 1; n <= objects; ++n) {
      const size_t entry = xref + 9 + 20 * static_cast<size_t>(n);
      const size_t at = std::strtoull(file.c_str() + entry, nullptr, 10);
      EXPECT_EQ(file.compare(entry + 10, 10, " 00000 n \n"), 0);
      const std::string head = std::to_string(n) + " 0 obj\n";
      EXPECT_EQ(file.compare(at, head.size(), head), 0) << n;
    }
    EXPECT_NE(file.find("/Root 1 0 R /Info 2 0 R"), std::string::npos);
    const size_t begin = file.find(">>\nstream\n") + 10;
    const size_t end = file.find("\nendstream");
    const size_t length = file.find("/Length ") + 8;
    if (c.lengthAfter) {
      EXPECT_EQ(file.compare(length, 6, "4 0 R "), 0);
      EXPECT_EQ(std::strtoull(file.c_str() + file.find("4 0 obj\n") + 8, nullptr, 10), end - begin);
    } else {
      EXPECT_EQ(std::strtoull(file.c_str() + length, nullptr, 10), end - begin);
    }
    std::string inflated;
    ASSERT_TRUE(testsupport::Inflate(file.substr(begin, end - begin), &inflated));
    EXPECT_EQ(inflated, c.data);
  }
}

// Data that comes deflated has its /Length given first: a stream that ends
// short of it or runs past it spoils the file, as does an object written
// while a stream is open.
TEST(PdfWriter, ADeflatedStreamMustHoldTheLengthItPromised) {
  {
    testsupport::TempDir dir;
    pdf::PdfWriter pdf;
    ASSERT_TRUE(pdf.Begin(testsupport::ToUtf8(dir.path() / "t.pdf").c_str()));
    const uint32_t s = pdf.Reserve(), other = pdf.Reserve();
    ASSERT_TRUE(pdf.BeginStream(s, ""));
    EXPECT_FALSE(pdf.Object(other, "<< >>"));
    EXPECT_FALSE(pdf.EndStream());
  }
  for (const size_t given : {size_t{9}, size_t{10}, size_t{11}}) {
    testsupport::TempDir dir;
    const std::string path = testsupport::ToUtf8(dir.path() / "t.pdf");
    pdf::PdfWriter pdf;
    ASSERT_TRUE(pdf.Begin(path.c_str()));
    const uint32_t s = pdf.Reserve();
    ASSERT_TRUE(pdf.BeginDeflatedStream(s, "", 10));
    ASSERT_TRUE(pdf.StreamData("0123456789", given));
    EXPECT_EQ(pdf.EndStream(), given == 10) << given;
    EXPECT_EQ(pdf.Finish(s, s), given == 10) << given;
  }
}

TEST(PdfWriter, AFileThatCannotBeFinishedLeavesTheEarlierOne) {
  testsupport::TempDir dir;
  const std::string path = testsupport::ToUtf8(dir.path() / "t.pdf");
  testsupport::WriteBytes(path, {'o', 'l', 'd'});
  {
    pdf::PdfWriter pdf;
    ASSERT_TRUE(pdf.Begin(path.c_str()));
    const uint32_t a = pdf.Reserve();
    pdf.Reserve();  // never written: no table may name it
    ASSERT_TRUE(pdf.Object(a, "<< >>"));
    EXPECT_FALSE(pdf.Finish(a, a));
  }
  EXPECT_EQ(testsupport::ReadBytes(path), (std::vector<uint8_t>{'o', 'l', 'd'}));
  EXPECT_EQ(testsupport::FileNames(dir.path()), std::vector<std::string>{"t.pdf"});

  pdf::PdfWriter missing;
  EXPECT_FALSE(missing.Begin(testsupport::ToUtf8(dir.path() / "no" / "t.pdf").c_str()));
  EXPECT_EQ(missing.LastReason(), Reason::kFolderMissing);
}

TEST(PdfSyntax, NumbersInFixedPointRoundedToThreeDecimals) {
  const struct {
    double v;
    const char* text;
  } cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {-0.0004, "0"},
      {12, "12"},
      {-1.5, "-1.5"},
      {0.0625, "0.062"},
      {2.0005, "2.001"},
      {123.4567, "123.457"},
      {595.27559, "595.276"},
      {1e20, "100000000000000000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(pdf::Num(c.v), c.text) << c.v;
  // Against printf's own rounding, stripped of trailing zeros: random
  // numbers of every size a page has and more, ties and near ties, the
  // smallest and around 2^53, where Num changes method.
  auto reference = [](double v) {
    char text[400];
    std::snprintf(text, sizeof text, "%.3f", v);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s == "-0" ? std::string("0") : s;
  };
  std::vector<double> values = {5e-324, -5e-324, 0.0005,      0.0015,     0x1p-11, 0x1p-64,
                                0x1p52, 0x1p53,  -0x1p53 + 1, 0x1p53 + 2, 1e300};
  uint32_t seed = 99;
  auto next = [&] { return seed = seed * 1103515245 + 12345; };
  for (int i = 0; i < 20000; ++i) {
    const double sign = next() & 0x10000 ? -1 : 1;
    values.push_back(sign * (next() >> 8) / 16.0);    // odd sixteenths are ties
    values.push_back(sign * (next() >> 8) / 2000.0);  // near ties
    values.push_back(sign * std::ldexp((next() >> 8) / 16777216.0, next() % 80 - 30));  // any size
  }
  for (const double v : values) EXPECT_EQ(pdf::Num(v), reference(v)) << v;
}

// Rows of a map as a print hands them over: south first in bands, each
// band's share deflated as a piece, with the row above it at hand or not,
// and a row kept from the band before after its own. Joined north first
// between the header and the trailer, they are one zlib stream that
// inflates and unfilters to the rows, top first.
TEST(ImageDeflater, PiecesJoinIntoOneStreamOfTheRowsTopRowFirst) {
  for (const size_t bytes : {size_t{1}, size_t{7}, size_t{8}, size_t{9}, size_t{23}, size_t{700}}) {
    SCOPED_TRACE(bytes);
    constexpr int32_t kRows = 60;
    const size_t stride = (bytes + 3) & ~size_t{3};
    // Stored south first, as a bitmap's rows: runs of a colour, most rows
    // the one above with a change or two, some noise that Up would not
    // make shorter.
    std::vector<uint8_t> map(stride * kRows);
    uint32_t seed = 7;
    auto next = [&] { return seed = seed * 1103515245 + 12345; };
    for (int32_t r = kRows - 1; r >= 0; --r) {
      uint8_t* row = &map[static_cast<size_t>(r) * stride];
      const bool noise = r % 9 == 4;
      for (size_t i = 0; i < bytes; ++i) {
        row[i] = noise ? static_cast<uint8_t>(next() >> 24)
                 : r == kRows - 1 ? static_cast<uint8_t>(i / 5 * 0x11)
                                  : row[static_cast<ptrdiff_t>(i + stride)];
      }
      if (!noise) row[next() % bytes] ^= 0x30;
    }
    std::string expected;  // top row first
    for (int32_t r = kRows - 1; r >= 0; --r) {
      expected.append(reinterpret_cast<const char*>(&map[static_cast<size_t>(r) * stride]), bytes);
    }
    // Bands of 1 to 13 rows from the south, each a piece. A band's
    // northmost row waits and goes after the next band's rows, below the
    // row above it, unless the band is the last or a single row.
    pdf::ImageDeflater deflater;
    std::vector<std::vector<uint8_t>> pieces;  // south first
    uint32_t adler = 1;
    uint64_t length = 0;
    const uint8_t* waiting = nullptr;
    auto row = [&](int32_t r) { return &map[static_cast<size_t>(r) * stride]; };
    for (int32_t south = 0, band = 1; south < kRows; south += band, band = band % 13 + 4) {
      band = std::min(band, kRows - south);
      const bool keep = south + band < kRows && band >= 2;
      const int32_t count = band - (keep ? 1 : 0);
      pdf::ImageDeflater::Piece piece;
      ASSERT_TRUE(deflater.Deflate({row(south + count - 1), count, -static_cast<ptrdiff_t>(stride),
                                    bytes, keep ? row(south + count) : nullptr, waiting},
                                   &piece));
      EXPECT_EQ(piece.inflated, static_cast<uint64_t>(count + (waiting ? 1 : 0)) * (bytes + 1));
      adler = pdf::ImageDeflater::Prepend(piece.adler, adler, length);
      length += piece.inflated;
      pieces.push_back(std::move(piece.data));
      waiting = keep ? row(south + count) : nullptr;
    }
    std::vector<uint8_t> stream = pdf::ImageDeflater::Header();
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
      stream.insert(stream.end(), it->begin(), it->end());
    }
    const std::vector<uint8_t> trailer = pdf::ImageDeflater::Trailer(adler);
    stream.insert(stream.end(), trailer.begin(), trailer.end());

    std::string inflated, rows;
    ASSERT_TRUE(testsupport::Inflate(std::string(stream.begin(), stream.end()), &inflated));
    ASSERT_TRUE(testsupport::Unpredict(inflated, bytes, &rows));
    EXPECT_EQ(rows, expected);
    // Both filters are in use: Up for rows like the one above, None for
    // the noise.
    int up = 0, none = 0;
    for (size_t at = 0; at < inflated.size(); at += bytes + 1) (inflated[at] == 2 ? up : none)++;
    EXPECT_GT(up, kRows / 2);
    if (bytes >= 8) {
      EXPECT_GT(none, 0);
    }
  }
}

}  // namespace
