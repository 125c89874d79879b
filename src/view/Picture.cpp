#include "view/Picture.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "compose/Compose.h"
#include "compose/Transfer.h"
#include "compose/TransferWindow.h"
#include "platform/Bytes.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/Path.h"
#include "tiles/BitmapInfo.h"
#include "tiles/STBFile.h"
#include "view/Draw.h"
#include "view/ImageCache.h"
#include "view/Levels.h"
#include "view/OverviewCache.h"
#include "view/Splat.h"

namespace view {
namespace {

constexpr uint8_t kPending = 0, kBuilding = 1, kReady = 2, kUnreadable = 3;

// Levels 4 to 6 of a block, which stay in memory for every tile.
constexpr uint32_t kSmallOffset = LevelOffset(4);
// What the rendering thread keeps of recent tiles: their files, and their
// images at levels 0 to 3.
constexpr size_t kFileBudget = size_t{32} << 20;
constexpr size_t kImageBudget = size_t{64} << 20;
constexpr int32_t kFileLevel = 0xFF;
constexpr uint64_t Key(int32_t tile, int32_t level) { return (uint64_t(uint32_t(tile)) << 8) | uint32_t(level); }

// The fewest whole metres whose map is `pixels` wide: ⌈pixels × 3251 / 1024⌉.
int32_t MetresFor(int32_t pixels) {
  return static_cast<int32_t>((int64_t{pixels} * kTileMetres + kMosaicSize - 1) / kMosaicSize);
}

constexpr uint32_t kOutlineColour = Rgb(0x60, 0x60, 0x60);
// Screen pixels resampled at once: 16 MiB of sums, a whole 1280 × 800 frame.
constexpr int32_t kStripPixels = 1 << 20;
// A view this high or higher is resampled in two halves at once.
constexpr int32_t kSplitRows = 64;

}  // namespace

int32_t OverviewLevel(double metresPerPixel) {
  if (!(metresPerPixel > kNativeMetresPerPixel)) return 0;
  const double level = std::floor(std::log2(metresPerPixel / kNativeMetresPerPixel) + 1e-9);
  return static_cast<int32_t>(std::clamp(level, 0.0, double(kCacheLastLevel)));
}

class CLibraryPicture::Impl {
 public:
  struct Tile {
    std::string path, name;
    float left = 0, top = 0, right = 0, bottom = 0;  // the record's edges
    std::atomic<uint8_t> state{kPending};
    // Written before state turns kReady or kUnreadable, read after.
    Reason reason = Reason::kNone;
    float fileLeft = 0, fileTop = 0;  // the corner the file's head held
    FileStampValue stamp;
    bool fromCache = false;
    // Levels 4 to 6, as in a cache block from kSmallOffset, once built here;
    // a tile taken from the cache file has its levels read when drawn.
    std::vector<uint8_t> small;
    // Where its whole block lies: in the cache file or the scratch file, at
    // blockAt; or, when neither could take it, in `whole`. Under store_.
    bool inCacheFile = false;
    uint64_t blockAt = 0;
    std::vector<uint8_t> whole;
    const CacheEntry* cached = nullptr;  // its entry in the cache file's index, if any
  };

  Impl(std::span<const STBRecord> records, std::string cachePath)
      : tiles_(records.size()), records_(records.begin(), records.end()),
        cachePath_(std::move(cachePath)) {
    for (size_t i = 0; i < records.size(); ++i) {
      Tile& t = tiles_[i];
      t.path = std::string(RecordPath(records[i]));
      const std::string name(platform::FileNameOf(t.path));
      const size_t dot = name.rfind('.');
      t.name = dot == std::string::npos ? name : name.substr(0, dot);
      t.left = records[i].fLeft;
      t.top = records[i].fTop;
      t.right = records[i].fRight;
      t.bottom = records[i].fBottom;
    }
    // Each tile's folder, each folder once.
    std::map<std::string, int32_t> index;
    folderOf_.resize(tiles_.size());
    for (size_t i = 0; i < tiles_.size(); ++i) {
      const std::string folder = platform::FolderText(tiles_[i].path);
      const auto [it, added] = index.emplace(folder, static_cast<int32_t>(folders_.size()));
      if (added) folders_.push_back(folder);
      folderOf_[i] = it->second;
    }
    gone_ = std::make_unique<std::atomic<bool>[]>(folders_.size());
  }
  ~Impl() {
    StopWatch();
    StopReader();
    CancelOverviews();
  }

  std::vector<Tile> tiles_;
  std::vector<STBRecord> records_;
  std::string cachePath_;
  std::thread lead_;
  std::atomic<bool> cancel_{false}, finished_{false}, cancelled_{false};
  bool running_ = false;
  std::atomic<int32_t> next_{0}, done_{0}, fromCache_{0};
  std::atomic<uint64_t> generation_{0};
  std::vector<int32_t> order_;

  // The blocks' two homes.
  std::mutex store_;
  platform::File cacheFile_;
  platform::ScratchFile scratch_;
  bool scratchTried_ = false, scratchOk_ = false;

  // The rendering thread's own.
  ImageCache files_{kFileBudget};
  ImageCache images_{kImageBudget};
  Splatter splat_, splatLower_;

