// The Windows half of the block policy (platform/Memory.cpp): large blocks
// stay on the heap, which hands out zeroed pages of its own, and pages
// fault in as they are first written.
#include <malloc.h>

#include <cstdlib>

#include "platform/MemoryInternals.h"

namespace platform::detail {
namespace {

constexpr size_t kPage = 4096;  // the smallest page of the systems we run on

}  // namespace

Block MapZeroedPages(size_t n) noexcept { return Block(static_cast<uint8_t*>(std::calloc(n, 1))); }

// Nothing is ever mapped here: MapZeroedPages's blocks are the heap's.
void UnmapPages(uint8_t* p, size_t) noexcept { std::free(p); }

void* AllocateAlignedToPage(size_t n) noexcept { return _aligned_malloc(n, kPage); }

void FreeAlignedToPage(void* p) noexcept { _aligned_free(p); }

void PopulatePages(void*, size_t) noexcept {}

}  // namespace platform::detail
