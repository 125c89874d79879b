// The Windows bitmap headers as the tool stores them: docs/formats/bitmap.md.
// Picture blocks (mosaic, canvas, dumped sub-tile) are byte buffers that
// start with a BITMAPINFOHEADER and a 16-entry palette; fields are read and
// written through the little-endian helpers at the offsets pinned here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Bytes.h"

struct BITMAPINFOHEADER {
  uint32_t biSize;
  int32_t biWidth;
  int32_t biHeight;
  uint16_t biPlanes;
  uint16_t biBitCount;
  uint32_t biCompression;
  uint32_t biSizeImage;
  int32_t biXPelsPerMeter;
  int32_t biYPelsPerMeter;
  uint32_t biClrUsed;
  uint32_t biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(offsetof(BITMAPINFOHEADER, biSize) == 0);
static_assert(offsetof(BITMAPINFOHEADER, biWidth) == 4);
static_assert(offsetof(BITMAPINFOHEADER, biHeight) == 8);
static_assert(offsetof(BITMAPINFOHEADER, biPlanes) == 12);
static_assert(offsetof(BITMAPINFOHEADER, biBitCount) == 14);
static_assert(offsetof(BITMAPINFOHEADER, biCompression) == 16);
static_assert(offsetof(BITMAPINFOHEADER, biSizeImage) == 20);
static_assert(offsetof(BITMAPINFOHEADER, biXPelsPerMeter) == 24);
static_assert(offsetof(BITMAPINFOHEADER, biYPelsPerMeter) == 28);
static_assert(offsetof(BITMAPINFOHEADER, biClrUsed) == 32);
static_assert(offsetof(BITMAPINFOHEADER, biClrImportant) == 36);

// Header and 16-entry palette of every picture block: 40 + 16 × 4 bytes.
inline constexpr uint32_t kInfoSize = 104;
// The 14-byte BITMAPFILEHEADER in front of a bitmap file.
inline constexpr uint32_t kFileHeaderSize = 14;

inline uint32_t InfoSizeField(const uint8_t* info) {
  return platform::LoadLE32(info + offsetof(BITMAPINFOHEADER, biSize));
}
inline int32_t InfoWidth(const uint8_t* info) {
  return platform::LoadLE32s(info + offsetof(BITMAPINFOHEADER, biWidth));
}
inline int32_t InfoHeight(const uint8_t* info) {
  return platform::LoadLE32s(info + offsetof(BITMAPINFOHEADER, biHeight));
}
inline void SetInfoWidth(uint8_t* info, int32_t width) {
  platform::StoreLE32s(info + offsetof(BITMAPINFOHEADER, biWidth), width);
}
inline void SetInfoHeight(uint8_t* info, int32_t height) {
  platform::StoreLE32s(info + offsetof(BITMAPINFOHEADER, biHeight), height);
}

// Bytes per stored row of a 4-bit picture `width` pixels wide: half the
// width rounded up, then up to a multiple of 4. Defined for width >= 0.
inline constexpr int64_t RowStride(int64_t width) { return ((width + 1) / 2 + 3) & ~int64_t{3}; }
