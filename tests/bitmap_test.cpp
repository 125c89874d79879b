/*
 * Builds blank 4-bit canvases from a loaded tile's header and writes bitmaps to disk, then reads
 * the bytes back to check layout and file length. CanvasTest goes through a real tile: bytes are
 * built, saved, loaded, turned into a canvas and in places written out, so Load must come before
 * CreateCanvas. WriteBitmapTest needs no tile and hands WriteBitmapFile a made-up header and
 * pixels, to see what is left in the folder after success, refusal or an injected fault. Both
 * fixtures work in a temporary folder of their own.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "platform/Bytes.h"
#include "platform/File.h"
#include "support/FileFaults.h"
#include "support/TileBuilder.h"
#include "support/WholeCanvas.h"
#include "tiles/Bitmap.h"
#include "tiles/BitmapInfo.h"
#include "tiles/STBFile.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;
using testsupport::TileParams;

class CanvasTest : public ::testing::Test {
 protected:
  // Keeps the tile's bytes in file_ so a test can compare a canvas header with its source. A
  // second call overwrites t.stb and loads into the same tile_. The ASSERT leaves this helper but
  // not the calling test.
  void Load(const TileParams& params = TileParams{}) {
    file_ = testsupport::BuildTileBytes(params);
    testsupport::WriteBytes(dir_.path() / "t.stb", file_);
    ASSERT_EQ(tile_.Load((dir_ / "t.stb").c_str(), 0), 1);
  }
  TempDir dir_;
  CSTBFile tile_;
  std::vector<uint8_t> file_;
};

TEST_F(CanvasTest, RowsAreHalfTheWidthRoundedUpToFourBytes) {
  Load();
  // Two pixels share a byte, and rows are padded to four: width 629 needs 315 bytes and takes 316,
  // while 1025 needs 513 and takes 516. With three rows, width 629 gives 948 pixel bytes.
  const std::pair<int32_t, uint32_t> strides[] = {{1, 4},     {2, 4},     {7, 4},     {8, 4},
                                                  {9, 8},     {315, 160}, {629, 316}, {1024, 512},
                                                  {1025, 516}};
  for (const auto& [width, stride] : strides) {
    platform::Block canvas;
    uint32_t header = 0, pixels = 0;
    ASSERT_EQ(testsupport::CreateCanvas(tile_, width, 3, &canvas, &header, &pixels), 1);
    EXPECT_EQ(header, 104u);
    EXPECT_EQ(pixels, stride * 3) << "width " << width;
  }
}

TEST_F(CanvasTest, CarriesTheTileHeaderWithOnlyTheSizeChanged) {
  for (uint32_t sizeImage : {8192u, 0u}) {
    TileParams params;
    params.biSizeImage = sizeImage;
    // Five colours would need 40 + 5 * 4 = 60 bytes, but the header is still expected to be 104
    // long, room for 16 palette entries. The palette's length does not follow this field.
    params.biClrUsed = 5;
    Load(params);
    platform::Block canvas;
    uint32_t header = 0, pixels = 0;
    ASSERT_EQ(testsupport::CreateCanvas(tile_, 629, 629, &canvas, &header, &pixels), 1);
    ASSERT_EQ(pixels, 316u * 629);
    const uint8_t* c = canvas.get();
    EXPECT_EQ(InfoWidth(c), 629);
    EXPECT_EQ(InfoHeight(c), 629);
    // The info header starts at byte 8 of the tile file. Bytes 4 to 11 of it are width and height,
    // which differ by design, so the comparison skips them and resumes at 12, byte 20 of the file.
    EXPECT_EQ(std::memcmp(c, &file_[8], 4), 0);
    EXPECT_EQ(std::memcmp(c + 12, &file_[20], 104 - 12), 0) << "biSizeImage and palette unchanged";
    for (uint32_t i = 0; i < pixels; ++i) ASSERT_EQ(c[104 + i], 0) << "pixel byte " << i;

    const std::string out = dir_ / "map.bmp";
    ASSERT_EQ(WriteBitmapFile(out.c_str(), c, header, c + header, pixels), 1);
    const auto bytes = testsupport::ReadBytes(out);
    ASSERT_EQ(bytes.size(), 14u + 104 + 316 * 629);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(platform::LoadLE32(&bytes[2]), bytes.size());
    EXPECT_EQ(platform::LoadLE32(&bytes[6]), 0u);
    // Pixels start after the 14-byte file header and the 104-byte info header: 14 + 104 = 118.
    EXPECT_EQ(platform::LoadLE32(&bytes[10]), 118u);
    EXPECT_EQ(std::memcmp(&bytes[14], c, 104 + pixels), 0);
    // The tile's own value goes out unchanged, 8192 or 0, although the canvas holds 316 * 629 =
    // 198764 pixel bytes. The file length has to come from the pixels argument instead.
    EXPECT_EQ(platform::LoadLE32(&bytes[14 + 20]), sizeImage);
  }
}

TEST_F(CanvasTest, AnEmptyCanvasIsAHeaderOnly) {
  Load();
  for (auto [w, h] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{0, 0}}) {
    platform::Block canvas;
    // Starts at 1 so that the zero below is known to have been stored.
    uint32_t header = 0, pixels = 1;
    ASSERT_EQ(testsupport::CreateCanvas(tile_, w, h, &canvas, &header, &pixels), 1);
    EXPECT_EQ(pixels, 0u);
    const std::string out = dir_ / "empty.bmp";
    ASSERT_EQ(WriteBitmapFile(out.c_str(), canvas.get(), header, canvas.get() + header, pixels), 1);
    EXPECT_EQ(fs::file_size(out), 118u);
  }
}

TEST_F(CanvasTest, RefusesNegativeAndOversizedCanvasesBeforeAllocating) {
  Load();
  // 131072 × 65535 pixels (65536 × 65535 bytes, 118 more in the file) still
  // fit the format's 32-bit length; one more row does not.
  const std::pair<int32_t, int32_t> refused[] = {
      {-1, 10}, {10, -1}, {INT32_MIN, 1}, {131072, 65536}, {INT32_MAX, INT32_MAX}, {INT32_MAX, 4}};
  // INT32_MAX by 4 needs 2^30 bytes a row, 2^32 in all, which would wrap to 0 in 32 bits; adding 1
  // to that width would also overflow int32_t. The values 11 and 22 show that a refusal leaves the
  // outputs alone.
  for (const auto& [w, h] : refused) {
    platform::Block canvas;
    uint32_t header = 11, pixels = 22;
    EXPECT_EQ(testsupport::CreateCanvas(tile_, w, h, &canvas, &header, &pixels), 0) << w << " x " << h;
    EXPECT_EQ(canvas, nullptr);
    EXPECT_EQ(header, 11u);
    EXPECT_EQ(pixels, 22u);
  }
}

class WriteBitmapTest : public ::testing::Test {
 protected:
  // The default gives a file of 14 + 104 + 4000 = 4118 bytes. The filler 0x5A differs from the
  // bytes of the earlier files, so old and new content can be told apart.
  int Write(const std::string& path, size_t pixels = 4000) {
    pixels_.assign(pixels, 0x5A);
    return WriteBitmapFile(path.c_str(), header_, sizeof header_, pixels_.data(),
                           static_cast<uint32_t>(pixels_.size()));
  }
  // Only the files a test expects: no temporary left behind.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_.path())) names.push_back(e.path().filename().string());
    // Directory iteration has no fixed order, so names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
  }
  TempDir dir_;
  uint8_t header_[104] = {40};
  std::vector<uint8_t> pixels_;
};

TEST_F(WriteBitmapTest, ReplacesALongerFileWithExactlyTheNewLength) {
  const std::string path = dir_ / "map.bmp";
  testsupport::WriteBytes(path, std::vector<uint8_t>(100000, 1));
  ASSERT_EQ(Write(path), 1);
  EXPECT_EQ(fs::file_size(path), 14u + 104 + 4000);
  EXPECT_EQ(Names(), std::vector<std::string>{"map.bmp"});
}

TEST_F(WriteBitmapTest, AMissingFolderGivesZeroAndCreatesNothing) {
  EXPECT_EQ(Write(dir_ / "no/such/folder/map.bmp"), 0);
  EXPECT_TRUE(Names().empty());
}

#if !defined(_WIN32)
// POSIX permission bits and symbolic links.
TEST_F(WriteBitmapTest, KeepsPermissionsAndWritesThroughALink) {
  const std::string real = dir_ / "real.bmp";
  const std::string link = dir_ / "link.bmp";
  testsupport::WriteBytes(real, {1, 2, 3});
  ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
  // The target is relative and resolves from the link's own folder. Renaming a new file over the
  // link's name would turn it into a plain file and leave real.bmp at three bytes, which the
  // checks below would show.
  fs::create_symlink("real.bmp", link);
  ASSERT_EQ(Write(link), 1);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::file_size(real), 14u + 104 + 4000);
  struct stat st;
  ASSERT_EQ(::stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ((Names()), (std::vector<std::string>{"link.bmp", "real.bmp"}));
}
#endif

TEST_F(WriteBitmapTest, AFailedWriteLeavesTheEarlierFileWholeAndNoTemporary) {
  const std::string path = dir_ / "map.bmp";
  const std::vector<uint8_t> earlier(5000, 9);
  struct Fault {
    const char* what;
    testsupport::FileFaults::Plan plan;
  };
  // The numbers follow the order of writing: file header, info header, pixels, then the rename
  // that puts the finished file in place. Adding or merging a write shifts them.
  const Fault faults[] = {
      {"file header", {.failWrite = 1}},
      {"info header", {.failWrite = 2}},
      {"pixels", {.failWrite = 3}},
      {"rename", {.failRename = 1}},
  };
  for (const Fault& f : faults) {
    testsupport::WriteBytes(path, earlier);
    {
      // Lives in its own block so that it is gone before the results are read back.
      testsupport::FileFaults faults(f.plan);
      EXPECT_EQ(Write(path), 0) << f.what;
    }
    EXPECT_EQ(testsupport::ReadBytes(path), earlier) << f.what;
    EXPECT_EQ(Names(), std::vector<std::string>{"map.bmp"}) << f.what;
  }
}

TEST_F(WriteBitmapTest, RefusesALengthTheSizeFieldCannotHold) {
  // The pixel pointer covers only a few bytes: the refusal must come before
  // anything is read or created.
  uint8_t few[4] = {};
  // UINT32_MAX - 117 pixel bytes plus 118 of headers make exactly 2^32, one more than the field
  // holds; a 32-bit sum would wrap to 0.
  EXPECT_EQ(WriteBitmapFile((dir_ / "huge.bmp").c_str(), header_, 104, few, UINT32_MAX - 117), 0);
  EXPECT_TRUE(Names().empty());
}

}  // namespace
