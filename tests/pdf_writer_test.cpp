// The PDF writer's own bookkeeping (offsets, lengths, streams), read back
// here, and numbers as its objects write them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pdf/PdfSyntax.h"
#include "pdf/PdfWriter.h"
#include "support/Inflate.h"
#include "support/TileBuilder.h"

namespace {

TEST(PdfWriter, CrossReferencePointsAtEachObjectAndStreamsKeepTheirLength) {
  testsupport::TempDir dir;
  const std::string path = testsupport::ToUtf8(dir.path() / "t.pdf");
  // Objects out of order, and a stream whose data comes in many pieces.
  std::string data;
  for (int i = 0; i < 5000; ++i) data += std::to_string(i * 7919 % 1000) + " ";
  {
    pdf::PdfWriter pdf;
    ASSERT_TRUE(pdf.Begin(path.c_str()));
    const uint32_t a = pdf.Reserve(), b = pdf.Reserve(), s = pdf.Reserve();
    ASSERT_TRUE(pdf.Object(b, "<< /B 2 >>"));
    ASSERT_TRUE(pdf.BeginStream(s, " /Kind /Test"));
    for (size_t at = 0; at < data.size(); at += 97) {
      ASSERT_TRUE(pdf.StreamData(data.data() + at, std::min<size_t>(97, data.size() - at)));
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
  ASSERT_EQ(file.compare(xref, 12, "xref\n0 5\n000"), 0);
  // Four objects: three reserved and the stream's length.
  for (int n = 1; n <= 4; ++n) {
    const size_t entry = xref + 9 + 20 * static_cast<size_t>(n);
    const size_t at = std::strtoull(file.c_str() + entry, nullptr, 10);
    EXPECT_EQ(file.compare(entry + 10, 10, " 00000 n \n"), 0);
    const std::string head = std::to_string(n) + " 0 obj\n";
    EXPECT_EQ(file.compare(at, head.size(), head), 0) << n;
  }
  EXPECT_NE(file.find("/Root 1 0 R /Info 2 0 R"), std::string::npos);
  const size_t begin = file.find("stream\n") + 7;
  const size_t end = file.find("\nendstream");
  const size_t lengthAt = file.find("4 0 obj\n") + 8;
  EXPECT_EQ(std::strtoull(file.c_str() + lengthAt, nullptr, 10), end - begin);
  std::string inflated;
  ASSERT_TRUE(testsupport::Inflate(file.substr(begin, end - begin), &inflated));
  EXPECT_EQ(inflated, data);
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

}  // namespace
