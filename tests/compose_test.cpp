// Marking the tiles a rectangle meets, and composing the map from them.
#include "compose/Compose.h"
#include "output/WriteMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include <filesystem>
#include <limits>
#include <vector>

#include "catalogue/Catalogue.h"
#include "platform/Bytes.h"
#include "platform/File.h"
#include "support/FileFaults.h"
#include "support/CatalogueSupport.h"
#include "support/TileBuilder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;
using testsupport::TileParams;

// The rectangle of the worked example: 2 km × 2 km at the dialog's default.
constexpr int32_t kX = 304000;
constexpr int32_t kY = 2786000;

// A catalogue whose records are filled by hand, as neighbour linking would.
class ComposeTest : public ::testing::Test {
 protected:
  ComposeTest() : catalogue_(&host_, "") {}

  // Appends a record with these edges; AddTile writes the tile file too and
  // gives it the nominal 3251 m extent. The record returned is the
  // catalogue's, until the next Add.
  const STBRecord& Add(const std::string& path, float left, float top, float right, float bottom) {
    records_.push_back(testsupport::MakeRecord(path, left, top));
    STBRecord& r = records_.back();
    r.fRight = right;
    r.fBottom = bottom;
    testsupport::SetRecords(catalogue_, records_);
    return catalogue_.Records().back();
  }
  const STBRecord& AddTile(const std::string& name, const TileParams& params) {
    const std::string path = testsupport::WriteTile(dir_.path(), name, params);
    return Add(path, params.left, params.top, params.left + 3251, params.top - 3251);
  }
  // 1 when the map was written; report_ holds what happened.
  int Generate(int32_t x, int32_t y, int32_t w, int32_t h) {
    report_ = WriteMap(catalogue_, {x, y, w, h}, out_.c_str());
    return report_.Written() ? 1 : 0;
  }
  int Selected(size_t i) const { return catalogue_.Records()[i].bSelected; }

  TempDir dir_;
  testsupport::RecordingHost host_;
  CTileCatalogue catalogue_;
  std::vector<STBRecord> records_;
  std::string out_ = dir_ / "map.bmp";
  MapReport report_;
};

// The output file, read back.
struct Bitmap {
  explicit Bitmap(const std::string& path) : bytes(testsupport::ReadBytes(path)) {}
  int32_t Width() const { return platform::LoadLE32s(&bytes[18]); }
  int32_t Height() const { return platform::LoadLE32s(&bytes[22]); }
  int Pixel(int x, int y) const {
    return testsupport::PixelAt(&bytes[118], Width(), Height(), x, y);
  }
  const uint8_t* Palette() const { return &bytes[54]; }
  std::vector<uint8_t> bytes;
};

// ---- MarkTiles