  // ---- the folders ----

  std::vector<std::string> folders_;
  std::vector<int32_t> folderOf_;  // per tile, into folders_
  std::unique_ptr<std::atomic<bool>[]> gone_;  // per folder, at the last probe
  std::thread watch_;
  std::mutex watchMutex_;
  std::condition_variable watchWake_;
  bool watchStop_ = false;

  bool Gone(int32_t i) const { return gone_[folderOf_[i]].load(std::memory_order_relaxed); }

  void CheckFolders() {
    bool changed = false;
    for (size_t f = 0; f < folders_.size(); ++f) {
      // A bare name lies in the current folder, which cannot go.
      const bool gone = !folders_[f].empty() &&
                        platform::KindOf(folders_[f].c_str()) != platform::EntryKind::kFolder;
      if (gone_[f].exchange(gone) != gone) changed = true;
    }
    if (changed) generation_.fetch_add(1);
  }

  void Watch() {
    std::unique_lock<std::mutex> lock(watchMutex_);
    while (!watchStop_) {
      lock.unlock();
      CheckFolders();
      lock.lock();
      watchWake_.wait_for(lock, std::chrono::milliseconds(kFolderCheckMs), [&] { return watchStop_; });
    }
  }

  void StartWatch() {
    std::lock_guard<std::mutex> lock(watchMutex_);
    if (watch_.joinable() || watchStop_) return;
    try {
      watch_ = std::thread(&Impl::Watch, this);
    } catch (...) {
      // No probes: a folder that goes shows as its tiles are read again.
    }
  }

  void StopWatch() {
    {
      std::lock_guard<std::mutex> lock(watchMutex_);
      watchStop_ = true;
    }
    watchWake_.notify_all();
    if (watch_.joinable()) watch_.join();
  }

  // ---- overviews ----

  void Keep(Tile& t, const uint8_t* block) {
    t.small.assign(block + kSmallOffset, block + kCacheBlockBytes);
    std::lock_guard<std::mutex> lock(store_);
    if (!scratchTried_) {
      scratchTried_ = true;
      scratchOk_ = scratch_.Create(cachePath_.c_str());
    }
    const uint64_t at = scratch_.Length();
    if (scratchOk_ && scratch_.Append(block, kCacheBlockBytes)) {
      t.inCacheFile = false;
      t.blockAt = at;
    } else {
      scratchOk_ = false;
      t.whole.assign(block, block + kCacheBlockBytes);
    }
  }

  // Bytes [offset, offset + n) of tile t's block.
  bool ReadBlock(const Tile& t, uint32_t offset, uint8_t* out, size_t n) {
    std::lock_guard<std::mutex> lock(store_);
    if (!t.whole.empty()) {
      std::memcpy(out, t.whole.data() + offset, n);
      return true;
    }
    if (t.inCacheFile) {
      size_t got = 0;
      return platform::ReadFullyAt(cacheFile_, t.blockAt + offset, out, n, &got) && got == n;
    }
    return scratchOk_ && scratch_.ReadAt(t.blockAt + offset, out, n);
  }

  // Builds tile i's overviews now, unless another thread has it. True when
  // it ends ready or unreadable.
  bool Build(int32_t i) {
    ReadIndex();
    Tile& t = tiles_[i];
    uint8_t expected = kPending;
    if (!t.state.compare_exchange_strong(expected, kBuilding)) return expected >= kReady;
    if (Adopt(t)) return true;
    built_.fetch_add(1);
    FileStampValue stamp;
    CSTBFile file;
    Reason reason = Reason::kFileUnreadable;
    std::vector<uint8_t> block;
    if (platform::FileStamp(t.path.c_str(), &stamp.length, &stamp.modified) &&
        file.Load(t.path.c_str(), 0, &reason)) {
      block.resize(kCacheBlockBytes);
      BuildCacheBlock(file, block.data());
      t.fileLeft = file.Left();
      t.fileTop = file.Top();
      t.stamp = stamp;
      Keep(t, block.data());
      Finish(t, kReady);
    } else {
      t.reason = reason;
      t.stamp = stamp;
      Finish(t, kUnreadable);
    }
    return true;
  }

  void Finish(Tile& t, uint8_t state) {
    t.state.store(state, std::memory_order_release);
    done_.fetch_add(1);
    generation_.fetch_add(1);
  }

