#include "compose/Coverage.h"

#include <algorithm>
#include <new>
#include <vector>

namespace {

// One side of a rectangle met by a sweep from west to east: at column x, the
// rows [y0, y1) gain (+1) or lose (-1) one covering rectangle.
struct Edge {
  int64_t x;
  int32_t y0, y1;  // indices into the sorted distinct rows
  int32_t delta;
};

// Over the intervals between sorted distinct rows: how many rectangles cover
// each node's whole range, and how many rows under it are covered.
class CoverTree {
 public:
  explicit CoverTree(const std::vector<int64_t>& rows)
      : rows_(rows), count_(4 * rows.size()), covered_(4 * rows.size()) {}

  void Add(int32_t lo, int32_t hi, int32_t delta) { Add(1, 0, Leaves(), lo, hi, delta); }
  int64_t Covered() const { return covered_[1]; }

 private:
  int32_t Leaves() const { return static_cast<int32_t>(rows_.size()) - 1; }

  void Add(size_t node, int32_t l, int32_t r, int32_t lo, int32_t hi, int32_t delta) {
    if (hi <= l || r <= lo) return;
    if (lo <= l && r <= hi) {
      count_[node] += delta;
    } else {
      const int32_t mid = l + (r - l) / 2;
      Add(2 * node, l, mid, lo, hi, delta);
      Add(2 * node + 1, mid, r, lo, hi, delta);
    }
    if (count_[node] > 0) {
      covered_[node] = rows_[static_cast<size_t>(r)] - rows_[static_cast<size_t>(l)];
    } else if (r - l == 1) {
      covered_[node] = 0;
    } else {
      covered_[node] = covered_[2 * node] + covered_[2 * node + 1];
    }
  }

  const std::vector<int64_t>& rows_;
  std::vector<int32_t> count_;
  std::vector<int64_t> covered_;
};

int Sweep(std::span<const PixelRect> rects, uint64_t* pixels) {
  std::vector<int64_t> rows;
  std::vector<Edge> edges;
  for (const PixelRect& r : rects) {
    if (r.x0 >= r.x1 || r.y0 >= r.y1) continue;
    rows.push_back(r.y0);
    rows.push_back(r.y1);
  }
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  const auto index = [&](int64_t y) {
    return static_cast<int32_t>(std::lower_bound(rows.begin(), rows.end(), y) - rows.begin());
  };
  for (const PixelRect& r : rects) {
    if (r.x0 >= r.x1 || r.y0 >= r.y1) continue;
    edges.push_back({r.x0, index(r.y0), index(r.y1), +1});
    edges.push_back({r.x1, index(r.y0), index(r.y1), -1});
  }
  if (edges.empty()) {
    *pixels = 0;
    return 1;
  }
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.x < b.x; });

  CoverTree tree(rows);
  uint64_t total = 0;
  int64_t x = edges.front().x;
  for (const Edge& e : edges) {
    total += static_cast<uint64_t>(tree.Covered()) * static_cast<uint64_t>(e.x - x);
    x = e.x;
    tree.Add(e.y0, e.y1, e.delta);
  }
  *pixels = total;
  return 1;
}

}  // namespace

int CoveredPixels(std::span<const PixelRect> rects, uint64_t* pixels) {
  // The vectors are the only allocations; the core reports memory as a result.
  try {
    return Sweep(rects, pixels);
  } catch (const std::bad_alloc&) {
    return 0;
  }
}
