// The map writer: one order of refusals for every kind of output, the kind
// chosen by the name, and nothing written when a map is refused.
#include "output/WriteMap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "output/OutputKinds.h"
#include "support/CatalogueSupport.h"
#include "support/TileBuilder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;
using testsupport::TileParams;

constexpr int32_t kX = 304000, kY = 2786000;

// One tile at the rectangle's corner, and a record west of it whose file
// has gone.
class WriteMapTest : public ::testing::Test {
 protected:
  WriteMapTest() {
    TileParams params;
    params.left = kX;
    params.top = kY;
    params.pixel = [](int x, int y) { return (x + y) & 15; };
    STBRecord tile = testsupport::MakeRecord(
        testsupport::WriteTile(tiles_.path(), "M100100.stb", params), params.left, params.top);
    tile.fRight = params.left + 3251;
    tile.fBottom = params.top - 3251;
    STBRecord gone = testsupport::MakeRecord(tiles_ / "M099100.stb", kX - 3251, kY);
    gone.fRight = kX;
    gone.fBottom = kY - 3251;
    testsupport::SetRecords(catalogue_, {tile, gone});
  }

  TempDir tiles_, out_;
  testsupport::RecordingHost host_;
  CTileCatalogue catalogue_{&host_, tiles_ / "STBDB.bin"};
  CTileCatalogue empty_{&host_, ""};
};

// Each refusal is the same for every kind, whatever else is wrong with the
// request too; the earlier file stays and nothing is left beside it.
TEST_F(WriteMapTest, EveryKindRefusesInOneOrder) {
  const struct Case {
    const char* what;
    MapRect rect;
    bool emptyCatalogue;
    const char* name;  // the output's name, the kind's extension after it
    Reason reason;
  } cases[] = {
      {"the catalogue itself", {kX, kY, 0, 0}, false, "STBDB.bin", Reason::kOutputNamesCatalogue},
      {"a name of no kind", {kX, kY, 0, 0}, false, "map.xyz", Reason::kOutputKindUnknown},
      {"no area, off the library", {0, 0, 0, 2000}, true, "map", Reason::kMapNoArea},
      {"an empty catalogue, too large", {kX, kY, 700000, 700000}, true, "map",
       Reason::kCatalogueEmpty},
      {"off the library, too large", {0, 0, 700000, 700000}, false, "map", Reason::kNoTile},
      {"no pixel", {kX, kY, 3, 3}, false, "map", Reason::kMapNoPixel},
      {"only a tile that has gone", {kX - 3000, kY, 2000, 2000}, false, "map",
       Reason::kNoTileReadable},
      {"too large", {kX, kY, 700000, 700000}, false, "map", Reason::kMapTooLarge},
  };
  const std::vector<uint8_t> earlier = {'o', 'l', 'd'};
  for (const OutputKind& kind : OutputKinds()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(kind.extension) + ": " + c.what);
      const std::string name = c.name;
      const std::string out = name == "STBDB.bin" ? tiles_ / name
                              : name == "map"     ? out_ / (name + std::string(kind.extension))
                                                  : out_ / name;
      if (name != "STBDB.bin") fs::remove_all(out_.path()), fs::create_directory(out_.path());
      testsupport::WriteBytes(out, earlier);
      const MapReport report = WriteMap(c.emptyCatalogue ? empty_ : catalogue_, c.rect, out.c_str());
      EXPECT_EQ(report.reason, c.reason);
      // What would fit, and where the tiles are, come with their refusals.
      EXPECT_EQ(report.fits.has_value(), c.reason == Reason::kMapTooLarge);
      EXPECT_EQ(report.library.has_value(), c.reason == Reason::kNoTile);
      EXPECT_EQ(report.bytesWritten, 0u);
      EXPECT_EQ(testsupport::ReadBytes(out), earlier);
      if (name != "STBDB.bin") {
        EXPECT_EQ(testsupport::FileNames(out_.path()),
                  std::vector<std::string>{fs::path(out).filename().string()});
      }
    }
  }
}

