// The map writer: one order of refusals for every kind of output, the kind
// chosen by the name, and nothing written when a map is refused.
#include "output/WriteMap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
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

// Everything a report says, to compare two.
std::string Described(const MapReport& r) {
  std::ostringstream text;
  text << static_cast<int>(r.reason) << " " << r.width << "x" << r.height << " " << r.bytesWritten
       << " bytes, uncovered " << r.uncoveredPixels << ", size "
       << static_cast<int>(r.size.unit) << " " << r.size.figure << "/" << r.size.limit
       << ", mixed " << r.mixedPixels;
  for (const PassedOverFile& f : r.skipped)
    text << ", skipped " << f.path << " " << static_cast<int>(f.reason);
  for (const std::string& folder : r.mixedFolders) text << ", folder " << folder;
  if (r.library) {
    text << ", library " << r.library->west << " " << r.library->south << " " << r.library->east
         << " " << r.library->north;
  }
  if (r.fits) text << ", fits " << r.fits->metres;
  return text.str();
}

// A program that writes one map loads only the records the map needs
// (MapRecordFilter); its map, the files beside it and its report are those
// of the whole catalogue, loaded and validated, in every state of the
// library and for every kind.
TEST(MapRecordFilter, TheMapOfThePartItNeedsIsTheMapOfTheWhole) {
  TempDir dir;
  const fs::path lib = dir.path() / "lib", other = dir.path() / "other", out = dir.path() / "out";
  fs::create_directories(lib);
  fs::create_directories(other);
  const auto tile = [](const fs::path& folder, const std::string& name, float left, float top,
                       bool present) {
    if (present) {
      TileParams params;
      params.left = left;
      params.top = top;
      params.pixel = [](int x, int y) { return (x * 3 + y) & 15; };
      testsupport::WriteTile(folder, name, params);
    }
    STBRecord record = testsupport::MakeRecord((folder / name).string(), left, top);
    record.fRight = left + 3251;
    record.fBottom = top - 3251;
    return record;
  };
  // A and B side by side under the map, Far off it; G where B is, in a
  // folder whose files have all gone; D over A from another folder.
  const STBRecord a = tile(lib, "M100100.stb", kX, kY, true);
  const STBRecord b = tile(lib, "M101100.stb", kX + 3251, kY, true);
  const STBRecord far = tile(lib, "M110100.stb", kX + 32510, kY, true);
  const STBRecord bGone = tile(lib, "M101101.stb", kX + 3251, kY, false);
  const STBRecord g = tile(dir.path() / "gone", "M101100.stb", kX + 3251, kY, false);
  const STBRecord d = tile(other, "M100100.stb", kX + 1000, kY - 1000, true);
  // Files beside the map that the catalogue lists, which are not tiles.
  const auto listed = [&](const std::string& name) {
    return testsupport::MakeRecord((out / name).string(), kX + 65020, kY);
  };
  const MapRect onAB = {kX + 2000, kY - 500, 2000, 2000};
  const struct Case {
    const char* what;
    std::vector<STBRecord> records;
    MapRect rect;
    bool worldFile;
  } cases[] = {
      {"every tile there", {a, b, far}, onAB, false},
      {"a tile met has gone, its folder settled off the map", {far, bGone, a}, onAB, false},
      {"a tile met has gone, the first of its folder", {g, a}, onAB, false},
      {"off the library", {a, b, far}, {kX - 100000, kY, 2000, 2000}, false},
      {"every file gone", {g}, onAB, false},
      {"two folders' tiles overlap", {a, d}, onAB, false},
      {"the map's own name listed", {a, b, listed("x.bmp"), listed("x.pdf")}, onAB, false},
      {"a world file's name listed", {a, listed("x.bpw"), listed("x.pgw")}, onAB, true},
  };
  const std::string db = (dir.path() / "STBDB.bin").string();
  for (const Case& c : cases) {
    testsupport::WriteBytes(db, testsupport::DatabaseBytes(2, c.records));
    for (const OutputKind& kind : OutputKinds()) {
      SCOPED_TRACE(c.what);
      SCOPED_TRACE(kind.extension);
      std::string name = "x";
      name += kind.extension;
      const std::string path = (out / name).string();
      MapOptions options;
      options.worldFile = c.worldFile;
      std::ostringstream seen[2];
      for (int part : {0, 1}) {
        fs::remove_all(out);
        fs::create_directories(out);
        for (const STBRecord& r : c.records) {
          const fs::path listedPath(RecordPath(r));
          if (listedPath.parent_path() == out) testsupport::WriteBytes(listedPath, {1});
        }
        CTileCatalogue catalogue(nullptr, db);
        if (part) {
          ASSERT_EQ(catalogue.LoadValidatedPart(db.c_str(), MapRecordFilter(c.rect, path.c_str())), 1);
        } else {
          ASSERT_EQ(catalogue.LoadDatabase(db.c_str(), nullptr), 1);
          catalogue.ValidateDatabase();
        }
        seen[part] << Described(WriteMap(catalogue, c.rect, path.c_str(), options));
        for (const std::string& name : testsupport::FileNames(out)) {
          const std::vector<uint8_t> bytes = testsupport::ReadBytes(out / name);
          seen[part] << "; " << name << " " << bytes.size() << " "
                     << std::hash<std::string>()({bytes.begin(), bytes.end()});
        }
      }
      EXPECT_EQ(seen[1].str(), seen[0].str());
    }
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
