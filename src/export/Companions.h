// A map sink with text files beside its output: a world file, GDAL's
// .aux.xml, OziExplorer's .map. Each is written whole to a temporary when
// the map begins and put in place after the map was, so that when anything
// about the map fails none of them changes; only one whose rename fails a
// moment after the map's succeeded leaves the new map beside its earlier
// self, and the result is then a failure.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "compose/MapSink.h"
#include "platform/File.h"

struct CompanionFile {
  std::string path;
  std::string text;
};

class WithCompanions final : public MapSink {
 public:
  WithCompanions(std::unique_ptr<MapSink> map, std::vector<CompanionFile> files)
      : map_(std::move(map)), files_(std::move(files)), replacements_(files_.size()) {}

  bool Begin(int32_t width, int32_t height, const uint8_t* info) override;
  bool WriteRows(const uint8_t* rows, size_t bytes) override { return map_->WriteRows(rows, bytes); }
  bool Commit() override;
  Reason LastReason() const override {
    return reason_ != Reason::kNone ? reason_ : map_->LastReason();
  }
  uint64_t BytesWritten() const override { return map_->BytesWritten(); }
  size_t HeadRoom() const override { return map_->HeadRoom(); }
  int32_t MaxBandRows() const override { return map_->MaxBandRows(); }

 private:
  std::unique_ptr<MapSink> map_;
  std::vector<CompanionFile> files_;
  std::vector<platform::FileReplacement> replacements_;
  Reason reason_ = Reason::kNone;
};
