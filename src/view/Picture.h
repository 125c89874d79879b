// The tile library as one picture: any viewport of the catalogue rendered
// into a pixel buffer, from the whole library fitted in the window down to
// one screen pixel per map pixel and closer (map pixels as blocks).
//
// At the native scale (view/Viewport.h) with the north-west corner on whole
// metres, the picture's pixels are the map's own: those of the map of the
// same rectangle (W = ⌈width × 3251 / 1024⌉ metres, H likewise), composed
// by the same transfer, in the colours of the first marked tile that loads,
// as compose does it. Closer, each map pixel is a block. Farther, each
// screen pixel is the mean colour of the map pixels it covers, drawn from
// overview levels (view/Overviews.h): level k holds each tile at 1024 / 2^k
// pixels, each the mean of 2^k × 2^k of its pixels, and a view takes the
// finest level whose pixels are no larger than its own.
//
// Ground no catalogued tile covers is kNoTileColour; a catalogued tile that
// cannot be read now is hatched (kHatchColour on kUnreadableColour) and
// TileAt gives its reason; a tile whose overview is still being built is
// kPendingColour until it is ready. A catalogued folder that is gone now
// (renamed, removed, a share that went away) has every tile of it drawn
// and reported as one that cannot be read, until the folder is back. The files are read as they are now: a
// tile replaced since the scan shows what it holds, as its map would.
//
// Threads: Render, TileAt and the overview calls are made from one thread
// (the window's); overviews are built on worker threads of their own, and
// Render never waits for them unless told to.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "catalogue/Catalogue.h"
#include "platform/Reason.h"
#include "tiles/TileLayout.h"
#include "view/PixelBuffer.h"
#include "view/Viewport.h"

namespace view {

// Tile outlines and names are drawn at this scale and closer (a tile 320
// pixels wide or more).
inline constexpr double kOutlineMetresPerPixel = double{kTileMetres} / 320.0;

// Text the front end writes over the buffer in its own font, for the core
// draws no glyphs: tile names, the scale bar's length, waypoint names,
// sheet numbers. `at` is the text's left end on its baseline... except for
// a centred kind, whose middle it is.
struct Label {
  enum class Kind : uint8_t {
    kTileName,     // left end, a few pixels inside the tile's north-west corner
    kScaleBar,     // centred over the bar
    kWaypoint,     // left end, beside the point's mark
    kSheetNumber,  // centred in the sheet's outline
    kGridValue,    // left end, the km value of a grid line at the output's edge
  };
  Kind kind = Kind::kTileName;
  ScreenPoint at;
  std::string text;  // UTF-8
};

// The overview level a view at this scale is drawn from: the finest whose
// pixels are no larger than the view's, 0 (the tiles themselves) at the
// native scale and closer, at most kCacheLastLevel (view/OverviewCache.h).
int32_t OverviewLevel(double metresPerPixel);

struct RenderOptions {
  bool outlines = true;  // tile outlines and names, at kOutlineMetresPerPixel and closer
  bool scaleBar = true;  // bottom left, a round length of 60 to 150 pixels
  // Read now whatever the view needs that is not in memory (tessary-cli
  // view, tests). Without it, what is missing is drawn pending, handed to
  // the workers, and the report says to render again.
  bool wait = false;
};

struct RenderReport {
  // Every tile in view was drawn from its data. When false, render again
  // once Generation() has moved.
  bool complete = true;
  int32_t level = 0;  // the overview level drawn from; 0 the tiles themselves
  int32_t tilesInView = 0;
  std::vector<Label> labels;
};

enum class TileState : uint8_t {
  kPending,     // not read yet
  kReady,       // its overviews are built
  kUnreadable,  // the file did not load: reason says why
};

struct TileInfo {
  int32_t index = 0;  // the record's index in the catalogue
  std::string path;
  std::string name;  // the file's name without its folder and extension, "M093143"
  GroundBox extent;  // the record's edges
  TileState state = TileState::kPending;
  Reason reason = Reason::kNone;  // with kUnreadable
};

struct OverviewProgress {
  int32_t done = 0;       // tiles whose overviews exist (read, built or unreadable)
  int32_t total = 0;      // tiles in the catalogue
  int32_t fromCache = 0;  // of done, those the cache file gave
  bool finished = false;  // every tile done and the cache written (or not wanted)
  bool cancelled = false;
  // Tiles that cannot be read now: files that did not load, and every tile
  // of a folder that is gone.
  int32_t unreadable = 0;
};

// What a map window asks its picture on a timer, and when it draws again.
// The workers draw nothing on screen: the window polls them often while a
// frame still waits for tiles or overviews, and seldom once everything is
// drawn, then only to see a folder go or come back. Both windows keep one.
inline constexpr int kBusyPollMs = 50;
inline constexpr int kIdlePollMs = 500;

class FramePoll {
 public:
  // A new picture: nothing of it seen yet, polled often.
  void NewPicture() {
    generation_ = 0;
    finished_ = false;
  }
  // A poll's answer: whether a frame must be drawn again because the
  // workers made something new (a tile a frame waited for, a file found
  // changed since it was drawn) or a folder went or came back.
  bool Changed(const OverviewProgress& progress, uint64_t generation) {
    const bool changed = generation != generation_ || progress.unreadable != unreadable_;
    generation_ = generation;
    unreadable_ = progress.unreadable;
    finished_ = progress.finished;
    return changed;
  }
  // A frame drawn, and whether it showed everything it asked for.
  void Drawn(bool complete) { complete_ = complete; }
  // How often to poll now.
  int IntervalMs() const { return finished_ && complete_ ? kIdlePollMs : kBusyPollMs; }

