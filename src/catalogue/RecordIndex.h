// Catalogue records grouped by a key taken from their path (a full path, a
// file name), so that the folder scan finds a name in expected constant time
// instead of walking every record. Records
// that share a key form one chain in ascending index order, so the lowest and
// the highest index of a key are at hand however many records share it.
// Internal to the catalogue.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "catalogue/Catalogue.h"
#include "platform/Memory.h"

namespace catalogue {

class RecordIndex {
 public:
  using KeyOf = std::string_view (*)(std::string_view path);

  // foldCase: keys compare with only A to Z folded; otherwise byte for byte.
  RecordIndex(KeyOf keyOf, bool foldCase) : keyOf_(keyOf), foldCase_(foldCase) {}

  // Indexes the records, with room for `growth` more Insert calls (and
  // indices up to records.size() + growth - 1). Records whose key is empty
  // are left out: no lookup asks for an empty key. False when memory is short.
  bool Build(std::span<const STBRecord> records, int32_t growth);

  // The records moved to a new array with the same contents.
  void Rebase(const STBRecord* records) { records_ = records; }

  // Lowest and highest index whose key equals key; false when there is none.
  bool Find(std::string_view key, int32_t* lowest, int32_t* highest) const;

  // Adds record `index` under the key of its present path.
  void Insert(int32_t index);
  // Removes record `index`; call it before the record's path changes.
  void Erase(int32_t index);

 private:
  static constexpr int32_t kEmpty = -1;
  static constexpr int32_t kErased = -2;
  struct Slot {
    uint32_t hash;
    int32_t first;  // lowest index of the key, or kEmpty / kErased
    int32_t last;   // highest index of the key
  };

  std::string_view KeyAt(int32_t index) const;
  uint32_t Hash(std::string_view key) const;
  bool Equal(std::string_view a, std::string_view b) const;
  // The slot holding key, or (when absent) where it would go.
  Slot* Locate(std::string_view key, uint32_t hash, bool* found) const;

  KeyOf keyOf_;
  bool foldCase_;
  const STBRecord* records_ = nullptr;
  platform::Block slotBlock_;
  platform::Block nextBlock_;
  Slot* slots_ = nullptr;
  int32_t* next_ = nullptr;  // next higher index of the same key, or -1
  size_t mask_ = 0;
};

}  // namespace catalogue
