// A GPS track as a sheet draws it: its lines in red and its waypoints with
// their names, cut at the frame.
#pragma once

#include <string>

#include "geo/Track.h"
#include "print/Sheet.h"

namespace print {

// Whether some point of the track lies outside the ground.
bool TrackLeaves(const geo::Track& track, const Ground& ground);

// The lines in red and the waypoints as marks with their names, clipped to
// the frame: content-stream text, appended to *content (a long track's
// text is the largest part of a sheet's drawing: it is not copied).
void DrawTrack(const SheetLayout& layout, const Ground& ground, const geo::Track& track,
               std::string* content);

}  // namespace print
