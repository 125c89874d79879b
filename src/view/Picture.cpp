#include "view/Picture.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

#include "compose/Compose.h"
#include "compose/Transfer.h"
#include "compose/TransferWindow.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/Path.h"
#include "tiles/BitmapInfo.h"
#include "tiles/STBFile.h"
#include "view/Draw.h"
#include "view/OverviewCache.h"

namespace view {
namespace {

constexpr uint8_t kPending = 0, kBuilding = 1, kReady = 2, kUnreadable = 3;

// A tile's 16 colours, 0xFFRRGGBB, from its info header and palette.
struct Palette {
  uint32_t colour[16];
};
Palette PaletteOf(const uint8_t* info) {
  Palette p;
  const uint8_t* q = info + 40;  // RGBQUAD: blue, green, red, reserved
  for (int i = 0; i < 16; ++i) p.colour[i] = Rgb(q[4 * i + 2], q[4 * i + 1], q[4 * i]);
  return p;
}

// The tile's picture at `level` (0 its own pixels, k the mean of 2^k × 2^k),
// RGB, rows north first; and every level from `level` to kCacheLastLevel
// into the cache's block when block is not null (level <= kCacheFirstLevel).
void BuildLevels(const CSTBFile& tile, int32_t level, std::vector<uint8_t>* image, uint8_t* block) {
  const Palette pal = PaletteOf(tile.InfoHeader());
  if (level == 0 && image) {
    image->resize(3u * kMosaicSize * kMosaicSize);
    uint8_t* out = image->data();
    for (int32_t row = 0; row < kMosaicSize; ++row) {
      for (int32_t c = 0; c < kSubTilesAcross; ++c) {
        const uint8_t* src = tile.PictureRow(c, row);
        for (int32_t b = 0; b < kSubTileRowBytes; ++b) {
          for (uint32_t px : {pal.colour[src[b] >> 4], pal.colour[src[b] & 15]}) {
            *out++ = static_cast<uint8_t>(RedOf(px));
            *out++ = static_cast<uint8_t>(GreenOf(px));
            *out++ = static_cast<uint8_t>(BlueOf(px));
          }
        }
      }
    }
    if (!block) return;
  }
  // Level-1 sums from each byte's two pixels, then each level's from the
  // one below; a mean is rounded only where it is written.
  uint32_t pair[256][3];
  for (int v = 0; v < 256; ++v) {
    const uint32_t a = pal.colour[v >> 4], b = pal.colour[v & 15];
    pair[v][0] = RedOf(a) + RedOf(b);
    pair[v][1] = GreenOf(a) + GreenOf(b);
    pair[v][2] = BlueOf(a) + BlueOf(b);
  }
  int32_t side = kMosaicSize / 2;
  std::vector<uint32_t> sums(3u * side * side, 0);
  for (int32_t row = 0; row < kMosaicSize; ++row) {
    uint32_t* out = sums.data() + 3u * (row / 2) * side;
    for (int32_t c = 0; c < kSubTilesAcross; ++c) {
      const uint8_t* src = tile.PictureRow(c, row);
      for (int32_t b = 0; b < kSubTileRowBytes; ++b, out += 3) {
        out[0] += pair[src[b]][0];
        out[1] += pair[src[b]][1];
        out[2] += pair[src[b]][2];
      }
    }
  }
  std::vector<uint32_t> next;
  for (int32_t k = 1; k <= kCacheLastLevel; ++k) {
    const uint32_t n = 1u << (2 * k);  // pixels in each sum
    uint8_t* dest = nullptr;
    if (block && k >= kCacheFirstLevel) dest = block + LevelOffset(k);
    else if (k == level && image) {
      image->resize(3u * side * side);
      dest = image->data();
    }
    if (dest) {
      for (size_t i = 0; i < 3u * side * side; ++i) dest[i] = static_cast<uint8_t>((sums[i] + n / 2) / n);
    }
    if (k == kCacheLastLevel || (!block && k >= level)) break;
    const int32_t half = side / 2;
    next.assign(3u * half * half, 0);
    for (int32_t y = 0; y < side; ++y) {
      for (int32_t x = 0; x < side; ++x) {
        const uint32_t* s = sums.data() + 3u * (size_t(y) * side + x);
        uint32_t* d = next.data() + 3u * (size_t(y / 2) * half + x / 2);
        d[0] += s[0];
        d[1] += s[1];
        d[2] += s[2];
      }
    }
    sums.swap(next);
    side = half;
  }
}

// Area-weighted sums of colour over the output's pixels.
struct Accumulator {
  int32_t width = 0, height = 0;
  std::vector<float> rgbw;  // four floats a pixel

