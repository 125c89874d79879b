#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstring>
#include <filesystem>

#include "support/TileBuilder.h"
#include "tiles/BitmapInfo.h"
#include "tiles/STBFile.h"

namespace {

using testsupport::TempDir;
using testsupport::TileParams;

TEST(STBFileLoad, WholeAndHeadOnlyGiveTheSameCorner) {
  TempDir dir;
  TileParams params;
  params.left = 302748.5f;
  params.top = -12.25f;
  const std::string path = testsupport::WriteTile(dir.path(), "M001002.stb", params);

  const std::vector<uint8_t> file = testsupport::ReadBytes(path);

  CSTBFile whole;
  ASSERT_EQ(whole.Load(path.c_str(), 0), 1);
  EXPECT_EQ(whole.Left(), 302748.5f);
  EXPECT_EQ(whole.Top(), -12.25f);
  EXPECT_EQ(std::memcmp(whole.InfoHeader(), &file[8], 104), 0);
  EXPECT_TRUE(whole.Holds({0, 1024, 0, 1024}));

  CSTBFile head;
  ASSERT_EQ(head.Load(path.c_str(), 1), 1);
  EXPECT_EQ(head.Left(), whole.Left());
  EXPECT_EQ(head.Top(), whole.Top());
  EXPECT_FALSE(head.Holds({0, 1, 0, 1}));
  EXPECT_EQ(head.PictureRow(0, 0), nullptr);
  platform::Block mosaic;
  EXPECT_EQ(head.BuildMosaic(&mosaic), 0) << "a head-only tile has no pixels to assemble";
  EXPECT_EQ(head.SaveTiles(dir.folder().c_str()), 0);
}

TEST(STBFileLoad, AcceptsAnyUncheckedHeaderField) {
  TempDir dir;
  TileParams params;
  params.biBitCount = 8;
  params.biCompression = 2;
  params.biClrUsed = 3;
  params.biPlanes = 7;
  params.biSizeImage = 0;
  const std::string path = testsupport::WriteTile(dir.path(), "odd.stb", params);
  for (int head : {0, 1}) {
    CSTBFile tile;
    EXPECT_EQ(tile.Load(path.c_str(), head), 1) << "head-only " << head;
  }
}

// Each malformed file is refused in both modes by the rule that names it; a
// file that breaks several rules is named by the first one checked.
TEST(STBFileLoad, RefusesEveryMalformedFileInBothModesWithItsReason) {
  TempDir dir;
  struct Case {
    const char* name;
    std::function<void(TileParams&)> change;
    Reason reason;
  };
  const Case cases[] = {
      {"one byte short", [](TileParams& s) { s.lengthDelta = -1; }, Reason::kTileTooShort},
      {"one byte long", [](TileParams& s) { s.lengthDelta = 1; }, Reason::kTileTooLong},
      {"only the head", [](TileParams& s) { s.lengthDelta = 96 - 524400; }, Reason::kTileTooShort},
      {"shorter than the head", [](TileParams& s) { s.lengthDelta = 50 - 524400; },
       Reason::kTileTooShort},
      {"empty", [](TileParams& s) { s.lengthDelta = -524400; }, Reason::kFileEmpty},
      {"biSize 108", [](TileParams& s) { s.biSize = 108; }, Reason::kTileInfoSize},
      {"biSize 124", [](TileParams& s) { s.biSize = 124; }, Reason::kTileInfoSize},
      {"top-down", [](TileParams& s) { s.biHeight = -128; }, Reason::kTileHeight},
      {"width 64", [](TileParams& s) { s.biWidth = 64; }, Reason::kTileWidth},
      {"width 256", [](TileParams& s) { s.biWidth = 256; }, Reason::kTileWidth},
      {"height 0", [](TileParams& s) { s.biHeight = 0; }, Reason::kTileHeight},
      {"long and top-down",
       [](TileParams& s) {
         s.lengthDelta = 1;
         s.biHeight = -128;
       },
       Reason::kTileTooLong},
      {"biSize 108, width 64",
       [](TileParams& s) {
         s.biSize = 108;
         s.biWidth = 64;
       },
       Reason::kTileInfoSize},
  };
  for (const Case& c : cases) {
    TileParams params;
    c.change(params);
    const std::string path =
        testsupport::WriteTile(dir.path(), std::string(c.name) + ".stb", params);
    for (int head : {0, 1}) {
      CSTBFile tile;
      Reason why = Reason::kNone;
      EXPECT_EQ(tile.Load(path.c_str(), head, &why), 0) << c.name << ", head-only " << head;
      EXPECT_EQ(why, c.reason) << c.name << ", head-only " << head;
    }
    CSTBFile part;
    Reason why = Reason::kNone;
    EXPECT_EQ(part.OpenPart(path.c_str(), &why), 0) << c.name << ", in part";
    EXPECT_EQ(why, c.reason) << c.name << ", in part";
  }
}

// The checks run on bytes already in memory: the tile points into them and
// holds no buffer of its own.
TEST(STBFileLoad, LoadBytesChecksABlockInMemoryWithoutCopyingIt) {
  TempDir dir;
  TileParams params;
  params.left = 5.5f;
  const std::vector<uint8_t> file =
      testsupport::ReadBytes(testsupport::WriteTile(dir.path(), "M001001.stb", params));
  CSTBFile whole;
  Reason why = Reason::kNone;
  ASSERT_EQ(whole.LoadBytes(file, 524400, 0, &why), 1);
  EXPECT_EQ(why, Reason::kNone) << "written only on failure";
  EXPECT_EQ(whole.Left(), 5.5f);
  EXPECT_EQ(whole.InfoHeader(), file.data() + 8);
  EXPECT_EQ(whole.PictureRow(0, 127), file.data() + 112) << "sub-tile 0's bottom row";

  // Head-only: the first 96 bytes, checked against the file's whole length.
  const std::span<const uint8_t> head(file.data(), 96);
  CSTBFile ok, longer, cut;
  EXPECT_EQ(ok.LoadBytes(head, 524400, 1), 1);
  EXPECT_EQ(longer.LoadBytes(head, 524401, 1, &why), 0);
  EXPECT_EQ(why, Reason::kTileTooLong);
  // A block shorter than the length it claims is not taken on trust.
  EXPECT_EQ(cut.LoadBytes(head, 524400, 0, &why), 0);
  EXPECT_EQ(why, Reason::kTileTooShort);
}

TEST(STBFileLoad, RefusesWhatIsNotAReadableRegularFile) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "folder.stb");
  std::vector<std::string> paths = {dir / "folder.stb", dir / "missing.stb", std::string(300, 'x')};