TEST_F(ComposeTest, MarksRecordsThatOverlapWithPositiveArea) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    float left, top, right, bottom;
    int32_t x, y, w, h;
    int expected;
  };
  const Case cases[] = {
      {"inside", 0, 3251, 3251, 0, 1000, 2000, 1000, 1000, 1},
      {"map west edge on the record's east edge", 0, 3251, 3251, 0, 3251, 2000, 1000, 1000, 0},
      {"map east edge on the record's west edge", 3251, 3251, 6502, 0, 2251, 2000, 1000, 1000, 0},
      {"map south edge on the record's north edge", 0, 3251, 3251, 0, 1000, 4251, 1000, 1000, 0},
      {"only a corner shared", 0, 3251, 3251, 0, 3251, 4251, 1000, 1000, 0},
      {"zero width", 0, 3251, 3251, 0, 1000, 2000, 0, 1000, 0},
      {"negative width", 0, 3251, 3251, 0, 1000, 2000, -2000, 1000, 0},
      {"zero height", 0, 3251, 3251, 0, 1000, 2000, 1000, 0, 0},
      {"negative height", 0, 3251, 3251, 0, 1000, 2000, 1000, -2000, 0},
      {"record without width", 100, 3251, 100, 0, 0, 2000, 1000, 1000, 0},
      {"record upside down", 0, 0, 3251, 3251, 1000, 2000, 1000, 1000, 0},
      {"1 m square", 0, 3251, 3251, 0, 3250, 1, 1, 1, 1},
      // Edges are truncated toward zero for marking: 304000.75 is 304000.
      {"fractional east edge on the map's west edge", 300749.75f, 3251, 304000.75f, 0, 304000, 2000,
       1000, 1000, 0},
      {"fractional west edge below the map's east edge", 305999.75f, 3251, 309250, 0, 305000, 2000,
       1000, 1000, 1},
      // Toward zero, not down: -0.5 becomes 0, so [-1, 0) meets [-10, 0).
      {"negative fractional east edge", -10, 3251, -0.5f, 0, -1, 2000, 1, 1000, 1},
      {"NaN edge", 0, 3251, kNaN, 0, 1000, 2000, 1000, 1000, 0},
      {"infinite east edge", 0, 3251, kInf, 0, 1000, 2000, 1000, 1000, 0},
      {"infinite west edge", -kInf, 3251, 3251, 0, 1000, 2000, 1000, 1000, 0},
      {"east edge past 32 bits", 0, 3251, 3e9f, 0, 1000, 2000, 1000, 1000, 0},
      {"south edge past 32 bits", 0, 3251, 3251, -3e9f, 1000, 2000, 1000, 1000, 0},
      {"east edge at 2^31", 0, 3251, 2147483648.0f, 0, 1000, 2000, 1000, 1000, 0},
      {"west edge at -2^31", -2147483648.0f, 3251, 3251, 0, 1000, 2000, 1000, 1000, 1},
      // X + W and Y - H beyond 32 bits must not wrap around.
      {"X + W past 2^31", 2147483392.0f, 3251, 2147483520.0f, 0, 2147483000, 2000, 1000, 1000, 1},
      {"Y - H below -2^31", 0, -2147483392.0f, 3251, -2147483520.0f, 1000, -2147483000, 1000, 1000,
       1},
      {"nearly the whole 32-bit plane", 0, 3251, 3251, 0, -1000000000, INT32_MAX, INT32_MAX,
       INT32_MAX, 1},
  };
  for (const Case& c : cases) {
    records_.clear();
    Add("t.stb", c.left, c.top, c.right, c.bottom);
    records_.back().bSelected = 7;  // a mark left over from an earlier request
    testsupport::SetRecords(catalogue_, records_);
    EXPECT_EQ(MarkTiles(catalogue_, {c.x, c.y, c.w, c.h}), 1);
    EXPECT_EQ(Selected(0), c.expected) << c.what;
  }
}

TEST_F(ComposeTest, EachRequestReassignsEveryMark) {
  Add("a.stb", 0, 3251, 3251, 0);
  Add("b.stb", 3251, 3251, 6502, 0);
  Add("c.stb", 0, 0, 3251, -3251);
  MarkTiles(catalogue_, {3000, 3000, 1000, 1000});
  EXPECT_EQ((std::vector<int>{Selected(0), Selected(1), Selected(2)}), (std::vector<int>{1, 1, 0}));
  MarkTiles(catalogue_, {100, -100, 100, 100});
  EXPECT_EQ((std::vector<int>{Selected(0), Selected(1), Selected(2)}), (std::vector<int>{0, 0, 1}));
}

// ---- Canvas size

TEST(MapCanvasSize, IsTheNominalScaleRoundedDown) {
  const std::pair<int32_t, int32_t> sizes[] = {
      {1000, 314},   {2000, 629}, {3000, 944}, {4000, 1259}, {5000, 1574}, {10000, 3149},
      {20000, 6299}, {1, 0},      {3, 0},      {4, 1},       {0, 0}};
  for (const auto& [metres, pixels] : sizes) {
    int32_t w = -1, h = -1;
    ASSERT_EQ(MapCanvasSize(metres, 2000, &w, &h), 1) << metres;
    EXPECT_EQ(w, pixels) << metres << " m";
    EXPECT_EQ(h, 629);
  }
}

