// The Adler-32 checksum that ends a zlib stream: two sums modulo 65521, s1
// of the bytes plus one and s2 of each byte's s1, as s2 << 16 | s1.
#pragma once

#include <cstddef>
#include <cstdint>

namespace print {

// The checksum of the bytes that gave adler (1 for none) followed by these n.
uint32_t Adler32(uint32_t adler, const uint8_t* data, size_t n);

}  // namespace print
