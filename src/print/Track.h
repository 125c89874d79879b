// A GPS track as a sheet draws it: its track segments and routes as lines
// and its waypoints with their names, on the library's grid.
#pragma once

#include <string>
#include <vector>

#include "geo/GeoStatus.h"
#include "geo/Taiwan.h"
#include "print/Sheet.h"

namespace print {

struct TrackWaypoint {
  geo::GridPoint at;
  std::string name;  // UTF-8, often empty
};

struct Track {
  // One line per track segment or route, in the order of the file. A point
  // within kTrackStep of the one kept before it on its line is left out:
  // what it adds is far below what paper shows at any scale, and the lines
  // then grow with the track's length, not with how often it was sampled.
  std::vector<std::vector<geo::GridPoint>> lines;
  std::vector<TrackWaypoint> waypoints;

  bool empty() const { return lines.empty() && waypoints.empty(); }
};

inline constexpr double kTrackStep = 1.0;  // metres, a third of a map pixel

// Reads the GPX file's points onto the grid of the datum and zone (GPS
// latitude and longitude taken as TWD97). On failure the status names the
// rule and where (a point off the grid: that point's line and column);
// *out is written only on success.
geo::GeoStatus ReadTrack(const char* path, geo::Datum datum, int zone, Track* out);

// Whether some point of the track lies outside the ground.
bool TrackLeaves(const Track& track, const Ground& ground);

// The lines in red and the waypoints as marks with their names, clipped to
// the frame: content-stream text, appended to *content (a long track's
// text is the largest part of a sheet's drawing: it is not copied).
void DrawTrack(const SheetLayout& layout, const Ground& ground, const Track& track,
               std::string* content);

}  // namespace print