 private:
  uint64_t generation_ = 0;
  int32_t unreadable_ = 0;
  bool finished_ = false;
  bool complete_ = true;
};

// How often the folders are probed once the overviews have started.
inline constexpr int32_t kFolderCheckMs = 2000;

class CLibraryPicture {
 public:
  // Takes a copy of the records (paths and edges), so the catalogue may
  // change afterwards; a new catalogue wants a new picture. cachePath is
  // the overview cache file (view/OverviewCache.h), "" for none.
  CLibraryPicture(std::span<const STBRecord> records, std::string cachePath);
  ~CLibraryPicture();  // cancels the workers and waits for them
  CLibraryPicture(const CLibraryPicture&) = delete;
  CLibraryPicture& operator=(const CLibraryPicture&) = delete;

  // The union of the records' extents; empty for an empty catalogue.
  GroundBox Extent() const;
  int32_t TileCount() const;

  // Builds every tile's overviews on `threads` worker threads (at least
  // 1), the tiles nearest `near` first, taking from the cache file those
  // whose tile files are as it saw them, and writes the cache file anew
  // when anything was built.
  // A cache that is missing, of another version, truncated or damaged is
  // rebuilt silently; an entry whose tile file changed (length or time) is
  // built again. Returns false when the workers could not start (memory);
  // a second call while they run does nothing and returns true.
  bool StartOverviews(GroundPoint near, int32_t threads = 2);
  // Asks the workers to stop after the tile each holds, and waits for them.
  // What was built stays in memory; the cache file is left as it was.
  void CancelOverviews();
  // Waits for the workers to finish (tests, tessary-cli).
  void WaitForOverviews();
  // Rewrites the cache file when tiles were built outside the workers
  // since it was read (a render that waited, as tessary-cli's does), the
  // cache's other entries kept. Nothing while the workers run.
  void SaveOverviews();
  OverviewProgress Progress() const;
  // Probes each catalogued folder once: a folder gone since the last probe
  // has its tiles taken as unreadable, one that is back has them shown
  // again, and Generation() moves. From StartOverviews on a thread of the
  // picture's own does it every kFolderCheckMs, so that a probe that waits
  // on a network never holds the window; any thread may call it.
  void CheckFolders();
  // Moves whenever a tile became ready or unreadable: the window's cue to
  // render again.
  uint64_t Generation() const;

  // Renders the view into *out, resized to its size. Returns 0, *out and
  // *report untouched, for a view that is not Valid() or when memory is
  // short. report may be null.
  int Render(const Viewport& v, const RenderOptions& options, PixelBuffer* out,
             RenderReport* report = nullptr);

  // The first catalogued tile (in catalogue order) whose extent holds g; on
  // false *out is untouched.
  bool TileAt(GroundPoint g, TileInfo* out) const;

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace view
