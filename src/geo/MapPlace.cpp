/*
 * Turns points into whole-metre map rectangles on a grid whose y grows northward. TrackExtent::Add
 * feeds each point to the four edge records and to a table of 100 m squares; TrackRectangle then
 * needs only the edges, while Strays measures from the edges to the squares. A single place goes
 * through PlaceOnGrid to a grid position, which PointRectangle can take as a corner or centre.
 */
#include "geo/MapPlace.h"

#include <cmath>

namespace geo {
namespace {

constexpr double kSquareMetres = 100;

// Metres to a whole metre within 32 bits; false beyond.
bool WholeMetres(double value, int32_t* out) {
  // Written as a negation so that NaN fails too; the limit stays below 2147483647, which keeps the
  // cast defined.
  if (!(std::fabs(value) < 2.0e9)) return false;
  *out = static_cast<int32_t>(value);
  return true;
}

// The rectangle of these whole-metre edges, when its sides fit 32 bits.
bool Rectangle(int32_t west, int32_t north, int64_t east, int64_t south, MapRect* out) {
  // Edges may lie near ±2.0e9, so a side can reach about 4.0e9 and has to be taken in 64 bits.
  const int64_t w = east - west, h = int64_t{north} - south;
  if (w > INT32_MAX || h > INT32_MAX) return false;
  *out = MapRect{west, north, static_cast<int32_t>(w), static_cast<int32_t>(h)};
  return true;
}

}  // namespace

int64_t TrackExtent::SquareKey(const GridPoint& at) {
  // Grid positions lie within a few thousand kilometres of the zone's
  // origin: 2^31 squares of 100 m either way is far more.
  const auto column = static_cast<int64_t>(std::floor(at.x / kSquareMetres));
  const auto row = static_cast<int64_t>(std::floor(at.y / kSquareMetres));
  // The mask keeps a negative row's sign bits out of the column's half: x 250, y -50 gives column
  // 2, row -1 and key 0x2FFFFFFFF.
  return (column << 32) ^ (row & 0xFFFFFFFF);
}

void TrackExtent::Extend(Extreme* edge, const GridPoint& at, const LatLon& written, double value,
                         double current, bool lower) {
  // A tie keeps the earlier point but ends its claim to the edge; a later point strictly further
  // out starts afresh with alone true.
  if (count_ > 1 && value == current) {
    edge->alone = false;
    return;
  }
  if (count_ == 1 || (lower ? value < current : value > current)) {
    *edge = {at, written, count_, true};
  }
}

void TrackExtent::Add(const GridPoint& at, const LatLon& written) {
  // Counted first, because Extend takes a count of 1 as the first point and stores the count as
  // the point's number.
  ++count_;
  Extend(&west_, at, written, at.x, west_.at.x, true);
  Extend(&east_, at, written, at.x, east_.at.x, false);
  Extend(&south_, at, written, at.y, south_.at.y, true);
  Extend(&north_, at, written, at.y, north_.at.y, false);
  auto [square, fresh] = squares_.try_emplace(SquareKey(at), Square{at, 0});
  ++square->second.points;
}

bool TrackExtent::Stray(const Extreme& edge, double* metres) const {
  if (!edge.alone || count_ < 2) return false;
  const int64_t own = SquareKey(edge.at);
  double nearest = INFINITY;
  for (const auto& [key, square] : squares_) {
    // Another point in its own square lies within 142 m of it.
    if (key == own && square.points > 1) return false;
    if (key == own) continue;
    nearest = std::fmin(nearest, std::hypot(square.at.x - edge.at.x, square.at.y - edge.at.y));
  }
  if (!(nearest > kStrayMetres)) return false;
  *metres = nearest;
  return true;
}

std::vector<StrayPoint> TrackExtent::Strays() const {
  std::vector<StrayPoint> strays;
  for (const Extreme* edge : {&west_, &east_, &south_, &north_}) {
    double metres = 0;
    if (!Stray(*edge, &metres)) continue;
    bool named = false;
    // A corner point can hold two edges, say west and south, and is listed once.
    for (const StrayPoint& s : strays) named = named || s.number == edge->number;
    if (!named) strays.push_back({edge->number, edge->written, metres});
  }
  return strays;
}

int TrackRectangle(const TrackExtent& track, double margin, MapRect* out) {
  if (track.empty()) return 0;
  int32_t x = 0, y = 0, e = 0, s = 0;
  if (!WholeMetres(std::floor(track.west() - margin), &x) ||
      !WholeMetres(std::ceil(track.north() + margin), &y) ||
      !WholeMetres(std::ceil(track.east() + margin), &e) ||
      !WholeMetres(std::floor(track.south() - margin), &s)) {
    return 0;
  }
  return Rectangle(x, y, e, s, out) ? 1 : 0;
}

GeoStatus PlaceOnGrid(const WrittenPoint& point, const Datum* datum, int zone, GridPoint* out,
                      bool* fromLatLon) {
  // Must precede the choice below, which would take a swapped pair such as 121, 25 for metres.
  if (GeoStatus order = PlainPairOrder(point); !order.ok()) return order;
  const bool latLon = !point.plainPair || CouldBeLatLon(point);
  GridPoint grid{point.first, point.second};
  if (latLon) {
    if (!datum) return {GeoReason::kDatumUnknown, Reason::kNone, 0, point.firstColumn};
    if (GeoStatus status = ToGrid({point.first, point.second}, *datum, zone, &grid); !status.ok()) {
      return status;
    }
  }
  *out = grid;
  if (fromLatLon) *fromLatLon = latLon;
  return {};
}

int PointRectangle(const GridPoint& at, int32_t w, int32_t h, bool centre, MapRect* out) {
  // With centre, x 1000 and w 501 give 749.5, rounded to a west edge of 750.
  const double x = centre ? at.x - w / 2.0 : at.x;
  const double y = centre ? at.y + h / 2.0 : at.y;
  int32_t west = 0, north = 0;
  if (!WholeMetres(std::round(x), &west) || !WholeMetres(std::round(y), &north)) return 0;
  *out = MapRect{west, north, w, h};
  return 1;
}

}  // namespace geo