#if defined(_WIN32)
  for (const char* device : {"NUL", "CON", "COM1", "\\\\.\\NUL"}) paths.push_back(device);
  paths.push_back(dir / "NUL.stb");  // a device name keeps naming the device with an extension
#else
  ASSERT_EQ(::mkfifo((dir / "pipe.stb").c_str(), 0600), 0);
  paths.push_back(dir / "pipe.stb");
  paths.push_back("/dev/zero");
#endif
  for (const std::string& path : paths) {
    for (int head : {0, 1}) {
      CSTBFile tile;
      Reason why = Reason::kNone;
      EXPECT_EQ(tile.Load(path.c_str(), head, &why), 0) << path;
      EXPECT_EQ(why, Reason::kFileUnreadable) << path;
      EXPECT_EQ(tile.InfoHeader(), nullptr) << path;
    }
    CSTBFile part;
    Reason why = Reason::kNone;
    EXPECT_EQ(part.OpenPart(path.c_str(), &why), 0) << path;
    EXPECT_EQ(why, Reason::kFileUnreadable) << path;
  }
}

#if !defined(_WIN32)
// Windows has no such permission bits; a file held by another writer is its
// counterpart (tests/windows).
TEST(STBFileLoad, RefusesAFileItMayNotRead) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  TempDir dir;
  const std::string path = testsupport::WriteTile(dir.path(), "locked.stb", TileParams{});
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  CSTBFile tile;
  Reason why = Reason::kNone;
  EXPECT_EQ(tile.Load(path.c_str(), 0, &why), 0);
  EXPECT_EQ(why, Reason::kFileUnreadable);
}
#endif