  // Reads the cache file's index once, before any tile is built: each
  // tile it lists is then taken from it by Build while the tile's file is
  // as it was. Anything wrong with the file leaves the tiles to be built.
  void ReadIndex() {
    std::call_once(indexOnce_, [&] {
      if (cachePath_.empty()) return;
      platform::File file;
      uint32_t length = 0;
      if (!platform::OpenForRead(cachePath_.c_str(), &file) || !platform::FileLength32(file, &length))
        return;
      std::vector<uint8_t> head(kCacheHeaderBytes);
      size_t got = 0;
      if (!platform::ReadFully(file, head.data(), head.size(), &got) || got != head.size()) return;
      const uint64_t indexBytes = uint64_t{platform::LoadLE32(head.data() + 24)} |
                                  (uint64_t{platform::LoadLE32(head.data() + 28)} << 32);
      if (indexBytes < kCacheHeaderBytes || indexBytes > length) return;
      head.resize(static_cast<size_t>(indexBytes));
      if (!platform::ReadFullyAt(file, 0, head.data(), head.size(), &got) || got != head.size()) return;
      if (!ParseCacheIndex(head, length, &entries_)) return;
      std::vector<const CacheEntry*> byPath(entries_.size());
      for (size_t i = 0; i < entries_.size(); ++i) byPath[i] = &entries_[i];
      std::stable_sort(byPath.begin(), byPath.end(),
                       [](const CacheEntry* a, const CacheEntry* b) { return a->path < b->path; });
      std::lock_guard<std::mutex> lock(store_);
      cacheFile_ = std::move(file);
      for (Tile& t : tiles_) {
        const auto it = std::lower_bound(
            byPath.begin(), byPath.end(), t.path,
            [](const CacheEntry* e, const std::string& p) { return e->path < p; });
        if (it == byPath.end() || (*it)->path != t.path) continue;
        t.cached = *it;
        t.inCacheFile = true;
        t.blockAt = t.cached->blockOffset;
      }
    });
  }
  std::once_flag indexOnce_;
  std::vector<CacheEntry> entries_;
  std::atomic<int32_t> built_{0};  // tiles built from their files, not taken from the cache

  // Takes tile t from the cache when its file is as the cache saw it.
  bool Adopt(Tile& t) {
    if (!t.cached) return false;
    const CacheEntry& e = *t.cached;
    FileStampValue now;
    if (!platform::FileStamp(t.path.c_str(), &now.length, &now.modified) || !(now == e.stamp))
      return false;
    if (e.ready) {
      t.fileLeft = e.left;
      t.fileTop = e.top;
    } else {
      t.reason = e.reason;
    }
    t.stamp = e.stamp;
    t.fromCache = true;
    fromCache_.fetch_add(1);
    Finish(t, e.ready ? kReady : kUnreadable);
    return true;
  }

  // Writes every tile that is done into a new cache file, their blocks
  // copied from where they are, and takes the new file as their home.
  void WriteCache() {
    if (cachePath_.empty()) return;
    std::vector<CacheEntry> entries;
    std::vector<Tile*> kept;
    for (Tile& t : tiles_) {
      const uint8_t s = t.state.load(std::memory_order_acquire);
      if (t.path.empty() || t.path.size() > platform::kMaxPathBytes) continue;
      CacheEntry e;
      if (s == kReady || s == kUnreadable) {
        e.path = t.path;
        e.stamp = t.stamp;
        e.left = t.fileLeft;
        e.top = t.fileTop;
        e.ready = s == kReady;
        e.reason = t.reason;
      } else if (s == kPending && t.cached) {
        e = *t.cached;  // not looked at this time: kept as the file had it
      } else {
        continue;
      }
      entries.push_back(std::move(e));
      kept.push_back(&t);
    }
    const std::vector<uint8_t> index = CacheIndexBytes(&entries);
    platform::CreateFolders(platform::FolderText(cachePath_));
    platform::FileReplacement out;
    if (!out.Begin(cachePath_.c_str())) return;
    out.Write(index.data(), index.size());
    std::vector<uint8_t> block(kCacheBlockBytes);
    for (size_t i = 0; i < kept.size(); ++i) {
      if (!entries[i].ready) continue;
      if (!ReadBlock(*kept[i], 0, block.data(), block.size())) {
        out.Abandon();
        return;
      }
      out.Write(block.data(), block.size());
    }
    // The earlier file is let go before the new one takes its name, which
    // Windows refuses while it is open; reads wait meanwhile.
    std::lock_guard<std::mutex> lock(store_);
    cacheFile_ = platform::File();
    const bool committed = out.Commit();
    platform::File reopened;
    if (!committed || !platform::OpenForRead(cachePath_.c_str(), &reopened)) {
      // Blocks that were in the old file are to be had no more.
      for (Tile& t : tiles_) {
        if (!t.inCacheFile) continue;
        t.cached = nullptr;
        t.state.store(kPending);
      }
      return;
    }
    cacheFile_ = std::move(reopened);
    for (size_t i = 0; i < kept.size(); ++i) {
      if (!entries[i].ready || !kept[i]->whole.empty()) continue;
      kept[i]->inCacheFile = true;
      kept[i]->blockAt = entries[i].blockOffset;
    }
  }

  // The cache file rewritten when tiles were built since it was read.
  void Save() {
    if (running_ || built_.load() == 0) return;
    WriteCache();
    built_ = 0;
  }

  void Work() {
    while (!cancel_) {
      const int32_t k = next_.fetch_add(1);
      if (k >= static_cast<int32_t>(order_.size())) return;
      Build(order_[k]);
    }
  }

  void Lead(int32_t threads) {
    ReadIndex();
    std::vector<std::thread> helpers;
    for (int32_t i = 1; i < threads; ++i) {
      try {
        helpers.emplace_back(&Impl::Work, this);
      } catch (...) {
        break;  // fewer helpers, the same result
      }
    }
    Work();
    for (std::thread& h : helpers) h.join();
    if (cancel_) {
      cancelled_ = true;
      return;
    }
    if (built_.load() > 0) WriteCache();
    finished_ = true;
    generation_.fetch_add(1);
  }

