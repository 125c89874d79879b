// The overview cache's header and index read from bytes in memory, as the
// picture reads them when a library opens: whatever is refused leaves the
// entries untouched, and what is accepted reads back the same once written.
#include <cstdint>
#include <span>
#include <vector>

#include "view/OverviewCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  std::vector<view::CacheEntry> entries(1);
  view::CacheFault fault = view::CacheFault::kNone;
  // The file's length as the input's, and as if the blocks followed it.
  for (uint64_t length : {uint64_t{size}, uint64_t{size} + view::kCacheBlockBytes}) {
    const int parsed = view::ParseCacheIndex(bytes, length, &entries, &fault);
    if (!parsed) {
      if (entries.size() != 1 || fault == view::CacheFault::kNone) __builtin_trap();
      continue;
    }
    std::vector<view::CacheEntry> again = entries;
    const std::vector<uint8_t> index = view::CacheIndexBytes(&again);
    std::vector<view::CacheEntry> reread;
    uint64_t blocks = 0;
    for (const view::CacheEntry& e : entries) blocks += e.ready ? view::kCacheBlockBytes : 0;
    if (!view::ParseCacheIndex(index, index.size() + blocks, &reread) || reread.size() != entries.size())
      __builtin_trap();
    for (size_t i = 0; i < entries.size(); ++i) {
      if (reread[i].path != entries[i].path || reread[i].ready != entries[i].ready ||
          !(reread[i].stamp == entries[i].stamp))
        __builtin_trap();
    }
    entries.assign(1, {});
  }
  return 0;
}