TEST(MapCanvasSize, RefusesWhatNoBitmapCanHold) {
  struct Case {
    int32_t w, h;
    int expected;
  };
  const Case cases[] = {
      {2097151, 4, 1},      // the widest: 2097151 × 1024 is just below 2^31
      {2097152, 4, 0},      // one metre more
      {4, 2097152, 0},      //
      {-1, 2000, 0},        //
      {2000, -1, 0},        //
      {2097151, 41288, 1},  // 660560 × 13004 pixels: 14 + 104 + 330280 × 13004 bytes fit 32 bits
      {2097151, 41289, 0},  // one row more does not
      {300000, 300000, 0},  // 300 km square
  };
  for (const Case& c : cases) {
    int32_t w = -7, h = -7;
    EXPECT_EQ(MapCanvasSize(c.w, c.h, &w, &h), c.expected) << c.w << " × " << c.h;
    if (!c.expected) {
      EXPECT_EQ(w, -7) << "outputs are written only on success";
    }
  }
}

// ---- WriteMap

class WorkedExample : public ComposeTest {
 protected:
  // Tile A from X - 2000 to X + 1251 and Y - 2251 to Y + 1000; B east of it;
  // C south of A. Each has its own pixels and palette.
  WorkedExample() {
    a_.left = kX - 2000.0f;
    a_.top = kY + 1000.0f;
    a_.pixel = [](int x, int y) { return (x + 3 * y) & 15; };
    b_ = a_;
    b_.left = kX + 1251.0f;
    b_.pixel = [](int x, int y) { return (5 * x + y + 7) & 15; };
    for (auto& rgb : b_.palette) rgb ^= 0x00FFFFFF;
    c_ = a_;
    c_.top = kY - 2251.0f;
  }
  TileParams a_, b_, c_;
};

TEST_F(WorkedExample, TwoKilometresFromTwoNeighbours) {
  AddTile("M100100.stb", a_);
  AddTile("M101100.stb", b_);
  AddTile("M100101.stb", c_);
  ASSERT_EQ(Generate(kX, kY, 2000, 2000), 1);
  EXPECT_TRUE(host_.events.empty());
  EXPECT_EQ(Selected(0), 1);
  EXPECT_EQ(Selected(1), 1);
  EXPECT_EQ(Selected(2), 0) << "its north edge Y - 2251 is south of the map";

  const Bitmap map(out_);
  ASSERT_EQ(map.bytes.size(), 14u + 104 + 316 * 629);
  EXPECT_EQ(map.Width(), 629);
  EXPECT_EQ(map.Height(), 629);
  const std::vector<uint8_t> tileA = testsupport::BuildTileBytes(a_);
  EXPECT_EQ(std::memcmp(map.Palette(), &tileA[48], 64), 0) << "A loads first and gives the palette";

  // A's columns 630-1023 land on 0-393 and B's 0-235 on 393-628; rows
  // 315-943 of both on 0-628. Column 393 holds both, ORed.
  for (int r = 0; r < 629; ++r) {
    for (int c = 0; c < 629; ++c) {
      int expected = 0;
      if (c <= 393) expected |= a_.pixel(630 + c, 315 + r) & 15;
      if (c >= 393) expected |= b_.pixel(c - 393, 315 + r) & 15;
      ASSERT_EQ(map.Pixel(c, r), expected) << "canvas column " << c << ", row " << r;
    }
  }
}

TEST_F(WorkedExample, ATileThatFailsToLoadLeavesIndexZeroAndTheNextGivesThePalette) {
  const STBRecord& missing = AddTile("M100100.stb", a_);
  fs::remove(missing.szPath);
  AddTile("M101100.stb", b_);
  ASSERT_EQ(Generate(kX, kY, 2000, 2000), 1);
  EXPECT_TRUE(host_.events.empty());

  const Bitmap map(out_);
  const std::vector<uint8_t> tileB = testsupport::BuildTileBytes(b_);
  EXPECT_EQ(std::memcmp(map.Palette(), &tileB[48], 64), 0);
  for (int r = 0; r < 629; r += 17) {
    EXPECT_EQ(map.Pixel(0, r), 0);
    EXPECT_EQ(map.Pixel(392, r), 0);
    EXPECT_EQ(map.Pixel(393, r), b_.pixel(0, 315 + r) & 15);
    EXPECT_EQ(map.Pixel(628, r), b_.pixel(235, 315 + r) & 15);
  }
}

