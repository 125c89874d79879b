// The overview cache: each tile's overview levels kCacheFirstLevel to
// kCacheLastLevel as built from its file, kept on disk so that a library
// opens again at once. Layout and a worked example: docs/formats/overviews.md.
//
// The file lives in the per-user cache folder, or beside the catalogue of a
// portable copy (OverviewCachePath), never in a tile folder. It is only a
// cache: one that is missing, of another version, truncated or damaged is
// built again, and an entry whose tile's length or modification time moved
// is built again, without a word.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Reason.h"

namespace view {

inline constexpr char kCacheMagic[8] = {'T', 'S', 'Y', 'O', 'V', 'R', '\r', '\n'};
inline constexpr uint32_t kCacheVersion = 1;
inline constexpr int32_t kCacheFirstLevel = 3;  // 128 × 128 pixels a tile
inline constexpr int32_t kCacheLastLevel = 6;   // 16 × 16
inline constexpr uint32_t kCacheHeaderBytes = 32;
// One ready tile's levels, RGB, level 3 first, rows north first.
inline constexpr uint32_t LevelSide(int32_t level) { return 1024u >> level; }
inline constexpr uint32_t LevelBytes(int32_t level) { return 3 * LevelSide(level) * LevelSide(level); }
inline constexpr uint32_t kCacheBlockBytes = LevelBytes(3) + LevelBytes(4) + LevelBytes(5) + LevelBytes(6);
static_assert(kCacheBlockBytes == 65280);
// Where level `level` starts in a ready tile's block.
constexpr uint32_t LevelOffset(int32_t level) {
  uint32_t offset = 0;
  for (int32_t l = kCacheFirstLevel; l < level; ++l) offset += LevelBytes(l);
  return offset;
}
// Fixed part of an index entry, before its path.
inline constexpr uint32_t kCacheEntryFixedBytes = 28;
// The most entries a cache may hold: as many as a catalogue may.
inline constexpr uint32_t kCacheMaxEntries = 14913080;

// Which rule refused a cache file. Never shown to anyone (a refused cache
// is built again), so these stay here rather than among the Reasons people
// read; tests and the fuzz target tell the rules apart by them.
enum class CacheFault : uint8_t {
  kNone = 0,
  kTruncated,   // shorter than its header or index says
  kMagic,       // not an overview cache
  kVersion,     // another version, or other levels
  kCount,       // more entries than any catalogue holds, or than the file can
  kEntry,       // an entry's path empty or too long, or its state unknown
  kLength,      // the file does not end right after the last block
};

// What identifies a tile file's content without reading it.
struct FileStampValue {
  uint64_t length = 0;
  int64_t modified = 0;  // nanoseconds since 1970 (or the system's own tick)
  friend bool operator==(const FileStampValue&, const FileStampValue&) = default;
};

struct CacheEntry {
  std::string path;  // as the catalogue holds it
  FileStampValue stamp;
  float left = 0, top = 0;  // the corner its file's head held
  bool ready = false;       // its block follows; else it did not load
  Reason reason = Reason::kNone;  // why not, when not ready
  uint64_t blockOffset = 0;  // with ready: where its block starts in the file
};

// Reads the header and index at the start of a cache file whose whole
// length is fileLength (bytes may hold more than them, or the whole file).
// Every count and length is checked against fileLength before anything is
// allocated; the file must end right after the last block. On 0 *entries
// is untouched and *fault (may be null) says which rule refused it.
int ParseCacheIndex(std::span<const uint8_t> bytes, uint64_t fileLength,
                    std::vector<CacheEntry>* entries, CacheFault* fault = nullptr);
// The header and index bytes of a cache holding these entries, their
// blocks to follow in order; the entries' blockOffset are set.
std::vector<uint8_t> CacheIndexBytes(std::vector<CacheEntry>* entries);

// The cache file of the catalogue at catalogueFile: beside it
// ("<catalogue>.overviews") for a portable copy, else in the user's cache
// folder, named after the catalogue's full path. On false *out is untouched.
bool OverviewCachePath(std::string_view catalogueFile, bool portable, std::string* out);

}  // namespace view