TEST(ReadFileHead, ReportsTheWholeLengthAndZeroFillsAShortFile) {
  TempDir dir;
  testsupport::WriteBytes(dir.path() / "short", {1, 2, 3});
  platform::Block buffer;
  uint32_t length = 0;
  ASSERT_EQ(ReadFileHead((dir / "short").c_str(), &buffer, 8, &length), 1);
  EXPECT_EQ(length, 3u);
  const uint8_t want[8] = {1, 2, 3, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(buffer.get(), want, 8), 0);

  testsupport::WriteBytes(dir.path() / "empty", {});
  platform::Block untouched;
  uint32_t keep = 77;
  EXPECT_EQ(ReadFileHead((dir / "empty").c_str(), &untouched, 8, &keep), 0);
  EXPECT_EQ(ReadWholeFile((dir / "empty").c_str(), &untouched, &keep), 0);
  EXPECT_EQ(untouched, nullptr);
  EXPECT_EQ(keep, 77u);
}

class MosaicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    spec_.pixel = [](int x, int y) { return (x * 7 + y * 13 + (x / 128) * 5) & 15; };
    path_ = testsupport::WriteTile(dir_.path(), "M123045.stb", spec_);
    ASSERT_EQ(tile_.Load(path_.c_str(), 0), 1);
    file_ = testsupport::ReadBytes(path_);
  }
  TempDir dir_;
  TileParams spec_;
  std::string path_;
  CSTBFile tile_;
  std::vector<uint8_t> file_;
};

TEST_F(MosaicTest, PlacesEverySubTileAndKeepsTheHeader) {
  platform::Block mosaic;
  ASSERT_EQ(tile_.BuildMosaic(&mosaic), 1);
  const uint8_t* m = mosaic.get();
  EXPECT_EQ(InfoWidth(m), 1024);
  EXPECT_EQ(InfoHeight(m), 1024);
  // Apart from width and height, header and palette are the file's bytes 8..111.
  EXPECT_EQ(std::memcmp(m, &file_[8], 4), 0);
  EXPECT_EQ(std::memcmp(m + 12, &file_[20], 104 - 12), 0);

  const uint8_t* pixels = m + 104;
  // First pixel byte of the file: sub-tile 0, its bottom row, leftmost pair.
  EXPECT_EQ(pixels[896 * 512 + 0], file_[112]);
  // Last byte of the file: sub-tile 63, its top row, byte 63.
  EXPECT_EQ(pixels[127 * 512 + 511], file_[524399]);
  for (int y = 0; y < 1024; ++y) {
    for (int x = 0; x < 1024; ++x) {
      ASSERT_EQ(testsupport::PixelAt(pixels, 1024, 1024, x, y), spec_.pixel(x, y)) << x << "," << y;
    }
  }
}

