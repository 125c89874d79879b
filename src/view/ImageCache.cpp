#include "view/ImageCache.h"

namespace view {

const std::vector<uint8_t>* ImageCache::Find(uint64_t key, const FileStampValue& stamp) {
  const auto it = index_.find(key);
  if (it == index_.end()) return nullptr;
  if (!(it->second->stamp == stamp)) {
    Drop(it->second);
    return nullptr;
  }
  order_.splice(order_.begin(), order_, it->second);
  return &it->second->bytes;
}

const std::vector<uint8_t>* ImageCache::Keep(uint64_t key, const FileStampValue& stamp,
                                             std::vector<uint8_t>&& bytes) {
  const auto old = index_.find(key);
  if (old != index_.end()) Drop(old->second);
  bytes_ += bytes.size();
  order_.push_front({key, stamp, std::move(bytes)});
  index_[key] = order_.begin();
  // Never the one just kept: a single image larger than the budget still serves its frame.
  while (bytes_ > budget_ && order_.size() > 1) Drop(std::prev(order_.end()));
  return &order_.front().bytes;
}

void ImageCache::Drop(std::list<Entry>::iterator it) {
  bytes_ -= it->bytes.size();
  index_.erase(it->key);
  order_.erase(it);
}

}  // namespace view