  bool Start(GroundPoint near, int32_t threads) {
    if (running_) return true;
    order_.resize(tiles_.size());
    for (size_t i = 0; i < tiles_.size(); ++i) order_[i] = static_cast<int32_t>(i);
    auto distance = [&](int32_t i) {
      const Tile& t = tiles_[i];
      const double dx = 0.5 * (double(t.left) + t.right) - near.x;
      const double dy = 0.5 * (double(t.top) + t.bottom) - near.y;
      const double d = dx * dx + dy * dy;
      return std::isfinite(d) ? d : 1e300;
    };
    std::stable_sort(order_.begin(), order_.end(),
                     [&](int32_t a, int32_t b) { return distance(a) < distance(b); });
    cancel_ = false;
    cancelled_ = false;
    finished_ = false;
    next_ = 0;
    try {
      lead_ = std::thread(&Impl::Lead, this, std::max<int32_t>(1, threads));
    } catch (...) {
      return false;
    }
    running_ = true;
    return true;
  }

  void CancelOverviews() {
    cancel_ = true;
    Wait();
  }

  void Wait() {
    if (lead_.joinable()) lead_.join();
    running_ = false;
  }

  // ---- reading tiles for a frame ----

  using Bytes = ImageCache::Bytes;
  // A tile that did not load is kept as one byte: its reason.
  static Bytes FailedBytes(Reason reason) {
    return std::make_shared<const std::vector<uint8_t>>(1, static_cast<uint8_t>(reason));
  }
  static bool Failed(const Bytes& b) { return b->size() == 1; }

  // Tile i's file (kFileLevel) or its image at a level below the cache's,
  // as the file is now. Without `wait` (the window's thread) no file is
  // asked after, for a share that went away may keep a call waiting: what
  // was made before is drawn, and the reader thread is asked to look at
  // the file again (null when nothing was made yet; Generation() moves
  // once the reader made something new). With `wait`, as the file is now,
  // a missing one kept as such. An image ends with the 8 bytes of its
  // file's corner.
  Bytes Low(int32_t i, int32_t level, bool wait) {
    if (Gone(i)) return FailedBytes(Reason::kFileUnreadable);
    ImageCache& cache = level == kFileLevel ? files_ : images_;
    if (!wait) {
      Bytes kept = cache.Peek(Key(i, level));
      Request(Key(i, level));
      return kept;
    }
    FileStampValue now;
    if (!platform::FileStamp(tiles_[i].path.c_str(), &now.length, &now.modified)) {
      if (Bytes kept = cache.Find(Key(i, level), kMissingStamp)) return kept;
      Bytes failed = FailedBytes(Reason::kFileUnreadable);
      cache.Keep(Key(i, level), kMissingStamp, failed);
      return failed;
    }
    if (Bytes kept = cache.Find(Key(i, level), now)) return kept;
    return Produce(i, level, now);
  }
  // What a file that cannot be stamped is kept under: no file has it.
  static constexpr FileStampValue kMissingStamp{UINT64_MAX, INT64_MIN};

  Bytes Produce(int32_t i, int32_t level, const FileStampValue& now) {
    const Tile& t = tiles_[i];
    if (level == kFileLevel) {
      Bytes made = ReadTileFile(t.path);
      files_.Keep(Key(i, level), now, made);
      return made;
    }
    Bytes file = files_.Find(Key(i, kFileLevel), now);
    if (!file) file = Produce(i, kFileLevel, now);
    if (Failed(file)) {
      images_.Keep(Key(i, level), now, file);
      return file;
    }
    CSTBFile tile;
    tile.LoadBytes(*file, static_cast<uint32_t>(file->size()), 0);
    auto image = std::make_shared<std::vector<uint8_t>>();
    BuildLevel(tile, level, image.get());
    image->insert(image->end(), file->begin(), file->begin() + 8);  // the corner
    images_.Keep(Key(i, level), now, image);
    return image;
  }

  // The file read whole and checked, or its reason.
  static Bytes ReadTileFile(const std::string& path) {
    platform::File file;
    uint32_t length = 0;
    if (!platform::OpenForRead(path.c_str(), &file) || !platform::FileLength32(file, &length))
      return FailedBytes(Reason::kFileUnreadable);
    auto bytes = std::make_shared<std::vector<uint8_t>>(std::min<uint32_t>(length, kSTBFileLength + 1));
    size_t got = 0;
    if (!platform::ReadFully(file, bytes->data(), bytes->size(), &got) || got != bytes->size())
      return FailedBytes(Reason::kFileUnreadable);
    CSTBFile check;
    Reason reason = Reason::kNone;
    if (!check.LoadBytes(*bytes, length, 0, &reason)) return FailedBytes(reason);
    return bytes;
  }

  // The reader: makes what frames asked for, newest first, off the
  // rendering thread.
  std::thread reader_;
  std::mutex requestsMutex_;
  std::condition_variable requestsReady_;
  std::vector<uint64_t> requests_;
  bool readerStarted_ = false, readerStop_ = false;
  static constexpr size_t kMaxRequests = 512;

