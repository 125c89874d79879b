#include "platform/Memory.h"

#include <cstdlib>

namespace platform {

void BlockFree::operator()(uint8_t* p) const noexcept { std::free(p); }

Block AllocateBlock(size_t n) noexcept {
  return Block(static_cast<uint8_t*>(std::malloc(n == 0 ? 1 : n)));
}

Block AllocateZeroedBlock(size_t n) noexcept {
  return Block(static_cast<uint8_t*>(std::calloc(n == 0 ? 1 : n, 1)));
}

}  // namespace platform
