// Where a map's bands begin and end. A map is composed and written in
// horizontal bands, south first as the bitmap file stores its rows; every
// tile is read once for each band its window meets, so the edges go where
// they cut through the fewest windows.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Canvas rows [begin, end), counted from the map's north edge.
struct RowSpan {
  int32_t begin, end;
};

// Splits the rows [0, height) into bands of at most maxRows (at least 1),
// listed south first, given the rows each tile's window covers. Each edge is
// placed, among the rows the band may end on, where the fewest windows are
// cut, and of those as far north as possible; but never where it would cut a
// window a second time, so that windows no taller than maxRows meet at most
// two bands. Empty for a height of 0.
std::vector<RowSpan> PlanBands(std::span<const RowSpan> windows, int32_t height, int32_t maxRows);
