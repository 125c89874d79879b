#include "catalogue/Overlaps.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/Path.h"

namespace {

bool Usable(const STBRecord& r) {
  const float edges[] = {r.fLeft, r.fTop, r.fRight, r.fBottom};
  for (const float e : edges) {
    if (!std::isfinite(e)) return false;
  }
  const double width = double{r.fRight} - r.fLeft, height = double{r.fTop} - r.fBottom;
  return width > 0 && height > 0 && width <= 1.5 * kTileMetres && height <= 1.5 * kTileMetres &&
         std::fabs(double{r.fLeft}) < 1e9 && std::fabs(double{r.fTop}) < 1e9;
}

// The grid cell of a record's north-west corner.
uint64_t Cell(int64_t column, int64_t row) {
  return (static_cast<uint64_t>(column) << 32) ^ static_cast<uint32_t>(row);
}
int64_t Column(const STBRecord& r) {
  return static_cast<int64_t>(std::floor(double{r.fLeft} / kTileMetres));
}
int64_t Row(const STBRecord& r) {
  return static_cast<int64_t>(std::floor(double{r.fTop} / kTileMetres));
}

}  // namespace

bool SharesGround(const STBRecord& a, const STBRecord& b) {
  const double west = std::max<double>(a.fLeft, b.fLeft), east = std::min<double>(a.fRight, b.fRight);
  const double south = std::max<double>(a.fBottom, b.fBottom), north = std::min<double>(a.fTop, b.fTop);
  return east - west > kOverlapMetres && north - south > kOverlapMetres;
}

std::vector<int32_t> RecordsOverOtherFolders(std::span<const STBRecord> records, size_t first) {
  std::vector<int32_t> found;
  if (first >= records.size()) return found;
  std::unordered_map<uint64_t, std::vector<int32_t>> cells;
  for (size_t i = 0; i < records.size(); ++i) {
    if (Usable(records[i])) {
      cells[Cell(Column(records[i]), Row(records[i]))].push_back(static_cast<int32_t>(i));
    }
  }
  for (size_t i = first; i < records.size(); ++i) {
    const STBRecord& tile = records[i];
    if (!Usable(tile)) continue;
    const std::string folder = platform::FolderText(RecordPath(tile));
    bool over = false;
    // A tile at most a tile and a half across meets corners two cells away.
    for (int64_t dc = -2; dc <= 2 && !over; ++dc) {
      for (int64_t dr = -2; dr <= 2 && !over; ++dr) {
        const auto cell = cells.find(Cell(Column(tile) + dc, Row(tile) + dr));
        if (cell == cells.end()) continue;
        for (const int32_t j : cell->second) {
          const STBRecord& other = records[static_cast<size_t>(j)];
          if (SharesGround(tile, other) && platform::FolderText(RecordPath(other)) != folder) {
            over = true;
            break;
          }
        }
      }
    }
    if (over) found.push_back(static_cast<int32_t>(i));
  }
  return found;
}