  void Reset(int32_t w, int32_t h) {
    width = w;
    height = h;
    rgbw.assign(size_t(4) * w * h, 0.0f);
  }
};

// For each source column (or row) in [first, first + count), the output
// pixels it overlaps and by how much: spans[i] = {first pixel, number},
// weights flattened.
struct AxisWeights {
  std::vector<int32_t> start, count;
  std::vector<int32_t> offset;
  std::vector<float> weight;
};
void Weigh(double origin, double step, int32_t first, int32_t n, int32_t limit, AxisWeights* w) {
  w->start.resize(n);
  w->count.resize(n);
  w->offset.resize(n);
  w->weight.clear();
  for (int32_t i = 0; i < n; ++i) {
    const double a = origin + (first + i) * step, b = a + step;
    const int32_t p0 = std::max<int32_t>(0, static_cast<int32_t>(std::floor(a)));
    const int32_t p1 = std::min<int32_t>(limit, static_cast<int32_t>(std::ceil(b)));
    w->start[i] = p0;
    w->offset[i] = static_cast<int32_t>(w->weight.size());
    w->count[i] = std::max(0, p1 - p0);
    for (int32_t p = p0; p < p1; ++p) {
      const double overlap = std::min<double>(b, p + 1) - std::max<double>(a, p);
      w->weight.push_back(static_cast<float>(std::max(0.0, overlap)));
    }
  }
}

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
    float fileLeft = 0, fileTop = 0;  // the corner the file's head holds
    FileStampValue stamp;
    bool fromCache = false;
    std::vector<uint8_t> block;  // levels 3 to 6 (OverviewCache.h)
  };

  Impl(std::span<const STBRecord> records, std::string cachePath)
      : tiles_(records.size()), cachePath_(std::move(cachePath)) {
    for (size_t i = 0; i < records.size(); ++i) {
      Tile& t = tiles_[i];
      t.path = std::string(RecordPath(records[i]));
      std::string name(platform::FileNameOf(t.path));
      const size_t dot = name.rfind('.');
      t.name = dot == std::string::npos ? name : name.substr(0, dot);
      t.left = records[i].fLeft;
      t.top = records[i].fTop;
      t.right = records[i].fRight;
      t.bottom = records[i].fBottom;
      records_.push_back(records[i]);
    }
  }
  ~Impl() { CancelOverviews(); }

  std::vector<Tile> tiles_;
  std::vector<STBRecord> records_;
  std::string cachePath_;
  std::thread lead_;
  std::atomic<bool> cancel_{false}, finished_{false}, cancelled_{false}, running_{false};
  std::atomic<int32_t> next_{0}, done_{0}, fromCache_{0};
  std::atomic<uint64_t> generation_{0};
  std::vector<int32_t> order_;
  Accumulator acc_;

