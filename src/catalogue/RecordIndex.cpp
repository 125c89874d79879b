/*
 * Hashes each record's key into an open-addressed table whose slots hold the two ends of a chain
 * threaded through next_, one entry per record index. Build sizes and fills both arrays; Find,
 * Insert and Erase all reach their slot through Locate. Keys are not stored but read again from
 * the records at each comparison, so a record's path may change only between its Erase and its
 * Insert.
 */
#include "catalogue/RecordIndex.h"

#include "platform/Text.h"

namespace catalogue {

bool RecordIndex::Build(std::span<const STBRecord> records, int32_t growth) {
  records_ = records.data();
  const auto count = static_cast<int32_t>(records.size());
  const size_t keys = records.size() + static_cast<size_t>(growth);
  // At most half full, so probe runs stay short whatever the keys.
  size_t slots = 16;
  while (slots < 2 * keys) slots *= 2;
  platform::Block slotBlock = platform::AllocateBlock(slots * sizeof(Slot));
  platform::Block nextBlock = platform::AllocateBlock((keys > 0 ? keys : 1) * sizeof(int32_t));
  if (!slotBlock || !nextBlock) return false;
  slotBlock_ = std::move(slotBlock);
  nextBlock_ = std::move(nextBlock);
  slots_ = reinterpret_cast<Slot*>(slotBlock_.get());
  next_ = reinterpret_cast<int32_t*>(nextBlock_.get());
  mask_ = slots - 1;
  for (size_t i = 0; i < slots; ++i) slots_[i] = Slot{0, kEmpty, kEmpty};
  for (int32_t i = 0; i < count; ++i) Insert(i);
  return true;
}

std::string_view RecordIndex::KeyAt(int32_t index) const {
  return keyOf_(RecordPath(records_[index]));
}

uint32_t RecordIndex::Hash(std::string_view key) const {
  // FNV-1a over the key as compared, so equal keys hash alike.
  uint64_t h = 14695981039346656037ull;
  for (char c : key) {
    h ^= foldCase_ ? platform::FoldAscii(c) : static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  // The table index comes from the low bits, so the high half is mixed into them.
  return static_cast<uint32_t>(h ^ (h >> 32));
}

bool RecordIndex::Equal(std::string_view a, std::string_view b) const {
  return foldCase_ ? platform::EqualsNoCase(a, b) : a == b;
}

// Only an empty slot ends a failed search, so the table must never fill up; Build's sizing for
// every promised Insert guarantees one.
RecordIndex::Slot* RecordIndex::Locate(std::string_view key, uint32_t hash, bool* found) const {
  Slot* reusable = nullptr;
  for (size_t at = hash & mask_;; at = (at + 1) & mask_) {
    Slot& slot = slots_[at];
    if (slot.first == kEmpty) {
      *found = false;
      return reusable ? reusable : &slot;
    }
    if (slot.first == kErased) {
      // The key may still lie further on, so the search continues before this slot is reused.
      if (!reusable) reusable = &slot;
    } else if (slot.hash == hash && Equal(KeyAt(slot.first), key)) {
      *found = true;
      return &slot;
    }
  }
}

bool RecordIndex::Find(std::string_view key, int32_t* lowest, int32_t* highest) const {
  if (key.empty()) return false;
  bool found = false;
  const Slot* slot = Locate(key, Hash(key), &found);
  if (!found) return false;
  *lowest = slot->first;
  *highest = slot->last;
  return true;
}

void RecordIndex::Insert(int32_t index) {
  const std::string_view key = KeyAt(index);
  if (key.empty()) return;
  const uint32_t hash = Hash(key);
  bool found = false;
  Slot* slot = Locate(key, hash, &found);
  if (!found) {
    *slot = Slot{hash, index, index};
    next_[index] = -1;
    return;
  }
  if (index < slot->first) {
    next_[index] = slot->first;
    slot->first = index;
    return;
  }
  // Walks to the last index below the new one: 5 put into 2, 7 goes after 2 and the last stays 7,
  // while 9 goes after 7 and becomes the last.
  int32_t at = slot->first;
  while (next_[at] != -1 && next_[at] < index) at = next_[at];
  next_[index] = next_[at];
  next_[at] = index;
  if (next_[index] == -1) slot->last = index;
}

void RecordIndex::Erase(int32_t index) {
  const std::string_view key = KeyAt(index);
  if (key.empty()) return;
  bool found = false;
  Slot* slot = Locate(key, Hash(key), &found);
  if (!found) return;
  if (slot->first == index) {
    slot->first = next_[index];
    // Marking the slot empty would cut off keys that were placed beyond it while it was taken.
    if (slot->first == -1) slot->first = kErased;
    return;
  }
  int32_t at = slot->first;
  while (next_[at] != -1 && next_[at] != index) at = next_[at];
  // The walk reached the chain's end without meeting the index, so nothing is unlinked.
  if (next_[at] != index) return;
  next_[at] = next_[index];
  if (slot->last == index) slot->last = at;
}

}  // namespace catalogue
