// Heap blocks handed between the core's operations. A picture block or a file
// buffer is one allocation that its receiver frees as a whole; allocation
// failure is an ordinary result (a null block), never an exception.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

// Frees a block the way it was obtained: from the heap, or (mappedBytes
// non-zero) mapped straight from the system.
struct BlockFree {
  size_t mappedBytes = 0;
  void operator()(uint8_t* p) const noexcept;
};
using Block = std::unique_ptr<uint8_t[], BlockFree>;

// Returns a block of n bytes with unspecified contents, or null.
Block AllocateBlock(size_t n) noexcept;
// Returns a block of n zero bytes, or null. Large blocks come straight from
// the system, already zero and backed by large pages where it has them, so
// that filling a canvas costs a few page faults rather than thousands.
Block AllocateZeroedBlock(size_t n) noexcept;

// The large-block path of AllocateZeroedBlock on its own, whatever the build
// (sanitizer builds leave it out there): n zero bytes mapped from the system,
// aligned to 2 MiB, or, on systems without that path, from the heap.
Block MapZeroedBlock(size_t n) noexcept;

// Asks the system to back [p, p + n) with memory now, in one step, rather
// than one page fault for each page when it is first written: for memory
// that is about to be written whole. Advice only: nothing changes where the
// system cannot (other systems, older kernels), and the contents stay.
void Prefault(void* p, size_t n) noexcept;

}  // namespace platform