  // Builds tile i's overviews now, unless another thread has it. True when
  // it ends ready or unreadable.
  bool Build(int32_t i) {
    Tile& t = tiles_[i];
    uint8_t expected = kPending;
    if (!t.state.compare_exchange_strong(expected, kBuilding)) return expected >= kReady;
    uint64_t length = 0;
    int64_t modified = 0;
    CSTBFile file;
    Reason reason = Reason::kFileUnreadable;
    if (platform::FileStamp(t.path.c_str(), &length, &modified) &&
        file.Load(t.path.c_str(), 0, &reason)) {
      t.block.resize(kCacheBlockBytes);
      BuildLevels(file, kCacheFirstLevel, nullptr, t.block.data());
      t.fileLeft = file.Left();
      t.fileTop = file.Top();
      t.stamp = {length, modified};
      Finish(t, kReady);
    } else {
      t.reason = reason;
      t.stamp = {length, modified};
      Finish(t, kUnreadable);
    }
    return true;
  }

  void Finish(Tile& t, uint8_t state) {
    t.state.store(state, std::memory_order_release);
    done_.fetch_add(1);
    generation_.fetch_add(1);
  }

  void ReadCache() {
    if (cachePath_.empty()) return;
    platform::File file;
    uint32_t length = 0;
    if (!platform::OpenForRead(cachePath_.c_str(), &file) || !platform::FileLength32(file, &length))
      return;
    // The index first: its length is in the header.
    std::vector<uint8_t> head(kCacheHeaderBytes);
    size_t got = 0;
    if (!platform::ReadFully(file, head.data(), head.size(), &got) || got != head.size()) return;
    const uint64_t indexBytes =
        uint64_t{platform::LoadLE32(head.data() + 24)} | (uint64_t{platform::LoadLE32(head.data() + 28)} << 32);
    if (indexBytes < kCacheHeaderBytes || indexBytes > length) return;
    head.resize(static_cast<size_t>(indexBytes));
    if (!platform::ReadFullyAt(file, 0, head.data(), head.size(), &got) || got != head.size()) return;
    std::vector<CacheEntry> entries;
    if (!ParseCacheIndex(head, length, &entries)) return;
    // Entries by path; the first of a path counts.
    std::vector<const CacheEntry*> byPath(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) byPath[i] = &entries[i];
    std::stable_sort(byPath.begin(), byPath.end(),
                     [](const CacheEntry* a, const CacheEntry* b) { return a->path < b->path; });
    for (Tile& t : tiles_) {
      if (cancel_) return;
      auto it = std::lower_bound(byPath.begin(), byPath.end(), t.path,
                                 [](const CacheEntry* e, const std::string& p) { return e->path < p; });
      if (it == byPath.end() || (*it)->path != t.path) continue;
      const CacheEntry& e = **it;
      FileStampValue now;
      if (!platform::FileStamp(t.path.c_str(), &now.length, &now.modified) || !(now == e.stamp))
        continue;
      uint8_t expected = kPending;
      if (!t.state.compare_exchange_strong(expected, kBuilding)) continue;
      if (e.ready) {
        t.block.resize(kCacheBlockBytes);
        if (!platform::ReadFullyAt(file, e.blockOffset, t.block.data(), kCacheBlockBytes, &got) ||
            got != kCacheBlockBytes) {
          t.block.clear();
          t.state.store(kPending);
          continue;
        }
        t.fileLeft = e.left;
        t.fileTop = e.top;
      } else {
        t.reason = e.reason;
      }
      t.stamp = e.stamp;
      t.fromCache = true;
      fromCache_.fetch_add(1);
      Finish(t, e.ready ? kReady : kUnreadable);
    }
  }

  void WriteCache() {
    if (cachePath_.empty()) return;
    std::vector<CacheEntry> entries;
    std::vector<const Tile*> kept;
    for (const Tile& t : tiles_) {
      const uint8_t s = t.state.load(std::memory_order_acquire);
      if (s != kReady && s != kUnreadable) continue;
      if (t.path.empty() || t.path.size() > platform::kMaxPathBytes) continue;
      CacheEntry e;
      e.path = t.path;
      e.stamp = t.stamp;
      e.left = t.fileLeft;
      e.top = t.fileTop;
      e.ready = s == kReady;
      e.reason = t.reason;
      entries.push_back(std::move(e));
      kept.push_back(&t);
    }
    const std::vector<uint8_t> index = CacheIndexBytes(&entries);
    platform::CreateFolders(platform::FolderText(cachePath_));
    platform::FileReplacement out;
    if (!out.Begin(cachePath_.c_str())) return;
    out.Write(index.data(), index.size());
    for (size_t i = 0; i < kept.size(); ++i) {
      if (entries[i].ready) out.Write(kept[i]->block.data(), kCacheBlockBytes);
    }
    out.Commit();
  }

