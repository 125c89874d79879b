// The overview cache's header and index (docs/formats/overviews.md).
#include "view/OverviewCache.h"

#include <cstring>

#include "platform/Bytes.h"
#include "platform/FileSystem.h"
#include "platform/Path.h"
#include "Version.h"

namespace view {
namespace {

// The low word comes first, whatever the byte order of the machine.
uint64_t LoadLE64(const uint8_t* p) {
  return uint64_t{platform::LoadLE32(p)} | (uint64_t{platform::LoadLE32(p + 4)} << 32);
}
void StoreLE64(uint8_t* p, uint64_t v) {
  platform::StoreLE32(p, static_cast<uint32_t>(v));
  platform::StoreLE32(p + 4, static_cast<uint32_t>(v >> 32));
}

constexpr uint8_t kStateReady = 1;
constexpr uint8_t kStateUnreadable = 2;

int Fail(CacheFault* out, CacheFault fault) {
  if (out) *out = fault;
  return 0;
}

// FNV-1a, 64 bits: names the cache of one catalogue path.
uint64_t PathHash(std::string_view text) {
  // The offset basis and prime of FNV-1a. Changing either would change every cache's file name,
  // and existing caches would no longer be found.
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace

// Checks the header, then walks the index with two cursors: `at` moves through the entries, and
// `blocks` through the places where the ready tiles' blocks must lie. Entries gather in a local
// vector that replaces *entries only after the last check, so a refusal leaves the caller's list
// as it was.
int ParseCacheIndex(std::span<const uint8_t> bytes, uint64_t fileLength,
                    std::vector<CacheEntry>* entries, CacheFault* fault) {
  if (bytes.size() < kCacheHeaderBytes || fileLength < kCacheHeaderBytes)
    return Fail(fault, CacheFault::kTruncated);
  const uint8_t* p = bytes.data();
  if (std::memcmp(p, kCacheMagic, sizeof kCacheMagic) != 0) return Fail(fault, CacheFault::kMagic);
  if (platform::LoadLE32(p + 8) != kCacheVersion ||
      platform::LoadLE32(p + 12) != uint32_t{kCacheFirstLevel} ||
      platform::LoadLE32(p + 16) != uint32_t{kCacheLastLevel})
    return Fail(fault, CacheFault::kVersion);
  const uint32_t count = platform::LoadLE32(p + 20);
  const uint64_t indexBytes = LoadLE64(p + 24);
  // Every entry takes its fixed part and one path byte at least.
  if (count > kCacheMaxEntries ||
      uint64_t{count} * (kCacheEntryFixedBytes + 1) > fileLength - kCacheHeaderBytes)
    return Fail(fault, CacheFault::kCount);
  if (indexBytes < kCacheHeaderBytes || indexBytes > fileLength)
    return Fail(fault, CacheFault::kLength);
  // The index fits in the file, but the caller passed fewer bytes than it takes up.
  if (indexBytes > bytes.size()) return Fail(fault, CacheFault::kTruncated);

  std::vector<CacheEntry> parsed;
  // Reserving is bounded by the count check above: a file of 1000 bytes can claim at most 33
  // entries, (1000 - 32) / 29.
  parsed.reserve(count);
  uint64_t at = kCacheHeaderBytes;
  uint64_t blocks = indexBytes;
  for (uint32_t i = 0; i < count; ++i) {
    // `at` never passes indexBytes, because each advance is checked first, so this unsigned
    // subtraction cannot wrap.
    if (indexBytes - at < kCacheEntryFixedBytes) return Fail(fault, CacheFault::kTruncated);
    const uint8_t* e = p + at;
    const uint16_t pathBytes = platform::LoadLE16(e);
    const uint8_t state = e[2];
    // The last condition ties the reason byte to the state: a ready entry must have 0 there, an
    // unreadable one anything but 0.
    if (pathBytes == 0 || pathBytes > platform::kMaxPathBytes ||
        (state != kStateReady && state != kStateUnreadable) ||
        (state == kStateUnreadable) == (e[3] == 0))
      return Fail(fault, CacheFault::kEntry);
    if (indexBytes - at - kCacheEntryFixedBytes < pathBytes)
      return Fail(fault, CacheFault::kTruncated);
    CacheEntry entry;
    entry.stamp.length = LoadLE64(e + 4);
    entry.stamp.modified = static_cast<int64_t>(LoadLE64(e + 12));
    entry.left = platform::LoadLEFloat(e + 20);
    entry.top = platform::LoadLEFloat(e + 24);
    entry.path.assign(reinterpret_cast<const char*>(e + kCacheEntryFixedBytes), pathBytes);
    entry.ready = state == kStateReady;
    entry.reason = static_cast<Reason>(e[3]);
    if (entry.ready) {
      // Only ready entries own a block. `blocks` starts at or below fileLength and moves only
      // after this check, so the difference cannot wrap.
      if (fileLength - blocks < kCacheBlockBytes) return Fail(fault, CacheFault::kLength);
      entry.blockOffset = blocks;
      blocks += kCacheBlockBytes;
    }
    at += kCacheEntryFixedBytes + pathBytes;
    parsed.push_back(std::move(entry));
  }
  // Both cursors must land exactly. One ready tile with a 10-byte path has an index of 32 + 28 +
  // 10 = 70 bytes, so its file must be 70 + 65280 = 65350 bytes long.
  if (at != indexBytes || blocks != fileLength) return Fail(fault, CacheFault::kLength);
  *entries = std::move(parsed);
  return 1;
}

// Block offsets follow from the order of the entries, so the caller must write the blocks of the
// ready ones in that same order, straight after these bytes. Path lengths are not checked here:
// one that is empty or above platform::kMaxPathBytes makes ParseCacheIndex refuse the whole file.
std::vector<uint8_t> CacheIndexBytes(std::vector<CacheEntry>* entries) {
  uint64_t indexBytes = kCacheHeaderBytes;
  for (const CacheEntry& e : *entries) indexBytes += kCacheEntryFixedBytes + e.path.size();
  std::vector<uint8_t> out(static_cast<size_t>(indexBytes));
  uint8_t* p = out.data();
  std::memcpy(p, kCacheMagic, sizeof kCacheMagic);
  platform::StoreLE32(p + 8, kCacheVersion);
  platform::StoreLE32(p + 12, kCacheFirstLevel);
  platform::StoreLE32(p + 16, kCacheLastLevel);
  platform::StoreLE32(p + 20, static_cast<uint32_t>(entries->size()));
  StoreLE64(p + 24, indexBytes);
  uint64_t at = kCacheHeaderBytes, blocks = indexBytes;
  for (CacheEntry& e : *entries) {
    uint8_t* q = p + at;
    platform::StoreLE16(q, static_cast<uint16_t>(e.path.size()));
    q[2] = e.ready ? kStateReady : kStateUnreadable;
    // An unreadable entry without a reason is written as kFileUnreadable, since a 0 here would be
    // refused on reading.
    q[3] = e.ready ? 0 : static_cast<uint8_t>(e.reason == Reason::kNone ? Reason::kFileUnreadable
                                                                         : e.reason);
    StoreLE64(q + 4, e.stamp.length);
    StoreLE64(q + 12, static_cast<uint64_t>(e.stamp.modified));
    platform::StoreLEFloat(q + 20, e.left);
    platform::StoreLEFloat(q + 24, e.top);
    std::memcpy(q + kCacheEntryFixedBytes, e.path.data(), e.path.size());
    at += kCacheEntryFixedBytes + e.path.size();
    if (e.ready) {
      e.blockOffset = blocks;
      blocks += kCacheBlockBytes;
    }
  }
  return out;
}

bool OverviewCachePath(std::string_view catalogueFile, bool portable, std::string* out) {
  if (catalogueFile.empty()) return false;
  if (portable) {
    *out = std::string(catalogueFile) + ".overviews";
    return true;
  }
  std::string folder;
  if (!platform::UserCacheFolder(&folder)) return false;
  std::string absolute;
  // Hashing the absolute path lets a catalogue opened from another current folder find the same
  // cache. If it cannot be had, the path as given is hashed.
  if (!platform::MakeAbsolutePath(catalogueFile, &absolute)) absolute = catalogueFile;
  static const char kHex[] = "0123456789abcdef";
  const uint64_t h = PathHash(absolute);
  std::string name = "overviews-";
  // Sixteen hex digits, highest first, with leading zeros kept, so every name has the same length.
  for (int shift = 60; shift >= 0; shift -= 4) name += kHex[(h >> shift) & 15];
  name += ".bin";
  *out = platform::JoinPath(
      platform::JoinPath(platform::JoinPath(folder, TESSARY_COMPANY), TESSARY_PRODUCT_KEY), name);
  return true;
}

}  // namespace view
