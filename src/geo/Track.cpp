/*
 * Streams a GPX file point by point onto the grid, gathering lines, waypoints and extent in locals
 * that reach the caller only once the whole file has been read without error.
 */
#include "geo/Track.h"

#include <cmath>

#include "geo/Gpx.h"

namespace geo {

GeoStatus ReadTrack(const char* path, Datum datum, int zone, Track* out) {
  return ReadTrack(path, datum, zone, out, nullptr);
}

GeoStatus ReadTrack(const char* path, Datum datum, int zone, Track* out, TrackExtent* extent) {
  Track track;
  TrackExtent box;
  GpxReader reader(path);
  GpxPoint point;
  uint32_t segment = 0;
  while (reader.Next(&point)) {
    GridPoint at;
    GeoStatus status = ToGrid({point.latitude, point.longitude}, datum, zone, &at);
    if (!status.ok()) {
      status.line = point.line;
      status.column = point.column;
      return status;
    }
    if (extent) {
      const LatLon written{point.latitude, point.longitude};
      box.Add(at, written);
      // The increment stands last so that it counts only TWD67 points beyond the extent; its old
      // value of 0 picks out the first.
      if (datum == Datum::kTwd67 && !WithinTwd67Extent(written) && box.beyondTwd67++ == 0) {
        box.firstBeyondTwd67 = written;
      }
    }
    if (!out) continue;
    if (point.kind == GpxPoint::Kind::kWaypoint) {
      track.waypoints.push_back({at, std::move(point.name)});
      continue;
    }
    // The empty test is needed because the first point's segment may equal the initial 0.
    if (track.lines.empty() || point.segment != segment) {
      track.lines.emplace_back();
      segment = point.segment;
    }
    std::vector<GridPoint>& line = track.lines.back();
    // Measured from the last point kept: with steps of 0.4 m along a straight line, those at 0.4
    // and 0.8 are dropped and 1.2 is kept.
    if (!line.empty() && std::hypot(at.x - line.back().x, at.y - line.back().y) < kTrackStep) {
      continue;
    }
    line.push_back(at);
  }
  if (!reader.status().ok()) return reader.status();
  if (out) *out = std::move(track);
  if (extent) *extent = std::move(box);
  return {};
}

}  // namespace geo
