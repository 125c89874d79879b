// The POSIX half of the block policy (platform/Memory.cpp): anonymous
// mappings, with the large-page and populate advice where the kernel has it.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "platform/MemoryInternals.h"

namespace platform::detail {
namespace {

constexpr size_t kLargePage = size_t{2} << 20;
constexpr size_t kPage = 4096;  // the smallest page of the systems we run on

size_t RoundUp(size_t n, size_t unit) { return (n + unit - 1) / unit * unit; }

}  // namespace

// A zeroed mapping aligned to the large page size, so that the kernel can
// back all of it with large pages when it is first touched.
Block MapZeroedPages(size_t n) noexcept {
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
#if defined(MADV_HUGEPAGE)
  madvise(aligned, length, MADV_HUGEPAGE);  // advice only: without it, ordinary pages
#endif
  return Block(aligned, BlockFree{length});
}

void UnmapPages(uint8_t* p, size_t bytes) noexcept { munmap(p, bytes); }

void* AllocateAlignedToPage(size_t n) noexcept {
  void* p = nullptr;
  return posix_memalign(&p, kPage, n) == 0 ? p : nullptr;
}

void FreeAlignedToPage(void* p) noexcept { std::free(p); }

void PopulatePages(void* p, size_t n) noexcept {
#if defined(MADV_POPULATE_WRITE)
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

}  // namespace platform::detail