  void Work() {
    for (;;) {
      if (cancel_) return;
      const int32_t k = next_.fetch_add(1);
      if (k >= static_cast<int32_t>(order_.size())) return;
      Build(order_[k]);
    }
  }

  void Lead(int32_t threads) {
    ReadCache();
    const int32_t before = done_.load();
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
    if (done_.load() != before) WriteCache();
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

  // ---- rendering ----

  // Which tiles' extents meet the ground box.
  std::vector<int32_t> TilesIn(const GroundBox& g) const {
    std::vector<int32_t> out;
    for (size_t i = 0; i < tiles_.size(); ++i) {
      const Tile& t = tiles_[i];
      if (t.left < g.east && t.right > g.west && t.bottom < g.north && t.top > g.south)
        out.push_back(static_cast<int32_t>(i));
    }
    return out;
  }

  // The map of the rectangle (x, y, w, h metres) as compose makes it, into
  // an index per pixel: 0-15 a colour of *palette, kNoTile, kHatch.
  static constexpr uint8_t kNoTile = 0xFF, kHatch = 0xFE;
  bool ComposeIndices(int32_t x, int32_t y, int32_t cw, int32_t ch, std::vector<uint8_t>* out,
                      Palette* palette, bool* anyPalette) {
    const int32_t w = static_cast<int32_t>((int64_t{cw} * kTileMetres + kMosaicSize - 1) / kMosaicSize);
    const int32_t h = static_cast<int32_t>((int64_t{ch} * kTileMetres + kMosaicSize - 1) / kMosaicSize);
    const size_t stride = static_cast<size_t>(RowStride(cw));
    std::vector<uint8_t> canvas(stride * ch, 0);
    std::vector<uint8_t> cover(size_t(cw) * ch, 0);  // 0 none, 1 a tile, 2 unreadable only
    CanvasBand band{canvas.data(), nullptr, cw, ch, 0, ch};
    *anyPalette = false;
    auto mark = [&](float left, float top, const STBRecord& r, uint8_t what) {
      TransferWindow win;
      if (!ComputeTransferWindow(left, top, r.fRight, r.fBottom, cw, ch, x, y, w, h, &win)) return;
      const int64_t x0 = std::max<int64_t>(win.dx0, 0), y0 = std::max<int64_t>(win.dy0, 0);
      const int64_t x1 = std::min<int64_t>(win.dx0 + (win.sx1 - win.sx0), cw);
      const int64_t y1 = std::min<int64_t>(win.dy0 + (win.sy1 - win.sy0), ch);
      for (int64_t yy = y0; yy < y1; ++yy)
        for (int64_t xx = x0; xx < x1; ++xx) {
          uint8_t& c = cover[size_t(yy) * cw + xx];
          if (what == 1 || c == 0) c = what;
        }
    };
    CSTBFile tile;
    for (size_t i = 0; i < records_.size(); ++i) {
      const STBRecord& r = records_[i];
      if (!RecordMeetsRect(r, MapRect{x, y, w, h})) continue;
      Reason reason;
      if (!tile.Load(tiles_[i].path.c_str(), 0, &reason)) {
        mark(r.fLeft, r.fTop, r, 2);
        continue;
      }
      if (!*anyPalette) {
        *palette = PaletteOf(tile.InfoHeader());
        *anyPalette = true;
      }
      CopyTileToBand(tile, band, x, y, w, h, r.fRight, r.fBottom);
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
    return true;
  }

  static uint32_t HatchAt(int64_t x, int64_t y) {
    return ((x + y) & 7) < 2 ? kHatchColour : kUnreadableColour;
  }

  void RenderNative(const Viewport& v, PixelBuffer* out) {
    // Whole metres at the corner, so that the pixels are a map's.
    const double west = std::floor(v.West() + 0.5), north = std::floor(v.North() + 0.5);
    if (v.metresPerPixel == kNativeMetresPerPixel) {
      std::vector<uint8_t> idx;
      Palette pal{};
      bool any = false;
      ComposeIndices(static_cast<int32_t>(west), static_cast<int32_t>(north), v.width, v.height, &idx,
                     &pal, &any);
      for (int32_t y = 0; y < v.height; ++y)
        for (int32_t x = 0; x < v.width; ++x) {
          const uint8_t i = idx[size_t(y) * v.width + x];
          out->At(x, y) = i < 16 ? pal.colour[i] : i == kHatch ? HatchAt(x, y) : kNoTileColour;
        }
      return;
    }
    // Closer: the map of the ground in view, each of its pixels a block.
    const GroundBox g = v.Ground();
    const double cwest = std::floor(g.west), cnorth = std::ceil(g.north);
    const int32_t cw = static_cast<int32_t>(std::ceil((g.east - cwest) / kNativeMetresPerPixel)) + 1;
    const int32_t ch = static_cast<int32_t>(std::ceil((cnorth - g.south) / kNativeMetresPerPixel)) + 1;
    std::vector<uint8_t> idx;
    Palette pal{};
    bool any = false;
    ComposeIndices(static_cast<int32_t>(cwest), static_cast<int32_t>(cnorth), cw, ch, &idx, &pal, &any);
    const double w = double((int64_t{cw} * kTileMetres + kMosaicSize - 1) / kMosaicSize);
    const double h = double((int64_t{ch} * kTileMetres + kMosaicSize - 1) / kMosaicSize);
    const double sx = w / cw, sy = h / ch;  // the canvas's metres per pixel
    for (int32_t y = 0; y < v.height; ++y) {
      const double gy = v.North() - (y + 0.5) * v.metresPerPixel;
      const int32_t cy = std::clamp<int32_t>(static_cast<int32_t>((cnorth - gy) / sy), 0, ch - 1);
      for (int32_t x = 0; x < v.width; ++x) {
        const double gx = v.West() + (x + 0.5) * v.metresPerPixel;
        const int32_t cx = std::clamp<int32_t>(static_cast<int32_t>((gx - cwest) / sx), 0, cw - 1);
        const uint8_t i = idx[size_t(cy) * cw + cx];
        out->At(x, y) = i < 16 ? pal.colour[i] : i == kHatch ? HatchAt(x, y) : kNoTileColour;
      }
    }
  }

  // Tile i's picture at a level below the cache's, read now.
  bool LowLevel(int32_t i, int32_t level, std::vector<uint8_t>* image) {
    CSTBFile file;
    if (!file.Load(tiles_[i].path.c_str(), 0)) return false;
    BuildLevels(file, level, image, nullptr);
    lowLeft_ = file.Left();
    lowTop_ = file.Top();
    return true;
  }
  float lowLeft_ = 0, lowTop_ = 0;

  void Splat(const uint8_t* rgb, int32_t side, double west, double north, double east,
             double south, const Viewport& v) {
    const double px = (east - west) / side, py = (north - south) / side;
    if (!(px > 0) || !(py > 0)) return;
    const GroundBox g = v.Ground();
    const int32_t u0 = std::max<int32_t>(0, static_cast<int32_t>(std::floor((g.west - west) / px)));
    const int32_t u1 = std::min<int32_t>(side, static_cast<int32_t>(std::ceil((g.east - west) / px)));
    const int32_t r0 = std::max<int32_t>(0, static_cast<int32_t>(std::floor((north - g.north) / py)));
    const int32_t r1 = std::min<int32_t>(side, static_cast<int32_t>(std::ceil((north - g.south) / py)));
    if (u0 >= u1 || r0 >= r1) return;
    const double scale = 1.0 / v.metresPerPixel;
    Weigh((west - g.west) * scale, px * scale, u0, u1 - u0, v.width, &cols_);
    Weigh((g.north - north) * scale, py * scale, r0, r1 - r0, v.height, &rows_);
    for (int32_t r = r0; r < r1; ++r) {
      const int32_t ri = r - r0;
      const uint8_t* src = rgb + 3u * size_t(r) * side;
      for (int32_t rc = 0; rc < rows_.count[ri]; ++rc) {
        const int32_t oy = rows_.start[ri] + rc;
        const float wy = rows_.weight[rows_.offset[ri] + rc];
        float* line = acc_.rgbw.data() + size_t(4) * oy * acc_.width;
        for (int32_t u = u0; u < u1; ++u) {
          const int32_t ui = u - u0;
          const uint8_t* s = src + 3u * u;
          for (int32_t cc = 0; cc < cols_.count[ui]; ++cc) {
            const float wgt = wy * cols_.weight[cols_.offset[ui] + cc];
            float* a = line + 4 * (cols_.start[ui] + cc);
            a[0] += wgt * s[0];
            a[1] += wgt * s[1];
            a[2] += wgt * s[2];
            a[3] += wgt;
          }
        }
      }
    }
  }
  AxisWeights cols_, rows_;

  bool RenderFar(const Viewport& v, const RenderOptions& options, RenderReport* report) {
    const int32_t level = OverviewLevel(v.metresPerPixel);
    report->level = level;
    acc_.Reset(v.width, v.height);
    const std::vector<int32_t> inView = TilesIn(v.Ground());
    report->tilesInView = static_cast<int32_t>(inView.size());
    std::vector<int32_t> blank;  // unreadable or pending tiles, drawn after
    std::vector<uint8_t> image;
    for (int32_t i : inView) {
      Tile& t = tiles_[i];
      if (level < kCacheFirstLevel) {
        if (LowLevel(i, level, &image)) {
          Splat(image.data(), kMosaicSize >> level, lowLeft_, lowTop_, t.right, t.bottom, v);
        } else {
          blank.push_back(i);
        }
        continue;
      }
      uint8_t s = t.state.load(std::memory_order_acquire);
      if (s < kReady && options.wait) {
        while (!Build(i)) std::this_thread::yield();
        s = t.state.load(std::memory_order_acquire);
      }
      if (s == kReady) {
        Splat(t.block.data() + LevelOffset(level), static_cast<int32_t>(LevelSide(level)), t.fileLeft,
              t.fileTop, t.right, t.bottom, v);
      } else {
        if (s != kUnreadable) report->complete = false;
        blank.push_back(i);
      }
    }
    PixelBuffer* out = out_;
    for (int32_t y = 0; y < v.height; ++y) {
      const float* a = acc_.rgbw.data() + size_t(4) * y * v.width;
      for (int32_t x = 0; x < v.width; ++x, a += 4) {
        const float wgt = a[3];
        if (!(wgt > 0.0f)) {
          out->At(x, y) = kNoTileColour;
          continue;
        }
        const float cover = std::min(wgt, 1.0f);
        const float back[3] = {float(RedOf(kNoTileColour)), float(GreenOf(kNoTileColour)),
                               float(BlueOf(kNoTileColour))};
        uint32_t c[3];
        for (int k = 0; k < 3; ++k) {
          const float mean = a[k] / wgt;
          c[k] = static_cast<uint32_t>(std::clamp(mean * cover + back[k] * (1 - cover) + 0.5f, 0.0f, 255.0f));
        }
        out->At(x, y) = Rgb(c[0], c[1], c[2]);
      }
    }
    for (int32_t i : blank) {
      const Tile& t = tiles_[i];
      const uint8_t s = t.state.load(std::memory_order_acquire);
      const ScreenPoint nw = v.ToScreen({t.left, t.top}), se = v.ToScreen({t.right, t.bottom});
      const int32_t x0 = std::max<int32_t>(0, static_cast<int32_t>(std::floor(nw.x + 0.5)));
      const int32_t x1 = std::min<int32_t>(v.width, static_cast<int32_t>(std::floor(se.x + 0.5)));
      const int32_t y0 = std::max<int32_t>(0, static_cast<int32_t>(std::floor(nw.y + 0.5)));
      const int32_t y1 = std::min<int32_t>(v.height, static_cast<int32_t>(std::floor(se.y + 0.5)));
      for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) {
          if (acc_.rgbw[size_t(4) * (size_t(y) * v.width + x) + 3] >= 0.5f) continue;
          out->At(x, y) = s == kUnreadable || level < kCacheFirstLevel ? HatchAt(x, y) : kPendingColour;
        }
    }
    return true;
  }
  PixelBuffer* out_ = nullptr;

  void DrawOutlines(const Viewport& v, PixelBuffer* out, RenderReport* report) {
    for (int32_t i : TilesIn(v.Ground())) {
      const Tile& t = tiles_[i];
      const ScreenPoint nw = v.ToScreen({t.left, t.top}), se = v.ToScreen({t.right, t.bottom});
      DrawBox(out, nw.x, nw.y, se.x - 1, se.y - 1, Rgb(0x60, 0x60, 0x60));
      report->labels.push_back({Label::Kind::kTileName, {nw.x + 4, nw.y + 14}, t.name});
    }
  }

  void DrawScaleBar(const Viewport& v, PixelBuffer* out, RenderReport* report) {
    // The round length (1, 2 or 5 × 10^k m) whose bar is 60 to 150 pixels.
    double length = 1;
    while (length / v.metresPerPixel < 60 && length < 1e7) {
      const double d = length;
      length = d * (std::round(d / std::pow(10.0, std::floor(std::log10(d) + 1e-9))) == 2 ? 2.5 : 2);
    }
    const double px = length / v.metresPerPixel;
    if (px > v.width - 20 || v.height < 30) return;
    const double x0 = 10, y = v.height - 12;
    FillBox(out, static_cast<int64_t>(x0) - 1, static_cast<int64_t>(y) - 3,
            static_cast<int64_t>(x0 + px) + 2, static_cast<int64_t>(y) + 4, Rgb(255, 255, 255));
    FillBox(out, static_cast<int64_t>(x0), static_cast<int64_t>(y) - 2,
            static_cast<int64_t>(x0 + px) + 1, static_cast<int64_t>(y) + 3, Rgb(0, 0, 0));
    const std::string text = length >= 1000 ? std::to_string(static_cast<int64_t>(length / 1000)) + " km"
                                            : std::to_string(static_cast<int64_t>(length)) + " m";
    report->labels.push_back({Label::Kind::kScaleBar, {x0 + px / 2, y - 6}, text});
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
  return impl_->Start(near, threads);
}
void CLibraryPicture::CancelOverviews() { impl_->CancelOverviews(); }
void CLibraryPicture::WaitForOverviews() { impl_->Wait(); }

OverviewProgress CLibraryPicture::Progress() const {
  OverviewProgress p;
  p.done = impl_->done_.load();
  p.total = TileCount();
  p.fromCache = impl_->fromCache_.load();
  p.finished = impl_->finished_.load();
  p.cancelled = impl_->cancelled_.load();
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
  if (v.metresPerPixel <= kNativeMetresPerPixel) {
    impl_->RenderNative(v, &buffer);
    done.tilesInView = static_cast<int32_t>(impl_->TilesIn(v.Ground()).size());
  } else {
    impl_->out_ = &buffer;
    impl_->RenderFar(v, options, &done);
    impl_->out_ = nullptr;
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
    *out = std::move(info);
    return true;
  }
  return false;
}

}  // namespace view
