// What a view is rendered into: 32-bit pixels 0xFFRRGGBB, rows top first,
// no padding. In memory on a little-endian machine each pixel is the bytes
// B, G, R, 0xFF: a QImage of Format_RGB32 and a 32-bit top-down Windows DIB
// take the buffer as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace view {

constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) {
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}
constexpr uint32_t RedOf(uint32_t p) { return (p >> 16) & 0xFF; }
constexpr uint32_t GreenOf(uint32_t p) { return (p >> 8) & 0xFF; }
constexpr uint32_t BlueOf(uint32_t p) { return p & 0xFF; }

struct PixelBuffer {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;  // width × height, row j at j × width

  uint32_t& At(int32_t x, int32_t y) { return pixels[static_cast<size_t>(y) * width + x]; }
  uint32_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The colours the picture uses for what is not a tile's own.
inline constexpr uint32_t kNoTileColour = Rgb(0xD8, 0xD8, 0xD8);   // ground no catalogued tile covers
inline constexpr uint32_t kPendingColour = Rgb(0xE8, 0xE8, 0xE8);  // a tile whose overview is not built yet
inline constexpr uint32_t kHatchColour = Rgb(0xC0, 0x30, 0x30);    // stripes on a tile that cannot be read
inline constexpr uint32_t kUnreadableColour = Rgb(0xF0, 0xD8, 0xD8);  // between the stripes

}  // namespace view
