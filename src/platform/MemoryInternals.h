// Inside the platform layer only: what the shared memory policy
// (Memory.cpp) asks of each system's half.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Memory.h"

namespace platform::detail {

// n (> 0) zero bytes straight from the system, aligned for its large pages
// and advised to use them where it has them; a null block when it has none
// to give. Systems without such a path give a zeroed heap block.
Block MapZeroedPages(size_t n) noexcept;

// Gives back what MapZeroedPages mapped: bytes as recorded in its BlockFree.
void UnmapPages(uint8_t* p, size_t bytes) noexcept;

// n (> 0) bytes on a page boundary from the heap, or null; and its release.
void* AllocateAlignedToPage(size_t n) noexcept;
void FreeAlignedToPage(void* p) noexcept;

// The system's advice to back whole pages of [p, p + n) now; nothing where
// it has none.
void PopulatePages(void* p, size_t n) noexcept;

}  // namespace platform::detail
