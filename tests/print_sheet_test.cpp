// Printed sheets: where the map goes on the paper, what is refused, and the
// PDF writer's own bookkeeping (offsets, lengths, streams), read back here.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "print/PdfWriter.h"
#include "print/Sheet.h"
#include "support/TileBuilder.h"

namespace {

using print::Orientation;
using print::Paper;
using print::PlanSheet;
using print::SheetLayout;
using print::SheetRequest;

TEST(PlanSheet, RefusesWithTheRuleThatFailed) {
  struct Case {
    const char* what;
    SheetRequest request;
    int32_t width, height;
    Reason reason;
  };
  SheetRequest base;
  auto with = [&](auto change) {
    SheetRequest r = base;
    change(r);
    return r;
  };
  const Case cases[] = {
      {"scale below", with([](SheetRequest& r) { r.scale = 4999; }), 100, 100,
       Reason::kScaleOutOfRange},
      {"scale above", with([](SheetRequest& r) { r.scale = 100001; }), 100, 100,
       Reason::kScaleOutOfRange},
      {"title not UTF-8", with([](SheetRequest& r) { r.title = "Yushan \xe7\x8e"; }), 100, 100,
       Reason::kTitleUnprintable},
      {"title with a tab", with([](SheetRequest& r) { r.title = "a\tb"; }), 100, 100,
       Reason::kTitleUnprintable},
      {"title beyond U+FFFF", with([](SheetRequest& r) { r.title = "\xf0\x9f\x97\xbb"; }), 100,
       100, Reason::kTitleUnprintable},
      {"title too wide", with([](SheetRequest& r) { r.title = std::string(120, 'W'); }), 100, 100,
       Reason::kTitleTooLong},
      // 46 CJK characters of one em at 12 pt: 552 pt, beyond A4's 539.
      {"Chinese title too wide",
       with([](SheetRequest& r) {
         for (int i = 0; i < 46; ++i) r.title += "\xe7\x8e\x89";
       }),
       100, 100, Reason::kTitleTooLong},
      // A4 leaves 180 mm by 235 mm: 1417 px at 1:25 000 is 180 mm.
      {"too wide both ways", base, 2200, 1000, Reason::kMapBeyondSheet},
      {"portrait asked, fits only landscape",
       with([](SheetRequest& r) { r.orientation = Orientation::kPortrait; }), 1600, 500,
       Reason::kMapBeyondSheet},
  };
  for (const Case& c : cases) {
    SheetLayout layout{};
    layout.pageWidth = -1;
    Reason reason = Reason::kNone;
    EXPECT_EQ(PlanSheet(c.request, c.width, c.height, &layout, &reason), 0) << c.what;
    EXPECT_EQ(reason, c.reason) << c.what;
    EXPECT_EQ(layout.pageWidth, -1) << c.what;
  }
}

TEST(PlanSheet, PlacesOnePixelAtTrueScale) {
  struct Case {
    Paper paper;
    Orientation orientation;
    int32_t scale, width, height;
    double pageWidth, pageHeight;
  };
  const Case cases[] = {
      {Paper::kA4, Orientation::kAuto, 25000, 629, 629, 595, 842},
      {Paper::kA4, Orientation::kAuto, 25000, 1600, 500, 842, 595},  // fits only landscape
      {Paper::kA4, Orientation::kAuto, 25000, 900, 600, 842, 595},   // wide: long side along
      {Paper::kA4, Orientation::kPortrait, 25000, 900, 600, 595, 842},
      {Paper::kA3, Orientation::kAuto, 50000, 800, 900, 842, 1191},
      {Paper::kLetter, Orientation::kLandscape, 5000, 100, 100, 792, 612},
      {Paper::kA4, Orientation::kAuto, 100000, 5000, 5000, 595, 842},
  };
  for (const Case& c : cases) {
    SheetRequest request;
    request.paper = c.paper;
    request.orientation = c.orientation;
    request.scale = c.scale;
    SheetLayout l{};
    ASSERT_EQ(PlanSheet(request, c.width, c.height, &l), 1) << c.width << " x " << c.height;
    EXPECT_EQ(l.pageWidth, c.pageWidth);
    EXPECT_EQ(l.pageHeight, c.pageHeight);
    // One pixel, 3251/1024 m, is that ÷ scale on paper.
    const double pixelMm = 3251.0 / 1024 * 1000 / c.scale;
    EXPECT_NEAR(l.mapWidth, c.width * pixelMm * 72 / 25.4, 1e-6);
    EXPECT_NEAR(l.mapHeight, c.height * pixelMm * 72 / 25.4, 1e-6);
    EXPECT_NEAR(l.pointsPerMetre * 1000, 1e6 / c.scale * 72 / 25.4, 1e-9);
    // Inside the margins, with the labels' band beside it.
    EXPECT_GE(l.mapX, print::Points(print::kMarginMm + print::kLabelBandMm) - 1e-9);
    EXPECT_LE(l.mapX + l.mapWidth,
              l.pageWidth - print::Points(print::kMarginMm + print::kLabelBandMm) + 1e-9);
    EXPECT_GE(l.mapY, print::Points(print::kMarginMm + print::kNotesBandMm) - 1e-9);
  }
}

TEST(SheetNames, PaperAndOrientationInAnyCase) {
  Paper paper = Paper::kA3;
  EXPECT_TRUE(print::PaperByName("A4", &paper));
  EXPECT_EQ(paper, Paper::kA4);
  EXPECT_TRUE(print::PaperByName("Letter", &paper));
  EXPECT_EQ(paper, Paper::kLetter);
  for (const char* bad : {"", "a5", "a4 ", "legal", "a"}) {
    EXPECT_FALSE(print::PaperByName(bad, &paper)) << bad;
    EXPECT_EQ(paper, Paper::kLetter);
  }
  Orientation o = Orientation::kAuto;
  EXPECT_TRUE(print::OrientationByName("LANDSCAPE", &o));
  EXPECT_EQ(o, Orientation::kLandscape);
  EXPECT_FALSE(print::OrientationByName("up", &o));
}

// The bytes after "stream\n" up to "\nendstream", inflated.
std::string Inflate(const std::string& deflated) {
  std::string out(1 << 20, '\0');
  uLongf length = static_cast<uLongf>(out.size());
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &length,
                       reinterpret_cast<const Bytef*>(deflated.data()),
                       static_cast<uLong>(deflated.size())),
            Z_OK);
  out.resize(length);
  return out;
}