  void Request(uint64_t key) {
    std::lock_guard<std::mutex> lock(requestsMutex_);
    if (readerStop_) return;
    if (!readerStarted_) {
      try {
        reader_ = std::thread(&Impl::ReadRequests, this);
      } catch (...) {
        return;  // drawn from the overviews until a later frame starts it
      }
      readerStarted_ = true;
    }
    if (std::find(requests_.begin(), requests_.end(), key) != requests_.end()) return;
    requests_.push_back(key);
    if (requests_.size() > kMaxRequests) requests_.erase(requests_.begin());
    requestsReady_.notify_one();
  }

  void ReadRequests() {
    std::unique_lock<std::mutex> lock(requestsMutex_);
    for (;;) {
      requestsReady_.wait(lock, [&] { return readerStop_ || !requests_.empty(); });
      if (readerStop_) return;
      const uint64_t key = requests_.back();
      requests_.pop_back();
      lock.unlock();
      const int32_t i = static_cast<int32_t>(key >> 8), level = static_cast<int32_t>(key & 0xFF);
      // Mostly the file is as it was, and nothing needs drawing again.
      const Bytes before = (level == kFileLevel ? files_ : images_).Peek(key);
      if (Low(i, level, true) != before) generation_.fetch_add(1);
      lock.lock();
    }
  }

  void StopReader() {
    {
      std::lock_guard<std::mutex> lock(requestsMutex_);
      readerStop_ = true;
    }
    requestsReady_.notify_all();
    if (reader_.joinable()) reader_.join();
  }

  // What a frame draws of one tile: an image of side × side pixels on
  // `box`, held by `hold` where it came from a cache.
  struct Drawn {
    const uint8_t* rgb = nullptr;
    int32_t side = 0;
    GroundBox box;
    Bytes hold;
    bool unreadable = false;
    bool exact = true;  // the level asked for, not a coarser one meanwhile
  };

  Drawn Image(int32_t i, int32_t level, bool wait) {
    Tile& t = tiles_[i];
    Drawn d;
    if (Gone(i)) {
      d.unreadable = true;
      return d;
    }
    if (level < kCacheFirstLevel) {
      if (Bytes b = Low(i, level, wait)) {
        if (Failed(b)) {
          d.unreadable = true;
          return d;
        }
        const uint8_t* corner = b->data() + b->size() - 8;
        d.box = {platform::LoadLEFloat(corner), t.bottom, t.right, platform::LoadLEFloat(corner + 4)};
        d.side = kMosaicSize >> level;
        d.rgb = b->data();
        d.hold = std::move(b);
        return d;
      }
      // Meanwhile the finest overview there is.
      d = Image(i, kCacheFirstLevel, false);
      d.exact = false;
      return d;
    }
    uint8_t s = t.state.load(std::memory_order_acquire);
    if (s < kReady && wait) {
      while (!Build(i)) std::this_thread::yield();
      s = t.state.load(std::memory_order_acquire);
    }
    d.unreadable = s == kUnreadable;
    if (s != kReady) return d;
    d.box = {t.fileLeft, t.bottom, t.right, t.fileTop};
    d.side = static_cast<int32_t>(LevelSide(level));
    if (level > kCacheFirstLevel && !t.small.empty()) {
      d.rgb = t.small.data() + (LevelOffset(level) - kSmallOffset);
      return d;
    }
    Bytes kept = images_.Find(Key(i, level), t.stamp);
    if (!kept) {
      auto image = std::make_shared<std::vector<uint8_t>>(LevelBytes(level));
      if (!ReadBlock(t, LevelOffset(level), image->data(), image->size())) return d;
      images_.Keep(Key(i, level), t.stamp, image);
      kept = std::move(image);
    }
    d.rgb = kept->data();
    d.hold = std::move(kept);
    return d;
  }

  // ---- rendering ----

  std::vector<int32_t> TilesIn(const GroundBox& g) const {
    std::vector<int32_t> out;
    for (size_t i = 0; i < tiles_.size(); ++i) {
      const Tile& t = tiles_[i];
      if (t.left < g.east && t.right > g.west && t.bottom < g.north && t.top > g.south)
        out.push_back(static_cast<int32_t>(i));
    }
    return out;
  }

  // The map of the rectangle (x, y) and cw × ch pixels (its metres the
  // fewest that give that canvas) as compose makes it, as an index per
  // pixel: 0-15 a colour of *palette, kNoTile or kHatch.
  static constexpr uint8_t kNoTile = 0xFF, kHatch = 0xFE;
  // The files of the tiles the map marks, in catalogue order; false, with
  // what is missing asked of the reader, when not all of them are at hand.
  bool MarkedFiles(const MapRect& rect, bool wait, std::vector<std::pair<int32_t, Bytes>>* files) {
    bool all = true;
    for (size_t i = 0; i < records_.size(); ++i) {
      if (!RecordMeetsRect(records_[i], rect)) continue;
      Bytes b = Low(static_cast<int32_t>(i), kFileLevel, wait);
      if (!b) all = false;
      else files->push_back({static_cast<int32_t>(i), std::move(b)});
    }
    return all;
  }

