// Little-endian field access on byte buffers. Every on-disk format of the tool
// is little-endian with 4-byte fields (docs/formats/); these helpers read and
// write them without alignment or aliasing assumptions.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace platform {

// Records are also written as they lie in memory, which is only the file
// layout on a little-endian host.
static_assert(std::endian::native == std::endian::little, "little-endian host required");

inline uint16_t LoadLE16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t LoadLE32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
inline int32_t LoadLE32s(const uint8_t* p) { return static_cast<int32_t>(LoadLE32(p)); }
inline float LoadLEFloat(const uint8_t* p) { return std::bit_cast<float>(LoadLE32(p)); }

inline void StoreLE16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void StoreLE32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}
inline void StoreLE32s(uint8_t* p, int32_t v) { StoreLE32(p, static_cast<uint32_t>(v)); }
inline void StoreLEFloat(uint8_t* p, float v) { StoreLE32(p, std::bit_cast<uint32_t>(v)); }

}  // namespace platform