TEST(PdfWriter, CrossReferencePointsAtEachObjectAndStreamsKeepTheirLength) {
  testsupport::TempDir dir;
  const std::string path = testsupport::ToUtf8(dir.path() / "t.pdf");
  // Objects out of order, and a stream whose data comes in many pieces.
  std::string data;
  for (int i = 0; i < 5000; ++i) data += std::to_string(i * 7919 % 1000) + " ";
  {
    print::PdfWriter pdf;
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
  EXPECT_EQ(Inflate(file.substr(begin, end - begin)), data);
}

TEST(PdfWriter, AFileThatCannotBeFinishedLeavesTheEarlierOne) {
  testsupport::TempDir dir;
  const std::string path = testsupport::ToUtf8(dir.path() / "t.pdf");
  testsupport::WriteBytes(path, {'o', 'l', 'd'});
  {
    print::PdfWriter pdf;
    ASSERT_TRUE(pdf.Begin(path.c_str()));
    const uint32_t a = pdf.Reserve();
    pdf.Reserve();  // never written: no table may name it
    ASSERT_TRUE(pdf.Object(a, "<< >>"));
    EXPECT_FALSE(pdf.Finish(a, a));
  }
  EXPECT_EQ(testsupport::ReadBytes(path), (std::vector<uint8_t>{'o', 'l', 'd'}));
  EXPECT_EQ(testsupport::FileNames(dir.path()), std::vector<std::string>{"t.pdf"});

  print::PdfWriter missing;
  EXPECT_FALSE(missing.Begin(testsupport::ToUtf8(dir.path() / "no" / "t.pdf").c_str()));
  EXPECT_EQ(missing.LastReason(), Reason::kFolderMissing);
}

}  // namespace
