// A map's rectangle from a place, on the library's grid: a point and a size
// (its north-west corner or its centre), or every point of a GPS track and
// a margin. The front ends only parse the place and word the result.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "compose/MapRect.h"
#include "geo/GeoStatus.h"
#include "geo/PointText.h"
#include "geo/Taiwan.h"

namespace geo {

// A point that lies farther than this from every other point of its file
// is named when it widens the track's rectangle: one stray fix of a GPS
// receiver makes a map hundreds of kilometres wide.
inline constexpr double kStrayMetres = 10000;

// The margin round a track when a rectangle is fitted to it and none is
// given, metres.
inline constexpr double kTrackMarginMetres = 500.0;

struct StrayPoint {
  uint32_t number;   // its place among the file's points, from 1
  LatLon written;    // as the file gives it
  double metres;     // to the nearest other point of the file
};

// The box every point of a track spans, gathered one point at a time, in
// memory that grows with the ground the track covers, not with its points.
class TrackExtent {
 public:
  // The next point of the file, at its grid position.
  void Add(const GridPoint& at, const LatLon& written);
  bool empty() const { return count_ == 0; }

  double west() const { return west_.at.x; }
  double east() const { return east_.at.x; }
  double south() const { return south_.at.y; }
  double north() const { return north_.at.y; }

  // The points that alone hold an edge of the box (without each, the box
  // would be smaller) and lie more than kStrayMetres from every other
  // point, west, east, south and north in that order, each once. Their
  // distance is measured to one point of every 100 m square the rest of
  // the track passes through, so it may be up to 142 m short.
  std::vector<StrayPoint> Strays() const;

  // With TWD67: the points beyond the area its transformation holds for
  // (WithinTwd67Extent), and the first of them as written.
  uint32_t beyondTwd67 = 0;
  LatLon firstBeyondTwd67{0, 0};

 private:
  struct Extreme {
    GridPoint at{0, 0};
    LatLon written{0, 0};
    uint32_t number = 0;
    bool alone = false;  // no other point lies on this edge's line
  };
  // One point of each 100 m square a point fell in, and how many did.
  struct Square {
    GridPoint at;
    uint32_t points;
  };
  static int64_t SquareKey(const GridPoint& at);
  void Extend(Extreme* edge, const GridPoint& at, const LatLon& written, double value,
              double current, bool lower);
  bool Stray(const Extreme& edge, double* metres) const;

  uint32_t count_ = 0;
  Extreme west_, east_, south_, north_;
  std::unordered_map<int64_t, Square> squares_;
};

// The rectangle that holds every point of the track and margin metres on
// each side, outward to whole metres. Returns 0, *out untouched, for an
// empty track or a rectangle beyond 32-bit metres.
int TrackRectangle(const TrackExtent& track, double margin, MapRect* out);

// Where a point as written (geo/PointText.h) lies on the library's grid. A
// plain pair that cannot be latitude and longitude is the grid's own X Y in
// metres, refused when written the wrong way round (PlainPairOrder); any
// other point is latitude and longitude, put on the grid of *datum in zone
// (ToGrid's refusals), or refused with kDatumUnknown when datum is null.
// *fromLatLon (may be null) says which it was; the outputs are written only
// on success.
GeoStatus PlaceOnGrid(const WrittenPoint& point, const Datum* datum, int zone, GridPoint* out,
                      bool* fromLatLon = nullptr);

// The w × h metre rectangle whose north-west corner (or, with centre, whose
// centre) is at, the corner rounded to the nearest metre. Returns 0, *out
// untouched, beyond 32-bit metres.
int PointRectangle(const GridPoint& at, int32_t w, int32_t h, bool centre, MapRect* out);

}  // namespace geo