  void ComposeIndices(const MapRect& rect, int32_t cw, int32_t ch,
                      const std::vector<std::pair<int32_t, Bytes>>& files, std::vector<uint8_t>* out,
                      Palette* palette) {
    const size_t stride = static_cast<size_t>(RowStride(cw));
    std::vector<uint8_t> canvas(stride * ch, 0);
    std::vector<uint8_t> cover(size_t(cw) * ch, 0);  // 0 none, 1 a tile, 2 an unreadable one only
    CanvasBand band{canvas.data(), nullptr, cw, ch, 0, ch};
    bool anyPalette = false;
    *palette = Palette{};
    auto mark = [&](float left, float top, const STBRecord& r, uint8_t what) {
      TransferWindow win;
      if (!ComputeTransferWindow(left, top, r.fRight, r.fBottom, cw, ch, rect.x, rect.y, rect.w,
                                 rect.h, &win))
        return;
      const int64_t x0 = std::max<int64_t>(win.dx0, 0), y0 = std::max<int64_t>(win.dy0, 0);
      const int64_t x1 = std::min<int64_t>(win.dx0 + (win.sx1 - win.sx0), cw);
      const int64_t y1 = std::min<int64_t>(win.dy0 + (win.sy1 - win.sy0), ch);
      for (int64_t yy = y0; yy < y1; ++yy) {
        uint8_t* c = cover.data() + size_t(yy) * cw;
        for (int64_t xx = x0; xx < x1; ++xx) {
          if (what == 1 || c[xx] == 0) c[xx] = what;
        }
      }
    };
    CSTBFile tile;
    for (const auto& [i, bytes] : files) {
      const STBRecord& r = records_[i];
      if (Failed(bytes) || !tile.LoadBytes(*bytes, static_cast<uint32_t>(bytes->size()), 0)) {
        mark(r.fLeft, r.fTop, r, 2);
        continue;
      }
      // The first marked tile that loads gives the map its colours.
      if (!anyPalette) {
        *palette = PaletteOf(tile.InfoHeader());
        anyPalette = true;
      }
      CopyTileToBand(tile, band, rect.x, rect.y, rect.w, rect.h, r.fRight, r.fBottom);
      mark(tile.Left(), tile.Top(), r, 1);
    }
    out->resize(size_t(cw) * ch);
    for (int32_t row = 0; row < ch; ++row) {
      const uint8_t* src = canvas.data() + stride * (ch - 1 - row);
      uint8_t* dst = out->data() + size_t(row) * cw;
      const uint8_t* c = cover.data() + size_t(row) * cw;
      for (int32_t col = 0; col < cw; ++col) {
        const uint8_t nib = (col & 1) ? (src[col / 2] & 15) : (src[col / 2] >> 4);
        dst[col] = c[col] == 1 ? nib : c[col] == 2 ? kHatch : kNoTile;
      }
    }
  }

  static uint32_t HatchAt(int64_t x, int64_t y) {
    return ((x + y) & 7) < 2 ? kHatchColour : kUnreadableColour;
  }
  static uint32_t ColourOf(uint8_t i, const Palette& pal, int32_t x, int32_t y) {
    return i < 16 ? pal.colour[i] : i == kHatch ? HatchAt(x, y) : kNoTileColour;
  }

  // The native scale and closer: the map's own pixels. False, nothing
  // drawn, while tiles it needs are still being read.
  bool RenderNative(const Viewport& v, bool wait, PixelBuffer* out) {
    std::vector<uint8_t> idx;
    Palette pal;
    std::vector<std::pair<int32_t, Bytes>> files;
    if (v.metresPerPixel == kNativeMetresPerPixel) {
      // Whole metres at the corner, so that the pixels are a map's.
      const MapRect rect{static_cast<int32_t>(std::floor(v.West() + 0.5)),
                         static_cast<int32_t>(std::floor(v.North() + 0.5)), MetresFor(v.width),
                         MetresFor(v.height)};
      if (!MarkedFiles(rect, wait, &files)) return false;
      ComposeIndices(rect, v.width, v.height, files, &idx, &pal);
      for (int32_t j = 0; j < v.height; ++j)
        for (int32_t i = 0; i < v.width; ++i) out->At(i, j) = ColourOf(idx[size_t(j) * v.width + i], pal, i, j);
      return true;
    }
    // Closer: the map of the ground in view, each of its pixels a block.
    const GroundBox g = v.Ground();
    const double west = std::floor(g.west), north = std::ceil(g.north);
    const int32_t cw = static_cast<int32_t>(std::ceil((g.east - west) / kNativeMetresPerPixel)) + 1;
    const int32_t ch = static_cast<int32_t>(std::ceil((north - g.south) / kNativeMetresPerPixel)) + 1;
    const MapRect rect{static_cast<int32_t>(west), static_cast<int32_t>(north), MetresFor(cw), MetresFor(ch)};
    if (!MarkedFiles(rect, wait, &files)) return false;
    ComposeIndices(rect, cw, ch, files, &idx, &pal);
    const double sx = double(rect.w) / cw, sy = double(rect.h) / ch;
    std::vector<int32_t> column(v.width);
    for (int32_t i = 0; i < v.width; ++i) {
      const double gx = v.West() + (i + 0.5) * v.metresPerPixel;
      column[i] = std::clamp<int32_t>(static_cast<int32_t>((gx - west) / sx), 0, cw - 1);
    }
    for (int32_t j = 0; j < v.height; ++j) {
      const double gy = v.North() - (j + 0.5) * v.metresPerPixel;
      const int32_t row = std::clamp<int32_t>(static_cast<int32_t>((north - gy) / sy), 0, ch - 1);
      const uint8_t* src = idx.data() + size_t(row) * cw;
      for (int32_t i = 0; i < v.width; ++i) out->At(i, j) = ColourOf(src[column[i]], pal, i, j);
    }
    return true;
  }

