// Recently used images and tile files, kept within a byte budget, the least
// recently used dropped first: what lets a view that pans or zooms a little
// be drawn again without reading its tiles again. Safe to use from several
// threads: what Find hands out stays valid for as long as it is held, even
// once dropped from the cache.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "view/OverviewCache.h"

namespace view {

class ImageCache {
 public:
  using Bytes = std::shared_ptr<const std::vector<uint8_t>>;

  explicit ImageCache(size_t budget) : budget_(budget) {}

  // The bytes kept under key, when their stamp is still `stamp`; else null
  // (and a stale entry goes).
  Bytes Find(uint64_t key, const FileStampValue& stamp);
  // The bytes kept under key, whatever their stamp (null when none): for a
  // thread that may not ask the file system, while another checks.
  Bytes Peek(uint64_t key);
  // Keeps the bytes under key, dropping the least recently used beyond the
  // budget (never the one just kept).
  void Keep(uint64_t key, const FileStampValue& stamp, Bytes bytes);
  size_t Size() const;

 private:
  struct Entry {
    uint64_t key;
    FileStampValue stamp;
    Bytes bytes;
  };
  void Drop(std::list<Entry>::iterator it);

  mutable std::mutex mutex_;
  size_t budget_, bytes_ = 0;
  std::list<Entry> order_;  // most recently used first
  std::unordered_map<uint64_t, std::list<Entry>::iterator> index_;
};

}  // namespace view
