#include "output/BitmapSink.h"

#include <cstring>
#include <string>

#include "output/WorldFile.h"
#include "output/WriteMap.h"
#include "platform/File.h"
#include "tiles/Bitmap.h"
#include "tiles/BitmapInfo.h"

namespace {

// The file goes to a temporary that replaces the earlier map only when
// every band was written; the world file, written whole at the start, is
// put in place after it.
class BitmapSink final : public MapSink {
 public:
  BitmapSink(const char* path, const MapFrame& frame, bool worldFile)
      : path_(path), frame_(frame), worldFile_(worldFile) {}

  bool Begin(int32_t width, int32_t height, const uint8_t* info) override {
    pixelBytes_ = static_cast<uint64_t>(RowStride(width)) * static_cast<uint64_t>(height);
    uint8_t fileHeader[kFileHeaderSize];
    if (!MakeBitmapFileHeader(kInfoSize, pixelBytes_, fileHeader)) {
      reason_ = Reason::kMapTooLarge;
      return false;
    }
    std::memcpy(head_, fileHeader, kFileHeaderSize);
    // The first tile's header and palette; only the size is the map's own.
    std::memcpy(head_ + kFileHeaderSize, info, kInfoSize);
    SetInfoWidth(head_ + kFileHeaderSize, width);
    SetInfoHeight(head_ + kFileHeaderSize, height);
    if (!map_.Begin(path_.c_str())) return Failed(map_);
    if (!worldFile_) return true;
    const WorldFile world =
        MapWorldFile(frame_.rect, width, height, frame_.pixelWidth, frame_.pixelHeight);
    const std::string text = WorldFileText(world);
    if (!world_.Begin(WorldFilePath(path_).c_str()) || !world_.Write(text.data(), text.size())) {
      return Failed(world_);
    }
    return true;
  }

  bool WriteRows(const uint8_t* rows, size_t bytes) override {
    if (headDone_) return map_.Write(rows, bytes) || Failed(map_);
    // The head goes out in one write with the first band, in the room the
    // composition left before it.
    headDone_ = true;
    uint8_t* start = const_cast<uint8_t*>(rows) - kHeadBytes;
    std::memcpy(start, head_, kHeadBytes);
    return map_.Write(start, kHeadBytes + bytes) || Failed(map_);
  }

  bool Commit() override {
    if (!headDone_ && !map_.Write(head_, kHeadBytes)) return Failed(map_);
    // The map first: when it cannot be put in place, the world file is
    // abandoned with it.
    if (!map_.Commit()) return Failed(map_);
    if (worldFile_ && !world_.Commit()) return Failed(world_);
    return true;
  }

  Reason LastReason() const override { return reason_; }
  uint64_t BytesWritten() const override { return kHeadBytes + pixelBytes_; }
  size_t HeadRoom() const override { return kHeadBytes; }

 private:
  static constexpr size_t kHeadBytes = kFileHeaderSize + kInfoSize;

  bool Failed(const platform::FileReplacement& file) {
    reason_ = file.LastReason();
    return false;
  }

  std::string path_;
  MapFrame frame_;
  bool worldFile_;
  uint8_t head_[kHeadBytes] = {};
  bool headDone_ = false;
  uint64_t pixelBytes_ = 0;
  platform::FileReplacement map_;
  platform::FileReplacement world_;
  Reason reason_ = Reason::kNone;
};

}  // namespace

int MakeBitmapSink(const SinkRequest& request, SinkPlan* plan, Reason* /*reason*/) {
  const MapFrame& frame = request.frame;
  const bool worldFile = request.options.worldFile;
  plan->sink = std::make_unique<BitmapSink>(request.path, frame, worldFile);
  plan->files = {request.path};
  if (worldFile) plan->files.push_back(WorldFilePath(request.path));
  plan->size = {OutputSize::Unit::kBytes, BitmapFileBytes(frame), kAskAboveBitmapBytes};
  return 1;
}

uint64_t BitmapFileBytes(const MapFrame& frame) {
  return kFileHeaderSize + kInfoSize +
         static_cast<uint64_t>(RowStride(frame.width)) * static_cast<uint64_t>(frame.height);
}
