// A GPS track on the library's grid: its track segments and routes as
// lines and its waypoints with their names, read from a GPX file
// (docs/formats/gpx.md).
#pragma once

#include <string>
#include <vector>

#include "geo/GeoStatus.h"
#include "geo/MapPlace.h"
#include "geo/Taiwan.h"

namespace geo {

struct TrackWaypoint {
  GridPoint at;
  std::string name;  // UTF-8, often empty
};

struct Track {
  // One line per track segment or route, in the order of the file. A point
  // within kTrackStep of the one kept before it on its line is left out:
  // what it adds is far below what paper shows at any scale, and the lines
  // then grow with the track's length, not with how often it was sampled.
  std::vector<std::vector<GridPoint>> lines;
  std::vector<TrackWaypoint> waypoints;

  bool empty() const { return lines.empty() && waypoints.empty(); }
};

inline constexpr double kTrackStep = 1.0;  // metres, a third of a map pixel

// Reads the GPX file's points onto the grid of the datum and zone (GPS
// latitude and longitude taken as TWD97). On failure the status names the
// rule and where (a point off the grid: that point's line and column);
// *out is written only on success.
GeoStatus ReadTrack(const char* path, Datum datum, int zone, Track* out);
// The same, in the one reading of the file: the track into *out unless it
// is null, and every point of the file (the ones the lines leave out too)
// into *extent unless it is null. Both are written only on success.
GeoStatus ReadTrack(const char* path, Datum datum, int zone, Track* out, TrackExtent* extent);

}  // namespace geo
