/*
 * Makes tile files from a parameter set and gives tests the file helpers around them. WriteTile
 * chains the steps: BuildTileBytes lays out the bytes in memory, WriteBytes stores them, and the
 * path comes back as UTF-8. ReadBytes and PixelAt serve the other direction, looking into what a
 * writer produced. TempDir has separate Windows and POSIX halves, both of which create the folder
 * in the constructor and empty and remove it in the destructor.
 */
#include "support/TileBuilder.h"

#if defined(_WIN32)
#include <windows.h>

#include <random>
#else
#include <stdlib.h>
#include <sys/stat.h>
#endif

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "platform/Bytes.h"
#include "tiles/TileLayout.h"

namespace testsupport {

std::array<uint32_t, 16> TileParams::DefaultPalette() {
  std::array<uint32_t, 16> p{};
  // Red rises, green falls and blue climbs by 7, so no two entries match: entry 1 is 0x10EF07 and
  // entry 15 is 0xF00F69.
  for (uint32_t i = 0; i < 16; ++i) p[i] = (i * 0x10u) << 16 | (255 - i * 0x10u) << 8 | (i * 7u);
  return p;
}

std::vector<uint8_t> BuildTileBytes(const TileParams& s) {
  // The zero fill matters: the pixel loop ORs nibbles into these bytes, and the fourth byte of
  // each palette entry is not written.
  std::vector<uint8_t> b(kSTBFileLength, 0);
  using platform::StoreLE16;
  using platform::StoreLE32;
  platform::StoreLEFloat(&b[0], s.left);
  platform::StoreLEFloat(&b[4], s.top);
  uint8_t* h = &b[kSTBInfoOffset];
  // Header fields go in exactly as given and do not affect the layout below, so a test can falsify
  // one field and leave the rest of the file as it was.
  StoreLE32(h + 0, s.biSize);
  platform::StoreLE32s(h + 4, s.biWidth);
  platform::StoreLE32s(h + 8, s.biHeight);
  StoreLE16(h + 12, s.biPlanes);
  StoreLE16(h + 14, s.biBitCount);
  StoreLE32(h + 16, s.biCompression);
  StoreLE32(h + 20, s.biSizeImage);
  platform::StoreLE32s(h + 24, s.biXPelsPerMeter);
  platform::StoreLE32s(h + 28, s.biYPelsPerMeter);
  StoreLE32(h + 32, s.biClrUsed);
  StoreLE32(h + 36, s.biClrImportant);
  for (int i = 0; i < 16; ++i) {
    const uint32_t rgb = s.palette[i];
    b[48 + 4 * i + 0] = static_cast<uint8_t>(rgb);        // blue
    b[48 + 4 * i + 1] = static_cast<uint8_t>(rgb >> 8);   // green
    b[48 + 4 * i + 2] = static_cast<uint8_t>(rgb >> 16);  // red
  }
  for (int y = 0; y < kMosaicSize; ++y) {
    for (int x = 0; x < kMosaicSize; ++x) {
      // The pixels are stored by sub-tile, so the column picks the sub-tile and its remainder
      // picks the byte. Column 5 falls in byte 2 of its row, in the low half.
      const size_t at = kSTBTileOffset + SubTileRowOffset(x / kSubTileSize, y) +
                        static_cast<size_t>(x % kSubTileSize) / 2;
      // The mask also tames values out of range: 17 becomes 1 and -1 becomes 15.
      const int v = s.pixel(x, y) & 15;
      b[at] = static_cast<uint8_t>(b[at] | ((x % 2 == 0) ? v << 4 : v));
    }
  }
  if (s.lengthDelta > 0) {
    b.insert(b.end(), static_cast<size_t>(s.lengthDelta), 0xEE);
  } else {
    // A delta of 0 comes here too and erases an empty range; -16 leaves 524384 bytes. The cut must
    // not exceed the file's length.
    b.erase(b.end() - static_cast<std::ptrdiff_t>(-s.lengthDelta), b.end());
  }
  return b;
}

std::filesystem::path FromUtf8(std::string_view text) {
#if defined(_WIN32)
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
#else
  return std::filesystem::path(text);
#endif
}

std::string ToUtf8(const std::filesystem::path& path) {
#if defined(_WIN32)
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
#else
  return path.string();
#endif
}

void WriteBytes(const PathArg& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path.get(), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // One check covers both failures, because writing to a stream that did not open leaves it
  // failed.
  if (!out) throw std::runtime_error("cannot write " + ToUtf8(path.get()));
}

std::vector<uint8_t> ReadBytes(const PathArg& path) {
  // In one read: maps of tens of megabytes are compared whole.
  std::ifstream in(path.get(), std::ios::binary | std::ios::ate);
  // The file was opened at its end, so the position is its size. A missing file and an empty one
  // both give an empty vector.
  const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
  if (size <= 0) return {};
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), size);
  // Drops the zero-filled tail if fewer bytes arrived than the size promised.
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

std::string WriteTile(const PathArg& dir, const std::string& name, const TileParams& params) {
  const auto path = dir.get() / FromUtf8(name);
  WriteBytes(path, BuildTileBytes(params));
  return ToUtf8(path);
}

std::vector<std::string> FileNames(const PathArg& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.get())) {
    names.push_back(ToUtf8(e.path().filename()));
  }
  // Directory iteration has no fixed order; sorting lets tests compare the list directly.
  std::sort(names.begin(), names.end());
  return names;
}

int PixelAt(const uint8_t* pixels, int width, int height, int x, int y) {
  // Rows are padded to four bytes: width 5 needs 3 bytes and takes 4, width 9 needs 5 and takes 8.
  // Nothing checks x and y, so the caller must keep them inside the picture.
  const size_t stride = static_cast<size_t>(((width + 1) / 2 + 3) & ~3);
  const uint8_t byte =
      pixels[static_cast<size_t>(height - 1 - y) * stride + static_cast<size_t>(x / 2)];
  return (x % 2 == 0) ? byte >> 4 : byte & 15;
}

#if defined(_WIN32)
TempDir::TempDir() {
  // No mkdtemp: a random name, taken only when creating it succeeds.
  std::random_device random;
  const auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto candidate = base / ("tessary-test-" + std::to_string(random()));
    std::error_code ec;
    // False for a name already taken as well as for an error, so either leads to another try, up
    // to 100.
    if (std::filesystem::create_directory(candidate, ec)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

namespace {

// Removes the folder and everything in it, read-only files too, as far as
// it can. std::filesystem::remove_all has been seen to spin for ever under
// Wine on a folder that another process had just let go of; this gives up
// instead.
void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + L"\\" + name;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path);
      } else {
        // DeleteFileW refuses a read-only file, so the attribute is cleared first.
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(find, &entry));
    // The search must be closed before the folder is removed, since its open handle holds the
    // folder.
    FindClose(find);
  }
  // A file that a program which has just ended still held goes only when
  // the system has closed its handles, a moment later.
  for (int tries = 0; !RemoveDirectoryW(folder.c_str()) && tries < 50; ++tries) Sleep(10);
}

}  // namespace

TempDir::~TempDir() { RemoveTree(path_.wstring()); }
#else
TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tessary-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, which is why pattern is a writable string and is copied to
  // path_ only afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Tests may leave read-only folders behind; make them removable first.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // This runs before the iterator steps into the folder, so the new rights already apply when it
    // is opened. Links are left out because chmod would change their target.
    if (it->is_directory(ec) && !it->is_symlink(ec)) ::chmod(it->path().c_str(), 0700);
  }
  std::filesystem::remove_all(path_, ec);
}
#endif

}  // namespace testsupport
