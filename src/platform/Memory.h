// Heap blocks handed between the core's operations. A picture block or a file
// buffer is one allocation that its receiver frees as a whole; allocation
// failure is an ordinary result (a null block), never an exception.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

struct BlockFree {
  void operator()(uint8_t* p) const noexcept;
};
using Block = std::unique_ptr<uint8_t[], BlockFree>;

// Returns a block of n bytes with unspecified contents, or null.
Block AllocateBlock(size_t n) noexcept;
// Returns a block of n zero bytes, or null. Large blocks come straight from
// the kernel already zeroed, so no page is touched here.
Block AllocateZeroedBlock(size_t n) noexcept;

}  // namespace platform
