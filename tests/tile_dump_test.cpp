// A tile's pictures written into a folder for a person to look at: the same
// files as the tile's own dumps, a damaged tile shown as far as it goes,
// and a stop at the first file that cannot be written.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Path.h"
#include "support/TileBuilder.h"
#include "tiles/BitmapInfo.h"
#include "tiles/STBFile.h"
#include "tiles/TileDump.h"

namespace {

using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::TileParams;
namespace fs = std::filesystem;

constexpr size_t kSubTileFile = 14 + 104 + 8192;
constexpr size_t kMosaicFile = 14 + 104 + 524288;

TileParams OddTile() {
  TileParams params;
  // Fields nothing checks travel into every file unchanged.
  params.biBitCount = 8;
  params.biClrUsed = 3;
  params.pixel = [](int x, int y) { return (x * 5 + y * 11 + (y / 128) * 3) & 15; };
  return params;
}

TEST(TileDump, WritesTheFilesOfTheTilesOwnDumps) {
  TempDir dir;
  const std::string path = testsupport::WriteTile(dir.path(), "M123045.stb", OddTile());
  fs::create_directory(dir.path() / "dump");
  fs::create_directory(dir.path() / "own");

  CTileDump dump;
  ASSERT_EQ(dump.Read(path.c_str()), 1);
  EXPECT_EQ(dump.FileLength(), kSTBFileLength);
  const TileDumpReport report = dump.WriteInto(dir / "dump");
  EXPECT_TRUE(report.Written());
  EXPECT_EQ(report.filesWritten, 65);
  EXPECT_EQ(report.failedPath, "");

  CSTBFile tile;
  ASSERT_EQ(tile.Load(path.c_str(), 0), 1);
  ASSERT_EQ(tile.SaveTiles((dir / "own/").c_str()), 1);
  ASSERT_EQ(tile.SaveMosaic((dir / "own/").c_str()), 1);
  EXPECT_EQ(testsupport::FileNames(dir.path() / "dump"), testsupport::FileNames(dir.path() / "own"));
  for (int32_t file = 0; file < kDumpFiles; ++file) {
    const std::string name = DumpFileName(file);
    const std::vector<uint8_t> bytes = ReadBytes(dir.path() / "dump" / name);
    const bool mosaic = file == kDumpFiles - 1;
    ASSERT_EQ(bytes.size(), mosaic ? kMosaicFile : kSubTileFile) << name;
    EXPECT_EQ(InfoWidth(&bytes[14]), mosaic ? 1024 : 128) << name;
    EXPECT_EQ(InfoHeight(&bytes[14]), mosaic ? 1024 : 128) << name;
    EXPECT_EQ(bytes, ReadBytes(dir.path() / "own" / name)) << name;
  }
  EXPECT_EQ(DumpFileName(0), "Topo_1.bmp");
  EXPECT_EQ(DumpFileName(63), "Topo_64.bmp");
  EXPECT_EQ(DumpFileName(64), "Topo.bmp");
}

// A file of the wrong length whose head is whole and right is read as far as
// it goes; anything less, or a wrong header, is refused with its reason.
TEST(TileDump, ReadsADamagedTileAsFarAsItGoes) {
  TempDir dir;
  const std::vector<uint8_t> whole = testsupport::BuildTileBytes(OddTile());
  struct Case {
    const char* what;
    long length;  // bytes kept of the whole tile, or more (padded with 0xEE)
    TileParams params;
    Reason reason;  // kNone: read
  };
  TileParams topDown = OddTile();
  topDown.biHeight = -128;
  TileParams wide = OddTile();
  wide.biWidth = 256;
  const long cut = 112 + 3 * 8192 + 100;  // inside sub-tile 3
  const Case cases[] = {
      {"one byte short", 524399, OddTile(), Reason::kNone},
      {"cut inside sub-tile 3", cut, OddTile(), Reason::kNone},
      {"its head alone", 112, OddTile(), Reason::kNone},
      {"a kilobyte too long", 525424, OddTile(), Reason::kNone},
      {"cut inside its palette", 111, OddTile(), Reason::kTileTooShort},
      {"empty", 0, OddTile(), Reason::kFileEmpty},
      {"top-down, whole", 524400, topDown, Reason::kTileHeight},
      {"sub-tiles 256 wide, cut", cut, wide, Reason::kTileWidth},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = testsupport::BuildTileBytes(c.params);
    bytes.resize(static_cast<size_t>(c.length), 0xEE);
    const std::string path = dir / "tile.stb";
    testsupport::WriteBytes(path, bytes);

    CTileDump dump;
    Reason why = Reason::kNone;
    ASSERT_EQ(dump.Read(path.c_str(), &why), c.reason == Reason::kNone ? 1 : 0);
    EXPECT_EQ(why, c.reason);
    if (c.reason != Reason::kNone) continue;
    EXPECT_EQ(dump.FileLength(), static_cast<uint32_t>(c.length));
    const fs::path out = dir.path() / "out";
    fs::remove_all(out);
    fs::create_directory(out);
    ASSERT_TRUE(dump.WriteInto(testsupport::ToUtf8(out)).Written());
    // Each sub-tile holds what the file has of it, and zeros (colour 0) for
    // what it lacks; bytes past a whole tile are left out.
    for (int32_t k = 0; k < 64; ++k) {
      const std::vector<uint8_t> file = ReadBytes(out / DumpFileName(k));
      ASSERT_EQ(file.size(), kSubTileFile);
      for (size_t i = 0; i < 8192; i += 97) {
        const size_t at = 112 + 8192 * static_cast<size_t>(k) + i;
        ASSERT_EQ(file[14 + 104 + i], at < static_cast<size_t>(c.length) ? whole[at] : 0)
            << "sub-tile " << k << " byte " << i;
      }
    }
    EXPECT_EQ(ReadBytes(out / "Topo.bmp").size(), kMosaicFile);
  }
  Reason why = Reason::kNone;
  CTileDump missing;
  EXPECT_EQ(missing.Read((dir / "none.stb").c_str(), &why), 0);
  EXPECT_EQ(why, Reason::kFileUnreadable);
}

TEST(TileDump, StopsAtTheFirstFileNotWrittenAndKeepsThoseBefore) {
  TempDir dir;
  const std::string path = testsupport::WriteTile(dir.path(), "M123045.stb", OddTile());
  CTileDump dump;
  ASSERT_EQ(dump.Read(path.c_str()), 1);

  // A folder whose text leaves room for Topo_9.bmp but not for Topo_10.bmp.
  const std::string base = dir.folder();
  const std::string tight =
      base + std::string(platform::kMaxPathBytes - 11 - base.size(), 'f') +
      platform::kNativeSeparator;
  ASSERT_EQ(tight.size() + std::string("Topo_9.bmp").size(), platform::kMaxPathBytes);
  fs::create_directory(testsupport::FromUtf8(tight));
  const std::string blocked = dir / "blocked";
  fs::create_directories(testsupport::FromUtf8(blocked) / "Topo_3.bmp");

  struct Case {
    const char* what;
    std::string folder;
    int32_t written;
    std::string failed;
    Reason reason;
  };
  const Case cases[] = {
      {"no such folder", dir / "none", 0, "Topo_1.bmp", Reason::kFolderMissing},
      {"a folder in the way of Topo_3.bmp", blocked, 2, "Topo_3.bmp", Reason::kNotRegularFile},
      {"a name that would not fit a path", tight, 9, "Topo_10.bmp", Reason::kPathTooLong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TileDumpReport report = dump.WriteInto(c.folder);
    EXPECT_EQ(report.reason, c.reason);
    EXPECT_EQ(report.filesWritten, c.written);
    EXPECT_EQ(report.failedPath, platform::JoinPath(c.folder, c.failed));
    for (int32_t file = 0; file < c.written; ++file) {
      EXPECT_EQ(fs::file_size(testsupport::FromUtf8(platform::JoinPath(c.folder, DumpFileName(file)))),
                kSubTileFile);
    }
  }
}

}  // namespace
