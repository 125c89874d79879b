// Builds STB tile files for tests: any corner, any header field, any pixels,
// as bytes or as a file in a temporary folder.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Path.h"

namespace testsupport {

struct TileParams {
  float left = 304000.0f;
  float top = 2786000.0f;
  uint32_t biSize = 40;
  int32_t biWidth = 128;
  int32_t biHeight = 128;
  uint16_t biPlanes = 1;
  uint16_t biBitCount = 4;
  uint32_t biCompression = 0;
  uint32_t biSizeImage = 8192;
  int32_t biXPelsPerMeter = 3780;
  int32_t biYPelsPerMeter = 3780;
  uint32_t biClrUsed = 16;
  uint32_t biClrImportant = 0;
  std::array<uint32_t, 16> palette = DefaultPalette();  // 0x00RRGGBB
  // Palette index of the picture pixel at column x, row y (row 0 north),
  // both 0 to 1023. Only the low 4 bits are kept.
  std::function<int(int x, int y)> pixel = [](int x, int y) { return (x + 3 * y) & 15; };
  // Bytes added to (or, negative, cut from) the end of the 524400-byte file.
  long lengthDelta = 0;

  static std::array<uint32_t, 16> DefaultPalette();
};

// Paths as the tool's own text, UTF-8, and back. On POSIX a path is its
// bytes already; on Windows a narrow std::filesystem::path would read the
// text in the ANSI code page instead.
std::filesystem::path FromUtf8(std::string_view text);
std::string ToUtf8(const std::filesystem::path& path);

// A path given either as a path or as UTF-8 text.
class PathArg {
 public:
  PathArg(const std::filesystem::path& path) : path_(path) {}
  PathArg(const std::string& text) : path_(FromUtf8(text)) {}
  PathArg(const char* text) : path_(FromUtf8(text)) {}
  const std::filesystem::path& get() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::vector<uint8_t> BuildTileBytes(const TileParams& params);
// Writes the tile to dir/name and returns the full path as UTF-8.
std::string WriteTile(const PathArg& dir, const std::string& name, const TileParams& params);
void WriteBytes(const PathArg& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadBytes(const PathArg& path);
// The names of what a folder holds, sorted: to show that a writer left no
// temporary behind.
std::vector<std::string> FileNames(const PathArg& dir);

// Nibble of picture pixel (x, y) in a bottom-up 4-bit picture block whose
// pixel rows start at `pixels`.
int PixelAt(const uint8_t* pixels, int width, int height, int x, int y);

// A fresh folder under the system's temporary folder, removed with its content.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // The path as UTF-8 text, ended by the system's separator.
  std::string folder() const { return ToUtf8(path_) + platform::kNativeSeparator; }
  std::string operator/(const std::string& name) const { return ToUtf8(path_ / FromUtf8(name)); }

 private:
  std::filesystem::path path_;
};

}  // namespace testsupport
