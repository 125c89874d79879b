#include "catalogue/Overlaps.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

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

  // Each usable record's folder text (platform::FolderText), measured once;
  // an unusable record's stays empty, and nothing looks at it.
  std::vector<std::string_view> folders(records.size());
  bool oneFolder = true;
  std::string_view only;
  size_t usable = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    if (!Usable(records[i])) continue;
    const std::string_view path = RecordPath(records[i]);
    folders[i] = path.substr(0, path.size() - platform::FileNameOf(path).size());
    if (usable++ == 0) only = folders[i];
    oneFolder = oneFolder && folders[i] == only;
  }
  // A library of one folder (a first scan's) lies over no other folder.
  if (oneFolder) return found;

  // The usable records by the grid cell of their corner: an open-addressed
  // table of cells, at most half full, each the head of a chain through
  // `next` (-1 ends it).
  struct Slot {
    uint64_t cell;
    int32_t head;  // -1: free
  };
  size_t slots = 16;
  while (slots < 2 * usable) slots *= 2;
  std::vector<Slot> table(slots, Slot{0, -1});
  std::vector<int32_t> next(records.size(), -1);
  const auto slotOf = [&](uint64_t cell) -> Slot& {
    // Fibonacci hashing spreads neighbouring cells over the table.
    size_t at = static_cast<size_t>((cell * 0x9E3779B97F4A7C15ull) >> 32) & (slots - 1);
    while (table[at].head != -1 && table[at].cell != cell) at = (at + 1) & (slots - 1);
    return table[at];
  };
  for (size_t i = 0; i < records.size(); ++i) {
    if (!Usable(records[i])) continue;
    const uint64_t cell = Cell(Column(records[i]), Row(records[i]));
    Slot& slot = slotOf(cell);
    slot.cell = cell;
    next[i] = slot.head;
    slot.head = static_cast<int32_t>(i);
  }

  for (size_t i = first; i < records.size(); ++i) {
    const STBRecord& tile = records[i];
    if (!Usable(tile)) continue;
    bool over = false;
    // A tile at most a tile and a half across meets corners two cells away.
    for (int64_t dc = -2; dc <= 2 && !over; ++dc) {
      for (int64_t dr = -2; dr <= 2 && !over; ++dr) {
        for (int32_t j = slotOf(Cell(Column(tile) + dc, Row(tile) + dr)).head; j != -1 && !over;
             j = next[static_cast<size_t>(j)]) {
          over = folders[static_cast<size_t>(j)] != folders[i] &&
                 SharesGround(tile, records[static_cast<size_t>(j)]);
        }
      }
    }
    if (over) found.push_back(static_cast<int32_t>(i));
  }
  return found;
}