  // Farther than native, from the level's overviews (or, while a level
  // below the cache's is being read, the cache's finest).
  // Farther than native, from the level's overviews (or, while a level
  // below the cache's is being read, the cache's finest), a strip of rows
  // at a time so that the sums stay small on an 8K screen.
  void RenderFar(const Viewport& v, int32_t level, bool wait, PixelBuffer* out, RenderReport* report) {
    report->level = level;
    report->tilesInView = static_cast<int32_t>(TilesIn(v.Ground()).size());
    // The upper and the lower half on two threads, each resampling its own
    // rows; on one when a second cannot be had.
    const int32_t half = v.height >= kSplitRows ? v.height / 2 : v.height;
    RenderReport lower = *report;
    std::thread helper;
    if (half < v.height) {
      try {
        helper = std::thread([&] { RenderRows(v, level, wait, half, v.height, splatLower_, out, &lower); });
      } catch (...) {
      }
    }
    RenderRows(v, level, wait, 0, half, splat_, out, report);
    if (helper.joinable()) helper.join();
    else if (half < v.height) RenderRows(v, level, wait, half, v.height, splat_, out, &lower);
    report->complete = report->complete && lower.complete;
  }

  void RenderRows(const Viewport& v, int32_t level, bool wait, int32_t from, int32_t to,
                  Splatter& splat, PixelBuffer* out, RenderReport* report) {
    const int32_t strip = std::max<int32_t>(1, kStripPixels / v.width);
    for (int32_t top = from; top < to; top += strip) {
      const int32_t rows = std::min(strip, to - top);
      const Viewport sv = Viewport::FromCorner(v.West(), v.North() - top * v.metresPerPixel,
                                               v.metresPerPixel, v.width, rows);
      RenderStrip(sv, level, wait, top, splat, out, report);
    }
  }

  void RenderStrip(const Viewport& v, int32_t level, bool wait, int32_t top, Splatter& splat_,
                   PixelBuffer* out, RenderReport* report) {
    splat_.Reset(v);
    std::vector<std::pair<int32_t, bool>> blank;  // (tile, unreadable), drawn after
    for (int32_t i : TilesIn(v.Ground())) {
      const Drawn d = Image(i, level, wait);
      if (!d.exact) report->complete = false;
      if (d.rgb) {
        splat_.Add(d.rgb, d.side, d.box);
      } else {
        if (!d.unreadable) report->complete = false;
        blank.push_back({i, d.unreadable});
      }
    }
    splat_.Resolve(kNoTileColour, out->pixels.data() + size_t(top) * v.width);
    for (const auto& [i, unreadable] : blank) {
      const Tile& t = tiles_[i];
      const ScreenPoint nw = v.ToScreen({t.left, t.top}), se = v.ToScreen({t.right, t.bottom});
      const int32_t x0 = static_cast<int32_t>(std::clamp(std::floor(nw.x + 0.5), 0.0, double(v.width)));
      const int32_t x1 = static_cast<int32_t>(std::clamp(std::floor(se.x + 0.5), 0.0, double(v.width)));
      const int32_t y0 = static_cast<int32_t>(std::clamp(std::floor(nw.y + 0.5), 0.0, double(v.height)));
      const int32_t y1 = static_cast<int32_t>(std::clamp(std::floor(se.y + 0.5), 0.0, double(v.height)));
      for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) {
          if (splat_.Weight(x, y) >= 0.5f) continue;
          out->At(x, top + y) = unreadable ? HatchAt(x, top + y) : kPendingColour;
        }
    }
  }

  void DrawOutlines(const Viewport& v, PixelBuffer* out, RenderReport* report) {
    for (int32_t i : TilesIn(v.Ground())) {
      const Tile& t = tiles_[i];
      const ScreenPoint nw = v.ToScreen({t.left, t.top}), se = v.ToScreen({t.right, t.bottom});
      DrawBox(out, nw.x, nw.y, se.x - 1, se.y - 1, kOutlineColour);
      report->labels.push_back({Label::Kind::kTileName, {nw.x + 4, nw.y + 14}, t.name});
    }
  }

