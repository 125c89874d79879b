// The policy for blocks, one for every system: which come from the heap and
// which straight from the system. The system's calls are in its half
// (posix/Memory.cpp, win32/Memory.cpp).
#include "platform/Memory.h"

#include <cstdlib>

#include "platform/MemoryInternals.h"

namespace platform {

namespace {

// Sanitizer builds keep every canvas on the heap, where reads and writes
// past its end are caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMapLargeBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kMapLargeBlocks = false;
#else
constexpr bool kMapLargeBlocks = true;
#endif
#else
constexpr bool kMapLargeBlocks = true;
#endif

// Below this the heap is as good: the block is too small to gain from large pages.
constexpr size_t kMapThreshold = size_t{4} << 20;

}  // namespace

void BlockFree::operator()(uint8_t* p) const noexcept {
  if (mappedBytes != 0) {
    detail::UnmapPages(p, mappedBytes);
    return;
  }
  std::free(p);
}

Block AllocateBlock(size_t n) noexcept {
  return Block(static_cast<uint8_t*>(std::malloc(n == 0 ? 1 : n)));
}

Block AllocateZeroedBlock(size_t n) noexcept {
  if (kMapLargeBlocks && n >= kMapThreshold) return detail::MapZeroedPages(n);
  return Block(static_cast<uint8_t*>(std::calloc(n == 0 ? 1 : n, 1)));
}

Block MapZeroedBlock(size_t n) noexcept { return detail::MapZeroedPages(n == 0 ? 1 : n); }

void* AllocatePageAligned(size_t n) noexcept {
  return detail::AllocateAlignedToPage(n == 0 ? 1 : n);
}

void FreePageAligned(void* p) noexcept { detail::FreeAlignedToPage(p); }

void Prefault(void* p, size_t n) noexcept { detail::PopulatePages(p, n); }

}  // namespace platform
