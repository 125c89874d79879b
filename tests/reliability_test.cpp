// Writers under real failure: a full file system, outputs past 2 GiB.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
#include <filesystem>

#include "support/SmallDisk.h"
#include "support/TileBuilder.h"
#include "tiles/Bitmap.h"
#include "tiles/STBFile.h"

namespace {

namespace fs = std::filesystem;
using testsupport::SmallDisk;
using testsupport::TempDir;

TEST(FullDisk, ABitmapThatDoesNotFitLeavesTheEarlierFileWhole) {
  SmallDisk disk(256 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
  const std::string path = disk.dir() / "map.bmp";
  const std::vector<uint8_t> earlier(100 * 1024, 7);
  testsupport::WriteBytes(path, earlier);

  const uint8_t header[104] = {40};
  const std::vector<uint8_t> pixels(200 * 1024, 0x11);  // with the earlier file: more than 256 KiB
  EXPECT_EQ(WriteBitmapFile(path.c_str(), header, 104, pixels.data(), static_cast<uint32_t>(pixels.size())), 0);
  EXPECT_EQ(testsupport::ReadBytes(path), earlier);
  EXPECT_EQ(testsupport::FileNames(disk.dir().path()), std::vector<std::string>{"map.bmp"});

  // Once there is room, the same write succeeds whole.
  const std::vector<uint8_t> fits(100 * 1024, 0x22);
  EXPECT_EQ(WriteBitmapFile(path.c_str(), header, 104, fits.data(), static_cast<uint32_t>(fits.size())), 1);
  EXPECT_EQ(fs::file_size(path), 14u + 104 + fits.size());
}

TEST(FullDisk, SubTileDumpsStopAtTheFirstFileThatDoesNotFit) {
  TempDir tiles;
  CSTBFile tile;
  ASSERT_EQ(tile.Load(testsupport::WriteTile(tiles.path(), "t.stb", {}).c_str(), 0), 1);
  SmallDisk disk(64 * 1024);  // room for a few 8 KiB dumps only
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
  EXPECT_EQ(tile.SaveTiles(disk.dir().folder().c_str()), 0);
  EXPECT_EQ(tile.SaveMosaic(disk.dir().folder().c_str()), 0);
  const auto names = testsupport::FileNames(disk.dir().path());
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) {
    ASSERT_EQ(name.rfind("Topo_", 0), 0u) << "only whole sub-tile dumps remain: " << name;
    EXPECT_EQ(fs::file_size(disk.dir().path() / name), 14u + 104 + 8192) << name;
  }
}

TEST(LargeOutput, ABitmapPastTwoGibibytesIsWrittenWhole) {
  // 2 GiB + 1 MiB of pixels from untouched anonymous memory: nothing is
  // allocated for real, and the write must loop past the kernel's per-call cap.
  const size_t size = (size_t{2} << 30) + (size_t{1} << 20);
  void* pixels = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(pixels, MAP_FAILED);
  TempDir dir;
  const std::string path = dir / "large.bmp";
  const uint8_t header[104] = {40};
  if (fs::space(dir.path()).available < size + (size_t{512} << 20)) {
    ::munmap(pixels, size);
    GTEST_SKIP() << "not enough free disk for a 2 GiB file";
  }
  EXPECT_EQ(WriteBitmapFile(path.c_str(), header, 104, pixels, static_cast<uint32_t>(size)), 1);
  EXPECT_EQ(fs::file_size(path), 14u + 104 + size);
  ::munmap(pixels, size);
}

}  // namespace