// Read in part, a tile holds exactly the rows and sub-tile columns that hold
// the part, with the pixels the file has there; another file read through
// the same object afterwards replaces them.
TEST_F(MosaicTest, ReadsOnlyTheSubTileRowsOfAPart) {
  struct Case {
    const char* what;
    TilePart part;
    TilePart held;  // what the tile holds afterwards: whole sub-tile columns
  };
  const Case cases[] = {
      {"the whole picture", {0, 1024, 0, 1024}, {0, 1024, 0, 1024}},
      {"one pixel", {300, 301, 500, 501}, {256, 384, 500, 501}},
      {"across two sub-tile bands and three columns", {127, 257, 100, 300},
       {0, 384, 100, 300}},
      {"the southern band's last row, the eastern column", {1000, 1024, 1023, 1024},
       {896, 1024, 1023, 1024}},
      {"every row of one column", {640, 700, 0, 1024}, {640, 768, 0, 1024}},
      {"nothing", {10, 10, 0, 1024}, {0, 0, 0, 0}},
  };
  // Every pixel of `part` read from the tile is the file's.
  auto expectFilePixels = [this](const CSTBFile& tile, const TilePart& part) {
    for (int y = part.y0; y < part.y1; ++y) {
      for (int x = part.x0; x < part.x1; ++x) {
        const uint8_t* row = tile.PictureRow(x / 128, y);
        ASSERT_NE(row, nullptr) << x << "," << y;
        const int nibble = (x % 2 == 0) ? row[(x % 128) / 2] >> 4 : row[(x % 128) / 2] & 15;
        ASSERT_EQ(nibble, spec_.pixel(x, y)) << x << "," << y;
      }
    }
  };
  CSTBFile tile;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(tile.OpenPart(path_.c_str()), 1);
    EXPECT_EQ(std::memcmp(tile.InfoHeader(), &file_[8], 104), 0);
    ASSERT_EQ(tile.ReadPart(c.part), 1);
    EXPECT_TRUE(tile.Holds(c.part));
    const TilePart& h = c.held;
    if (h.Empty()) continue;
    if (h.y1 < 1024) {
      EXPECT_FALSE(tile.Holds({h.x0, h.x1, h.y0, h.y1 + 1}));
    }
    if (h.x1 < 1024) {
      EXPECT_FALSE(tile.Holds({h.x0, h.x1 + 1, h.y0, h.y1}));
    }
    EXPECT_EQ(tile.PictureRow(h.x0 / 128, h.y0 - 1), nullptr);
    expectFilePixels(tile, h);
  }
  // One open file read in parts, each in place of the last and the later
  // one in more bands than the buffer had room for: the head stays, and
  // once the file is let go there is nothing more to read.
  CSTBFile parts;
  ASSERT_EQ(parts.OpenPart(path_.c_str()), 1);
  for (const TilePart& part : {TilePart{0, 1, 1000, 1001}, TilePart{120, 260, 100, 900}}) {
    ASSERT_EQ(parts.ReadPart(part), 1);
    EXPECT_EQ(std::memcmp(parts.InfoHeader(), &file_[8], 104), 0);
    expectFilePixels(parts, part);
  }
  EXPECT_FALSE(parts.Holds({0, 1, 1000, 1001}));
  parts.EndPart();
  EXPECT_EQ(parts.ReadPart({0, 1, 0, 1}), 0);
  // A file that does not open leaves nothing to read.
  EXPECT_EQ(tile.OpenPart((dir_ / "missing.stb").c_str()), 0);
  EXPECT_EQ(tile.ReadPart({0, 1, 0, 1}), 0);
  EXPECT_FALSE(tile.Holds({0, 1, 0, 1}));
}

TEST_F(MosaicTest, DumpsSubTilesAndMosaicIntoAFolder) {
  ASSERT_EQ(tile_.SaveTiles(dir_.folder().c_str()), 1);
  ASSERT_EQ(tile_.SaveMosaic(dir_.folder().c_str()), 1);
  for (int k = 1; k <= 64; ++k) {
    const auto path = dir_.path() / ("Topo_" + std::to_string(k) + ".bmp");
    ASSERT_EQ(std::filesystem::file_size(path), 14u + 104 + 8192) << path;
  }
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "Topo_0.bmp"));
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "Topo_65.bmp"));
  const auto sub64 = testsupport::ReadBytes(dir_.path() / "Topo_64.bmp");
  EXPECT_EQ(std::memcmp(&sub64[14 + 104], &file_[112 + 63 * 8192], 8192), 0);
  EXPECT_EQ(std::filesystem::file_size(dir_.path() / "Topo.bmp"), 14u + 104 + 524288);
}

TEST_F(MosaicTest, DumpRefusesANameThatWouldNotFitAPath) {
  const std::string prefix = dir_.folder() + std::string(251 - dir_.folder().size(), 'p');
  EXPECT_EQ(tile_.SaveMosaic(prefix.c_str()), 1) << "prefix + Topo.bmp is 259 bytes";
  EXPECT_EQ(tile_.SaveTiles(prefix.c_str()), 0) << "prefix + Topo_1.bmp is 261 bytes";
}

}  // namespace