  void DrawScaleBar(const Viewport& v, PixelBuffer* out, RenderReport* report) {
    // The round length, 1, 2 or 5 × 10^k m, whose bar is 60 pixels or more.
    double length = 1;
    for (int i = 0; length / v.metresPerPixel < 60 && length < 1e7; ++i) length *= (i % 3 == 1) ? 2.5 : 2;
    const double px = length / v.metresPerPixel;
    if (px > v.width - 20 || v.height < 30) return;
    const int64_t x0 = 10, y = v.height - 12, x1 = x0 + static_cast<int64_t>(px);
    FillBox(out, x0 - 1, y - 3, x1 + 2, y + 4, Rgb(255, 255, 255));
    FillBox(out, x0, y - 2, x1 + 1, y + 3, Rgb(0, 0, 0));
    const std::string text = length >= 1000 ? std::to_string(static_cast<int64_t>(length / 1000)) + " km"
                                            : std::to_string(static_cast<int64_t>(length)) + " m";
    report->labels.push_back({Label::Kind::kScaleBar, {x0 + px / 2, double(y - 6)}, text});
  }
};

CLibraryPicture::CLibraryPicture(std::span<const STBRecord> records, std::string cachePath)
    : impl_(std::make_unique<Impl>(records, std::move(cachePath))) {}
CLibraryPicture::~CLibraryPicture() = default;

GroundBox CLibraryPicture::Extent() const {
  GroundBox box{0, 0, 0, 0};
  bool any = false;
  for (const Impl::Tile& t : impl_->tiles_) {
    if (!(t.left < t.right && t.bottom < t.top) || !std::isfinite(t.left) || !std::isfinite(t.right) ||
        !std::isfinite(t.top) || !std::isfinite(t.bottom))
      continue;
    if (!any) {
      box = {t.left, t.bottom, t.right, t.top};
      any = true;
    } else {
      box.west = std::min<double>(box.west, t.left);
      box.south = std::min<double>(box.south, t.bottom);
      box.east = std::max<double>(box.east, t.right);
      box.north = std::max<double>(box.north, t.top);
    }
  }
  return box;
}

int32_t CLibraryPicture::TileCount() const { return static_cast<int32_t>(impl_->tiles_.size()); }

bool CLibraryPicture::StartOverviews(GroundPoint near, int32_t threads) {
  impl_->StartWatch();
  return impl_->Start(near, threads);
}
void CLibraryPicture::CheckFolders() { impl_->CheckFolders(); }
void CLibraryPicture::CancelOverviews() { impl_->CancelOverviews(); }
void CLibraryPicture::WaitForOverviews() { impl_->Wait(); }
void CLibraryPicture::SaveOverviews() { impl_->Save(); }

OverviewProgress CLibraryPicture::Progress() const {
  OverviewProgress p;
  p.done = impl_->done_.load();
  p.total = TileCount();
  p.fromCache = impl_->fromCache_.load();
  p.finished = impl_->finished_.load();
  p.cancelled = impl_->cancelled_.load();
  for (size_t i = 0; i < impl_->tiles_.size(); ++i) {
    p.unreadable += impl_->Gone(static_cast<int32_t>(i)) ||
                    impl_->tiles_[i].state.load(std::memory_order_acquire) == kUnreadable;
  }
  return p;
}

uint64_t CLibraryPicture::Generation() const { return impl_->generation_.load(); }

int CLibraryPicture::Render(const Viewport& v, const RenderOptions& options, PixelBuffer* out,
                            RenderReport* report) {
  if (!v.Valid()) return 0;
  PixelBuffer buffer;
  buffer.width = v.width;
  buffer.height = v.height;
  try {
    buffer.pixels.assign(size_t(v.width) * v.height, kNoTileColour);
  } catch (...) {
    return 0;
  }
  RenderReport done;
  if (v.metresPerPixel > kNativeMetresPerPixel) {
    impl_->RenderFar(v, OverviewLevel(v.metresPerPixel), options.wait, &buffer, &done);
  } else if (impl_->RenderNative(v, options.wait, &buffer)) {
    done.tilesInView = static_cast<int32_t>(impl_->TilesIn(v.Ground()).size());
  } else {
    // Its tiles are on their way: the finest overviews meanwhile.
    impl_->RenderFar(v, kCacheFirstLevel, false, &buffer, &done);
    done.level = 0;
    done.complete = false;
  }
  if (options.outlines && v.metresPerPixel <= kOutlineMetresPerPixel) impl_->DrawOutlines(v, &buffer, &done);
  if (options.scaleBar) impl_->DrawScaleBar(v, &buffer, &done);
  *out = std::move(buffer);
  if (report) *report = std::move(done);
  return 1;
}

bool CLibraryPicture::TileAt(GroundPoint g, TileInfo* out) const {
  for (size_t i = 0; i < impl_->tiles_.size(); ++i) {
    const Impl::Tile& t = impl_->tiles_[i];
    if (!(g.x >= t.left && g.x < t.right && g.y > t.bottom && g.y <= t.top)) continue;
    TileInfo info;
    info.index = static_cast<int32_t>(i);
    info.path = t.path;
    info.name = t.name;
    info.extent = {t.left, t.bottom, t.right, t.top};
    const uint8_t s = t.state.load(std::memory_order_acquire);
    info.state = s == kReady ? TileState::kReady : s == kUnreadable ? TileState::kUnreadable : TileState::kPending;
    if (s == kUnreadable) info.reason = t.reason;
    if (impl_->Gone(static_cast<int32_t>(i))) {
      info.state = TileState::kUnreadable;
      info.reason = Reason::kFileUnreadable;
    }
    *out = std::move(info);
    return true;
  }
  return false;
}

}  // namespace view
