/*
 * A list in order of use holds the entries and a hash map finds each one's place in it; one mutex
 * guards both and the byte total. Find and Peek move a hit to the front, and Keep drops from the
 * back.
 */
#include "view/ImageCache.h"

namespace view {

ImageCache::Bytes ImageCache::Find(uint64_t key, const FileStampValue& stamp) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = index_.find(key);
  if (it == index_.end()) return nullptr;
  if (!(it->second->stamp == stamp)) {
    Drop(it->second);
    return nullptr;
  }
  // Splicing moves the node itself, so the iterator held in index_ stays valid.
  order_.splice(order_.begin(), order_, it->second);
  return it->second->bytes;
}

ImageCache::Bytes ImageCache::Peek(uint64_t key) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = index_.find(key);
  if (it == index_.end()) return nullptr;
  order_.splice(order_.begin(), order_, it->second);
  return it->second->bytes;
}

void ImageCache::Keep(uint64_t key, const FileStampValue& stamp, Bytes bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto old = index_.find(key);
  if (old != index_.end()) Drop(old->second);
  bytes_ += bytes->size();
  order_.push_front({key, stamp, std::move(bytes)});
  index_[key] = order_.begin();
  while (bytes_ > budget_ && order_.size() > 1) Drop(std::prev(order_.end()));
}

size_t ImageCache::Size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return bytes_;
}

// The caller holds mutex_. The key lives in the list node, so the index entry goes before the node
// does.
void ImageCache::Drop(std::list<Entry>::iterator it) {
  bytes_ -= it->bytes->size();
  index_.erase(it->key);
  order_.erase(it);
}

}  // namespace view