// Each way a rectangle yields no map has its own reason, and nothing is
// written.
TEST_F(WorkedExample, NoUsableTileSaysWhichCaseAndWritesNothing) {
  struct Case {
    const char* what;
    std::function<void()> setup;
    int32_t x, y, w, h;
    Reason reason;
    size_t skipped;
  };
  const Case cases[] = {
      {"empty catalogue", [] {}, kX, kY, 2000, 2000, Reason::kCatalogueEmpty, 0},
      {"no record meets the rectangle", [this] { AddTile("M100100.stb", a_); }, kX + 5000, kY, 2000,
       2000, Reason::kNoTile, 0},
      {"zero width", [this] { AddTile("M100100.stb", a_); }, kX, kY, 0, 2000, Reason::kMapNoArea,
       0},
      {"negative height", [this] { AddTile("M100100.stb", a_); }, kX, kY, 2000, -2000,
       Reason::kMapNoArea, 0},
      {"zero size, empty catalogue", [] {}, kX, kY, 0, 0, Reason::kMapNoArea, 0},
      {"the only marked tile has gone", [this] { fs::remove(AddTile("M100100.stb", a_).szPath); },
       kX, kY, 2000, 2000, Reason::kNoTileReadable, 1},
      {"every marked tile is refused",
       [this] {
         TileParams shortA = a_, wrongB = b_;
         shortA.lengthDelta = -1;
         wrongB.biHeight = -128;
         AddTile("M100100.stb", shortA);
         AddTile("M101100.stb", wrongB);
       },
       kX, kY, 2000, 2000, Reason::kNoTileReadable, 2},
      {"a huge rectangle far from every tile", [this] { AddTile("M100100.stb", a_); }, INT32_MIN,
       -1000000, INT32_MAX, INT32_MAX, Reason::kNoTile, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    records_.clear();
    testsupport::SetRecords(catalogue_, records_);
    c.setup();
    EXPECT_EQ(Generate(c.x, c.y, c.w, c.h), 0);
    EXPECT_EQ(report_.reason, c.reason);
    EXPECT_EQ(report_.skipped.size(), c.skipped);
    EXPECT_FALSE(fs::exists(out_));
  }
}

TEST_F(WorkedExample, SecondRequestUsesOnlyTheTilesItMeets) {
  AddTile("M100100.stb", a_);
  AddTile("M101100.stb", b_);
  ASSERT_EQ(Generate(kX + 1500, kY, 1000, 1000), 1) << "within B only";
  EXPECT_EQ(Selected(0), 0);
  const Bitmap map(out_);
  EXPECT_EQ(map.Pixel(0, 0), b_.pixel(78, 315) & 15);  // (249 m × 1024 / 3251 = 78.4)

  ASSERT_EQ(Generate(kX + 5000, kY, 1000, 1000), 0);
  EXPECT_EQ(report_.reason, Reason::kNoTile);
  EXPECT_EQ(Selected(1), 0);
}

TEST_F(WorkedExample, SizeLimitsRefuseBeforeAnyPixelWithoutMessage) {
  AddTile("M100100.stb", a_);
  struct Case {
    int32_t w, h;
  };
  const Case refused[] = {
      {2097152, 2000},   // W × 1024 is 2^31
      {2000, 2097152},   //
      {2097151, 41289},  // the file would pass 4 GiB
      {INT32_MAX, INT32_MAX},
  };
  for (const Case& c : refused) {
    EXPECT_EQ(Generate(kX, kY, c.w, c.h), 0) << c.w << " × " << c.h;
    EXPECT_EQ(report_.reason, Reason::kMapTooLarge);
    EXPECT_FALSE(fs::exists(out_));
  }
  // The widest map there can be, one pixel high.
  ASSERT_EQ(Generate(kX, kY, 2097151, 4), 1);
  const Bitmap map(out_);
  EXPECT_EQ(map.Width(), 660560);
  EXPECT_EQ(map.Height(), 1);
  EXPECT_EQ(map.bytes.size(), 14u + 104 + 330280);
  EXPECT_EQ(map.Pixel(0, 0), a_.pixel(630, 315) & 15);
}

// Every map that is not written says why, and leaves what was at the output
// path as it was: an earlier map whole, a folder, pipe or device in place.
TEST_F(WorkedExample, EachRefusedMapGivesItsReasonAndKeepsWhatWasThere) {
  AddTile("M100100.stb", a_);
  const std::string earlier = "an earlier map";
  enum class Target { kEarlierFile, kReadOnlyFile, kFolder, kPipe, kNothing };
  const struct Case {
    const char* what;
    int32_t x, w, h;
    Target target;
    const char* out;  // empty: the map file in the test's folder
    Reason reason;
  } cases[] = {
      {"3 m by 3 m: no pixel", kX, 3, 3, Target::kEarlierFile, "", Reason::kMapNoPixel},
      {"3 m wide, 2 km high", kX, 3, 2000, Target::kEarlierFile, "", Reason::kMapNoPixel},
      {"700 km by 700 km", kX, 700000, 700000, Target::kEarlierFile, "", Reason::kMapTooLarge},
      {"off every tile", kX + 100000, 2000, 2000, Target::kEarlierFile, "", Reason::kNoTile},
      {"read-only by its mode", kX, 2000, 2000, Target::kReadOnlyFile, "", Reason::kReadOnly},
      {"a folder", kX, 2000, 2000, Target::kFolder, "", Reason::kNotRegularFile},
#if defined(_WIN32)
      {"a device", kX, 2000, 2000, Target::kNothing, "NUL", Reason::kNotRegularFile},
#else
      {"a named pipe", kX, 2000, 2000, Target::kPipe, "", Reason::kNotRegularFile},
      {"a device", kX, 2000, 2000, Target::kNothing, "/dev/null", Reason::kNotRegularFile},
#endif
      {"a missing folder", kX, 2000, 2000, Target::kNothing, "missing/map.bmp",
       Reason::kFolderMissing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir outDir;
    out_ = *c.out == '/' ? std::string(c.out) : outDir / (*c.out ? c.out : "map.bmp");
    switch (c.target) {
      case Target::kEarlierFile:
      case Target::kReadOnlyFile:
        testsupport::WriteBytes(out_, {earlier.begin(), earlier.end()});
        if (c.target == Target::kReadOnlyFile) fs::permissions(out_, fs::perms::owner_read);
        break;
      case Target::kFolder:
        fs::create_directory(out_);
        break;
      case Target::kPipe:
#if !defined(_WIN32)
        ASSERT_EQ(::mkfifo(out_.c_str(), 0600), 0);
#endif
        break;
      case Target::kNothing:
        break;
    }
    const fs::file_type before = fs::status(out_).type();
    EXPECT_EQ(Generate(c.x, kY, c.w, c.h), 0);
    EXPECT_EQ(report_.reason, c.reason);
    EXPECT_EQ(fs::status(out_).type(), before);
    if (c.target == Target::kEarlierFile || c.target == Target::kReadOnlyFile) {
      const std::vector<uint8_t> bytes = testsupport::ReadBytes(out_);
      EXPECT_EQ(std::string(bytes.begin(), bytes.end()), earlier);
    }
    EXPECT_EQ(report_.bytesWritten, 0u);
    EXPECT_EQ(fs::directory_iterator(outDir.path()) == fs::directory_iterator(),
              c.target == Target::kNothing)
        << "nothing left behind";
  }
}

// A map of no pixel is refused before any tile is read: a tile that would
// not load is not named.
TEST_F(WorkedExample, NoPixelIsRefusedBeforeAnyTileIsRead) {
  Add(dir_ / "gone.stb", kX - 2000.0f, kY + 1000.0f, kX + 1251.0f, kY - 2251.0f);
  EXPECT_EQ(Generate(kX, kY, 3, 3), 0);
  EXPECT_EQ(report_.reason, Reason::kMapNoPixel);
  EXPECT_TRUE(report_.skipped.empty());
}

// A full disk while the map is written: the earlier map stays whole and no
// temporary is left.
TEST_F(WorkedExample, AFullDiskKeepsTheEarlierMap) {
  AddTile("M100100.stb", a_);
  testsupport::WriteBytes(out_, {1, 2, 3});
  {
    // The map's one write: its head and its only band.
    testsupport::FileFaults faults({.failWrite = 1});
    EXPECT_EQ(Generate(kX, kY, 2000, 2000), 0);
  }
  EXPECT_EQ(report_.reason, Reason::kDiskFull);
  EXPECT_EQ(testsupport::ReadBytes(out_), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 2);
}

// Tiles that do not load are named with their reasons, and the share of the
// map under no tile is told; the map is still written.
TEST_F(WorkedExample, SkippedTilesAreNamedAndTheUncoveredShareTold) {
  AddTile("M100100.stb", a_);
  TileParams broken = b_;
  broken.lengthDelta = -1;
  const STBRecord& b = AddTile("M101100.stb", broken);
  const std::string bPath(RecordPath(b));
  ASSERT_EQ(Generate(kX, kY, 2000, 2000), 1);
  ASSERT_EQ(report_.skipped.size(), 1u);
  EXPECT_EQ(report_.skipped[0].path, bPath);
  EXPECT_EQ(report_.skipped[0].reason, Reason::kTileTooShort);
  EXPECT_EQ(report_.width, 629);
  EXPECT_EQ(report_.height, 629);
  EXPECT_EQ(report_.bytesWritten, fs::file_size(out_));
  // A covers X to X + 1251 of the 2000 m: 394 of the 629 columns, as the
  // transfer rounds them; B's 235 columns stay colour 0.
  EXPECT_EQ(report_.uncoveredPixels % 629u, 0u);
  EXPECT_NEAR(static_cast<double>(report_.uncoveredPixels) / (629.0 * 629.0), 749.0 / 2000.0,
              0.01);
  ASSERT_TRUE(report_.UncoveredShare().has_value());
  EXPECT_EQ(report_.uncoveredPixels, 235u * 629u);
  EXPECT_EQ(report_.UncoveredShare()->Percent(), "37.4");  // 235 of 629 columns

  // With both tiles, nothing is uncovered.
  records_.clear();
  AddTile("M100100.stb", a_);
  AddTile("M101100.stb", b_);
  ASSERT_EQ(Generate(kX, kY, 2000, 2000), 1);
  EXPECT_TRUE(report_.skipped.empty());
  EXPECT_EQ(report_.uncoveredPixels, 0u);
  EXPECT_FALSE(report_.UncoveredShare().has_value());
}

// The share both front ends word: tenths of a percent, halves up, and
// "under 0.1" for a part that is there but smaller.
TEST(PixelShare, RoundsToTenthsAndSaysWhatIsUnderOne) {
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  const struct {
    uint64_t part, whole;
    bool any, under;
    const char* percent;
  } cases[] = {
      {0, 629, false, false, ""},
      {5, 0, false, false, ""},
      {1, 1001, true, true, "0.1"},   // 0.0999 %
      {1, 1000, true, false, "0.1"},  // exactly 0.1 %
      {1, 2000, true, true, "0.1"},   // 0.05 %
      {3, 2000, true, false, "0.2"},  // 0.15 %: half up
      {1, 8, true, false, "12.5"},
      {1, 3, true, false, "33.3"},
      {2, 3, true, false, "66.7"},
      {999999, 1000000, true, false, "100.0"},  // 99.9999 % rounds to all
      {629, 629, true, false, "100.0"},
      {kMax / 2, kMax, true, false, "50.0"},  // no overflow
  };
  for (const auto& c : cases) {
    const std::optional<PixelShare> share = ShareOf(c.part, c.whole);
    ASSERT_EQ(share.has_value(), c.any) << c.part << " of " << c.whole;
    if (!share) continue;
    EXPECT_EQ(share->underTenth, c.under) << c.part << " of " << c.whole;
    EXPECT_EQ(share->Percent(), c.percent) << c.part << " of " << c.whole;
  }
}

// A map or its world file never takes the place of what the library needs:
// the catalogue in use, a catalogued tile (even one that no longer reads as
// a tile), or any file that reads as a tile. Each is kept whole.
TEST_F(WorkedExample, AMapNeverReplacesTheCatalogueOrATile) {
  const std::string database = dir_ / "STBDB.bin";
  CTileCatalogue withFile(&host_, database);
  const std::string tileA = testsupport::WriteTile(dir_.path(), "M100100.stb", a_);
  const std::string listed = dir_ / "listed.stb";
  testsupport::WriteBytes(listed, {'n', 'o', 't'});
  const std::string loose = testsupport::WriteTile(dir_.path(), "loose.bmp", b_);
  const std::string looseWorld = testsupport::WriteTile(dir_.path(), "world.bpw", b_);
  testsupport::WriteBytes(database, {'d', 'b'});
  STBRecord a = testsupport::MakeRecord(tileA, a_.left, a_.top);
  a.fRight = a_.left + 3251;
  a.fBottom = a_.top - 3251;
  testsupport::SetRecords(withFile, {a, testsupport::MakeRecord(listed, 0, 0)});
  const struct {
    std::string out;
    bool worldFile;
    Reason reason;
  } cases[] = {
      {database, false, Reason::kOutputNamesCatalogue},
      {tileA, false, Reason::kOutputNamesTile},
      {listed, false, Reason::kOutputNamesTile},
      {loose, false, Reason::kOutputNamesTile},
      {dir_ / "world.bmp", true, Reason::kOutputNamesTile},  // its world file is a tile
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.out);
    const auto before = testsupport::ReadBytes(c.out);
    MapOptions options;
    options.worldFile = c.worldFile;
    const MapReport report = WriteMap(withFile, {kX, kY, 2000, 2000}, c.out.c_str(), options);
    EXPECT_EQ(report.reason, c.reason);
    EXPECT_EQ(testsupport::ReadBytes(c.out), before);
    EXPECT_EQ(testsupport::ReadBytes(looseWorld), testsupport::BuildTileBytes(b_));
  }
  EXPECT_FALSE(fs::exists(dir_ / "world.bmp"));
}

TEST_F(WorkedExample, AFileThatCannotBeWrittenFailsWithoutMessage) {
  AddTile("M100100.stb", a_);
  out_ = dir_ / "no such folder/map.bmp";
  EXPECT_EQ(Generate(kX, kY, 2000, 2000), 0);
  EXPECT_TRUE(host_.events.empty());
  EXPECT_FALSE(fs::exists(dir_ / "no such folder"));
}

TEST_F(WorkedExample, NoHostIsNeeded) {
  CTileCatalogue quiet(nullptr, "");
  EXPECT_EQ(WriteMap(quiet, {kX, kY, 2000, 2000}, out_.c_str()).reason, Reason::kCatalogueEmpty);
  EXPECT_FALSE(fs::exists(out_));
}

// A tile whose file no longer matches its record: the catalogue's extent
// says it meets the map, but the file's own corner makes the extent empty or
// not finite. It copies nothing and the map is still written.
TEST_F(WorkedExample, ATileWhoseFileDisagreesWithItsRecordCopiesNothing) {
  const float corners[] = {kX + 1251.0f, kX + 9000.0f, std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN()};
  for (float left : corners) {
    records_.clear();
    TileParams replaced = a_;
    replaced.left = left;
    const std::string path = testsupport::WriteTile(dir_.path(), "M100100.stb", replaced);
    Add(path, a_.left, a_.top, a_.left + 3251, a_.top - 3251);
    ASSERT_EQ(Generate(kX, kY, 2000, 2000), 1) << left;
    const Bitmap map(out_);
    for (int r = 0; r < 629; r += 7) {
      for (int c = 0; c < 629; c += 7) ASSERT_EQ(map.Pixel(c, r), 0) << left;
    }
  }
}

}  // namespace
