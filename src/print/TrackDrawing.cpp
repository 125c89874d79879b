/*
 * Tests a track against the ground's rectangle and turns it into PDF drawing operators. DrawTrack
 * appends to the caller's string, mapping grid points through PageX and PageY; lines come first,
 * so waypoint marks and names lie over them.
 */
#include "print/TrackDrawing.h"

#include "print/PdfText.h"

namespace print {

bool TrackLeaves(const geo::Track& track, const Ground& g) {
  auto outside = [&g](const geo::GridPoint& p) {
    // x and y are the ground's north-west corner, so it extends down to y - height; a point
    // exactly on an edge counts as inside.
    return p.x < g.x || p.x > g.x + g.width || p.y > g.y || p.y < g.y - g.height;
  };
  for (const auto& line : track.lines) {
    for (const geo::GridPoint& p : line) {
      if (outside(p)) return true;
    }
  }
  for (const geo::TrackWaypoint& w : track.waypoints) {
    if (outside(w.at)) return true;
  }
  return false;
}

void DrawTrack(const SheetLayout& l, const Ground& g, const geo::Track& track,
               std::string* content) {
  if (track.empty()) return;
  std::string& s = *content;
  // The clip and pen settings last until the closing Q, which must stay paired with this q.
  s += "q " + Num(l.mapX) + " " + Num(l.mapY) + " " + Num(l.mapWidth) + " " + Num(l.mapHeight) +
       " re W n\n0.85 0 0.2 RG 1.2 w 1 J 1 j\n";
  for (const auto& line : track.lines) {
    // A line of one point shows as a dot: round caps on a segment of no length.
    for (size_t i = 0; i < line.size() || i < 2; ++i) {
      const geo::GridPoint& p = line[i < line.size() ? i : 0];
      s += Num(PageX(l, g, p.x)) + " " + Num(PageY(l, g, p.y)) + (i == 0 ? " m\n" : " l\n");
    }
    s += "S\n";
  }
  // Waypoints: a ringed dot, its name to the right on a white ground.
  constexpr double kSize = 6, kRadius = 1.8;
  for (const geo::TrackWaypoint& w : track.waypoints) {
    const double x = PageX(l, g, w.at.x), y = PageY(l, g, w.at.y);
    s += "0.85 0 0.2 rg 1 G 0.5 w " + Num(x - kRadius) + " " + Num(y - kRadius) + " " +
         Num(2 * kRadius) + " " + Num(2 * kRadius) + " re B\n";
    if (w.name.empty()) continue;
    const double width = TextWidth(w.name, kSize);
    // The white box must precede the text, and 0 g restores black fill for it. The box starts at x
    // + 2.8, the name at x + 3.8.
    s += "1 g " + Num(x + kRadius + 1) + " " + Num(y - 2.5) + " " + Num(width + 2) + " " +
         Num(kSize + 1.5) + " re f 0 g\n";
    s += Text(x + kRadius + 2, y - 1.5, kSize, w.name, Align::kLeft);
  }
  s += "Q\n";
}

}  // namespace print
