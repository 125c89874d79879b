/*
 * Composes a map with a caller-chosen band height and reports each band back. Both entry points
 * prepare a MapComposition and, if that fails, return its report before a sink is touched.
 * Otherwise they wrap the real sink in BandedSink, which forwards every call except MaxBandRows,
 * answered from the test's Bands.
 */
#include "support/BandedMap.h"

#include "output/BitmapSink.h"
#include "output/WriteMap.h"

namespace testsupport {
namespace {

// The bitmap sink, in bands of the test's height, telling the test of each.
class BandedSink final : public MapSink {
 public:
  BandedSink(MapSink& sink, const Bands& bands) : sink_(sink), bands_(bands) {}

  bool Begin(int32_t width, int32_t height, const uint8_t* info) override {
    return sink_.Begin(width, height, info);
  }
  bool WriteRows(const uint8_t* rows, size_t bytes) override {
    // A failed write returns here, so done runs only for bands the inner sink accepted and band_
    // counts just those.
    if (!sink_.WriteRows(rows, bytes)) return false;
    if (bands_.done) bands_.done(band_);
    ++band_;
    return true;
  }
  bool Commit() override { return sink_.Commit(); }
  Reason LastReason() const override { return sink_.LastReason(); }
  uint64_t BytesWritten() const override { return sink_.BytesWritten(); }
  size_t HeadRoom() const override { return sink_.HeadRoom(); }
  int32_t MaxBandRows() const override { return bands_.rows; }

 private:
  // Both references are borrowed: the sink and the Bands must outlive this wrapper.
  MapSink& sink_;
  const Bands& bands_;
  int32_t band_ = 0;
};

}  // namespace

MapReport ComposeInBands(CTileCatalogue& catalogue, const MapRect& rect, MapSink& sink,
                         const Bands& bands) {
  MapComposition map(catalogue, rect);
  if (!map.Prepare()) return map.TakeReport();
  BandedSink banded(sink, bands);
  map.ComposeInto(banded);
  return map.TakeReport();
}

MapReport WriteBitmapInBands(CTileCatalogue& catalogue, const MapRect& rect, const char* path,
                             const Bands& bands) {
  MapComposition map(catalogue, rect);
  if (!map.Prepare()) return map.TakeReport();
  MapOptions options;
  options.worldFile = bands.worldFile;
  // Declared before the wrapper, so the sink it holds is still there while the wrapper is in use.
  SinkPlan plan;
  MakeBitmapSink(SinkRequest{path, map.Frame(), options}, &plan, nullptr);
  BandedSink sink(*plan.sink, bands);
  map.ComposeInto(sink);
  return map.TakeReport();
}

}  // namespace testsupport
