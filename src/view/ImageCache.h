// Recently used images and tile files, kept within a byte budget, the least
// recently used dropped first: what lets a view that pans or zooms a little
// be drawn again without reading its tiles again. One thread uses it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

#include "view/OverviewCache.h"

namespace view {

class ImageCache {
 public:
  explicit ImageCache(size_t budget) : budget_(budget) {}

  // The bytes kept under key, when their stamp is still `stamp`; else null
  // (and a stale entry goes).
  const std::vector<uint8_t>* Find(uint64_t key, const FileStampValue& stamp);
  // Keeps the bytes under key, dropping the least recently used beyond the
  // budget; returns them as kept.
  const std::vector<uint8_t>* Keep(uint64_t key, const FileStampValue& stamp,
                                   std::vector<uint8_t>&& bytes);
  size_t Bytes() const { return bytes_; }

 private:
  struct Entry {
    uint64_t key;
    FileStampValue stamp;
    std::vector<uint8_t> bytes;
  };
  void Drop(std::list<Entry>::iterator it);

  size_t budget_, bytes_ = 0;
  std::list<Entry> order_;  // most recently used first
  std::unordered_map<uint64_t, std::list<Entry>::iterator> index_;
};

}  // namespace view
