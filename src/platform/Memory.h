// Heap blocks handed between the core's operations. A picture block or a file
// buffer is one allocation that its receiver frees as a whole; allocation
// failure is an ordinary result (a null block), never an exception.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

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

// n bytes starting on a page boundary, for an array a file is read into, or
// null; freed with FreePageAligned. The system's copy of a read runs at a
// fraction of its speed when the bytes land a few (under 32) past where
// they lie within a page of the file, which a heap block, 16 bytes into its
// page, does for data 4 to 16 bytes into the file (STBDB.bin's records: 12).
void* AllocatePageAligned(size_t n) noexcept;
void FreePageAligned(void* p) noexcept;
struct PageAlignedFree {
  void operator()(void* p) const noexcept { FreePageAligned(p); }
};
using PageAlignedBlock = std::unique_ptr<uint8_t[], PageAlignedFree>;

// A standard container's allocator over AllocatePageAligned. Like
// std::allocator it throws std::bad_alloc. Unlike it, elements made without
// a value are default-initialised, so that a resize before a read into the
// array does not first clear what the read will fill: a trivial element's
// bytes are then unset until written.
template <typename T>
struct PageAlignedAllocator {
  using value_type = T;
  PageAlignedAllocator() = default;
  template <typename U>
  PageAlignedAllocator(const PageAlignedAllocator<U>&) noexcept {}
  T* allocate(size_t n) {
    void* p = n <= SIZE_MAX / sizeof(T) ? AllocatePageAligned(n * sizeof(T)) : nullptr;
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t) noexcept { FreePageAligned(p); }
  template <typename U>
  void construct(U* p) noexcept(noexcept(::new (static_cast<void*>(p)) U)) {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
// Any two free each other's blocks.
template <typename T, typename U>
bool operator==(const PageAlignedAllocator<T>&, const PageAlignedAllocator<U>&) noexcept {
  return true;
}

// Asks the system to back [p, p + n) with memory now, in one step, rather
// than one page fault for each page when it is first written: for memory
// that is about to be written whole. Advice only: nothing changes where the
// system cannot (other systems, older kernels), and the contents stay.
void Prefault(void* p, size_t n) noexcept;

}  // namespace platform