// The kind is the name's extension in any case; a name without one is a
// bitmap, as before there were other kinds.
TEST_F(WriteMapTest, TheNameChoosesTheKind) {
  const struct {
    const char* name;
    const char* starts;  // the file's first bytes
  } cases[] = {
      {"map.bmp", "BM"}, {"MAP.BMP", "BM"}, {"map", "BM"}, {"map.pdf", "%PDF"}, {"Map.Pdf", "%PDF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = out_ / c.name;
    const MapReport report = WriteMap(catalogue_, {kX, kY, 2000, 2000}, out.c_str());
    ASSERT_TRUE(report.Written()) << static_cast<int>(report.reason);
    const std::vector<uint8_t> bytes = testsupport::ReadBytes(out);
    EXPECT_EQ(report.bytesWritten, bytes.size());
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + std::string(c.starts).size()), c.starts);
    fs::remove(out);
  }
}

// A bitmap over 1 GiB or a print of over 100 sheets is refused with its
// size before a pixel is composed, unless forced; under the limits, force
// changes nothing.
TEST_F(WriteMapTest, RunawaySizesAreRefusedUnlessForced) {
  MapOptions fine;
  fine.print.sheet.scale = 5000;
  const struct {
    const char* name;
    MapRect rect;
    OutputSize size;
  } cases[] = {
      // 47247 × 47247 pixels, rows of 23624 bytes.
      {"big.bmp", {kX, kY, 150000, 150000},
       {OutputSize::Unit::kBytes, 118 + uint64_t{23624} * 47247, uint64_t{1} << 30}},
      // 3464 pixels square at 1:5000 on A4: 10 × 13 sheets.
      {"big.pdf", {kX, kY, 11000, 11000}, {OutputSize::Unit::kSheets, 130, 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = out_ / c.name;
    const MapReport report = WriteMap(catalogue_, c.rect, out.c_str(), fine);
    EXPECT_EQ(report.reason, Reason::kOutputTooLarge);
    EXPECT_EQ(report.size.unit, c.size.unit);
    EXPECT_EQ(report.size.figure, c.size.figure);
    EXPECT_EQ(report.size.limit, c.size.limit);
    EXPECT_FALSE(fs::exists(out));
    EXPECT_TRUE(report.skipped.empty()) << "refused before the tiles were read";
  }
  MapOptions forced = fine;
  forced.force = true;
  const std::string pdf = out_ / "big.pdf";
  ASSERT_TRUE(WriteMap(catalogue_, cases[1].rect, pdf.c_str(), forced).Written());
  EXPECT_GT(fs::file_size(pdf), 0u);

  for (const char* name : {"small.bmp", "small.pdf"}) {
    SCOPED_TRACE(name);
    const std::string plain = out_ / (std::string("plain-") + name), force = out_ / name;
    ASSERT_TRUE(WriteMap(catalogue_, {kX, kY, 2000, 2000}, plain.c_str(), fine).Written());
    ASSERT_TRUE(WriteMap(catalogue_, {kX, kY, 2000, 2000}, force.c_str(), forced).Written());
    EXPECT_EQ(testsupport::ReadBytes(force), testsupport::ReadBytes(plain));
  }
}

TEST(Gibibytes, RoundsUpToHundredths) {
  const struct {
    uint64_t bytes;
    const char* text;
  } cases[] = {
      {0, "0"},
      {uint64_t{1} << 30, "1"},
      {(uint64_t{1} << 30) + 1, "1.01"},
      {1116163246, "1.04"},
      {uint64_t{3} << 29, "1.5"},
      {uint64_t{4294967295}, "4"},
  };
  for (const auto& c : cases) EXPECT_EQ(Gibibytes(c.bytes), c.text) << c.bytes;
}

}  // namespace
