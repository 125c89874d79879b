#include "platform/Memory.h"

#include <cstdlib>

#if defined(_WIN32)
#include <malloc.h>
#endif

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#define TESSARY_CAN_MAP 1
#define TESSARY_MAPPED_BLOCKS 1
#endif

// Sanitizer builds keep every canvas on the heap, where reads and writes past
// its end are caught.
#if defined(__SANITIZE_ADDRESS__)
#undef TESSARY_MAPPED_BLOCKS
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#undef TESSARY_MAPPED_BLOCKS
#endif
#endif

namespace platform {

namespace {

#if defined(TESSARY_CAN_MAP)
constexpr size_t kLargePage = size_t{2} << 20;

size_t RoundUp(size_t n, size_t unit) { return (n + unit - 1) / unit * unit; }

// A zeroed mapping aligned to the large page size, so that the kernel can
// back all of it with large pages when it is first touched.
Block MapZeroed(size_t n) noexcept {
  if (n > SIZE_MAX - 2 * kLargePage) return Block();
  const size_t length = RoundUp(n, kLargePage);
  const size_t span = length + kLargePage;
  void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return Block();
  auto* base = static_cast<uint8_t*>(raw);
  const uintptr_t address = reinterpret_cast<uintptr_t>(base);
  auto* aligned = reinterpret_cast<uint8_t*>(RoundUp(address, kLargePage));
  const size_t head = static_cast<size_t>(aligned - base);
  if (head != 0) munmap(base, head);
  if (span - head > length) munmap(aligned + length, span - head - length);
  madvise(aligned, length, MADV_HUGEPAGE);  // advice only: without it, ordinary pages
  return Block(aligned, BlockFree{length});
}
#endif

}  // namespace

void BlockFree::operator()(uint8_t* p) const noexcept {
#if defined(TESSARY_CAN_MAP)
  if (mappedBytes != 0) {
    munmap(p, mappedBytes);
    return;
  }
#endif
  std::free(p);
}

Block AllocateBlock(size_t n) noexcept {
  return Block(static_cast<uint8_t*>(std::malloc(n == 0 ? 1 : n)));
}

Block AllocateZeroedBlock(size_t n) noexcept {
#if defined(TESSARY_MAPPED_BLOCKS)
  // Below this the heap is as good: the block is too small to gain from large pages.
  constexpr size_t kMapThreshold = size_t{4} << 20;
  if (n >= kMapThreshold) return MapZeroed(n);
#endif
  return Block(static_cast<uint8_t*>(std::calloc(n == 0 ? 1 : n, 1)));
}

Block MapZeroedBlock(size_t n) noexcept {
#if defined(TESSARY_CAN_MAP)
  return MapZeroed(n == 0 ? 1 : n);
#else
  return AllocateZeroedBlock(n);
#endif
}

void* AllocatePageAligned(size_t n) noexcept {
  constexpr size_t kPage = 4096;  // the smallest page of the systems we run on
  if (n == 0) n = 1;
#if defined(_WIN32)
  return _aligned_malloc(n, kPage);
#else
  void* p = nullptr;
  return posix_memalign(&p, kPage, n) == 0 ? p : nullptr;
#endif
}

void FreePageAligned(void* p) noexcept {
#if defined(_WIN32)
  _aligned_free(p);
#else
  std::free(p);
#endif
}

void Prefault(void* p, size_t n) noexcept {
#if defined(TESSARY_CAN_MAP) && defined(MADV_POPULATE_WRITE)
  // Only whole pages inside the range: a page it shares with its
  // neighbours is left to fault as before. A kernel without this advice
  // refuses it, and the pages fault one by one as they always did.
  static const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(p) + page - 1) / page * page;
  const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + n) / page * page;
  if (begin < end) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
  (void)p;
  (void)n;
#endif
}

}  // namespace platform
