// Catalogue loading from bytes in memory, whole and through a filter that
// must keep just what it selects of the whole, followed by what start-up
// and a map request do with it: validation, the folder chain, neighbour
// linking, point lookup.
#include <cstdint>
#include <cstring>
#include <span>

#include "catalogue/Catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  // A header may promise up to 4 GB of zero-filled records that the input
  // does not hold. The header's checks run on every input; the records are
  // loaded only when the input holds nearly all of them, so that the run
  // never allocates what a header merely promises. A few missing ones keep
  // the zero-filled tail in play.
  STBDBHeader header;
  if (ParseDatabaseHeader(bytes, &header) && header.nCount >= 0 &&
      header.nCount < kMaxSTBDBRecords) {
    const size_t body = size > kSTBDBHeaderSize ? size - kSTBDBHeaderSize : 0;
    const int64_t present = static_cast<int64_t>(body / sizeof(STBRecord));
    if (header.nCount > present + 64) return 0;
  }

  CTileCatalogue catalogue(nullptr, "/nonexistent/unused.bin");
  int oldVersion = -1;
  Reason reason = Reason::kNone;
  const int loaded = catalogue.LoadDatabaseBytes(bytes, &oldVersion, &reason);
  if (oldVersion != 0 && oldVersion != 1) __builtin_trap();
  if ((loaded == 1) != (reason == Reason::kNone)) __builtin_trap();
  // Records whose west edge has an odd low bit, and the zero-filled ones
  // when the input's last byte is odd.
  struct Odd : RecordFilter {
    bool zeros;
    explicit Odd(bool z) : zeros(z) {}
    bool Keep(const STBRecord& r) const override {
      uint32_t bits = 0;
      std::memcpy(&bits, &r.fLeft, sizeof bits);
      return (bits & 1) != 0 || (zeros && r.szPath[0] == '\0' && bits == 0);
    }
  };
  const Odd odd(size > 0 && (data[size - 1] & 1) != 0);
  CTileCatalogue part(nullptr, "/nonexistent/unused.bin");
  Reason partReason = Reason::kNone;
  if (part.LoadDatabaseBytes(bytes, nullptr, &partReason, &odd) != loaded) __builtin_trap();
  if (partReason != reason) __builtin_trap();
  size_t next = 0;
  for (const STBRecord& r : catalogue.Records()) {
    if (!odd.Keep(r)) continue;
    if (next >= part.Records().size() ||
        std::memcmp(&part.Records()[next], &r, sizeof r) != 0) {
      __builtin_trap();
    }
    ++next;
  }
  if (next != part.Records().size()) __builtin_trap();
  catalogue.ValidateDatabase();
  catalogue.UpdateDirectoryList();
  (void)catalogue.DirectoryList();
  catalogue.LinkNeighbours();
  for (int32_t i = 0; i < catalogue.Count(); ++i) {
    const STBRecord r = catalogue.Records()[i];
    int32_t column = 0, row = 0;
    CTileCatalogue::ParseTileName(std::string(RecordPath(r)).c_str(), &column, &row);
    int32_t found = -1;
    if (catalogue.FindTileAt(r.fLeft, r.fTop, &found) &&
        (found < 0 || found >= catalogue.Count())) {
      __builtin_trap();
    }
    if (i == 4) break;  // FindTileAt relinks everything: a few lookups suffice
  }
  return 0;
}
