// East and south edges from the grid that the tile names describe.
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <span>

#include "catalogue/Catalogue.h"
#include "platform/Path.h"
#include "tiles/TileLayout.h"

namespace {

constexpr float kNominalExtent = static_cast<float>(kTileMetres);

// The file name without its folder and its last extension, as the path
// splitter gives it, without copying.
std::string_view BaseNameOf(std::string_view path) {
  const std::string_view name = platform::FileNameOf(path);
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? name : name.substr(0, dot);
}

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// At most three characters of name from `from` on, read as a decimal:
// leading blanks, an optional sign, then digits up to the first other
// character. No digits give 0; three characters cannot overflow.
int32_t ReadField(std::string_view name, size_t from) {
  if (from >= name.size()) return 0;
  const std::string_view part = name.substr(from, 3);
  size_t i = 0;
  while (i < part.size() && IsSpace(part[i])) ++i;
  bool negative = false;
  if (i < part.size() && (part[i] == '+' || part[i] == '-')) negative = part[i++] == '-';
  int32_t value = 0;
  for (; i < part.size() && part[i] >= '0' && part[i] <= '9'; ++i)
    value = value * 10 + (part[i] - '0');
  return negative ? -value : value;
}

void ParseName(std::string_view path, int32_t* column, int32_t* row) {
  const std::string_view name = BaseNameOf(path);
  *column = ReadField(name, 1);
  *row = ReadField(name, 4);
}

// Appends value as printf's "%03d" writes it: a minus sign first, then
// zeros padding the whole to three characters.
char* Append03(char* out, int32_t value) {
  const uint32_t magnitude =
      value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
  const size_t count = static_cast<size_t>(end - digits);
  if (value < 0) *out++ = '-';
  for (size_t width = count + (value < 0 ? 1 : 0); width < 3; ++width) *out++ = '0';
  std::memcpy(out, digits, count);
  return out + count;
}

// A neighbour's name: "M%03d%03d" of column and row.
std::string_view NeighbourName(int32_t column, int32_t row, char (&text)[32]) {
  char* out = text;
  *out++ = 'M';
  out = Append03(out, column);
  out = Append03(out, row);
  return std::string_view(text, static_cast<size_t>(out - text));
}

// Every name that linking looks for: "M%03d%03d" of a column and a row from
// -99 to 1000 (a parsed field lies in -99..999, and one is added to it). The
// grid holds, for each such pair, 1 + the highest index of a record whose
// base name is exactly that text, or 0. Lookups then cost one array read,
// whatever the catalogue's size. It spans only the columns and rows that the
// names carry, so a library of a few hundred tiles needs a few hundred cells
// rather than the 1.2 million of the whole range.
class NeighbourGrid {
 public:
  ~NeighbourGrid() { std::free(cells_); }

  // False when memory is short.
  bool Build(std::span<const STBRecord> records) {
    const auto count = static_cast<int32_t>(records.size());
    for (int32_t j = 0; j < count; ++j) {
      ForEachPair(records[j], [&](int32_t column, int32_t row) {
        if (empty()) {
          lowColumn_ = highColumn_ = column;
          lowRow_ = highRow_ = row;
        }
        lowColumn_ = std::min(lowColumn_, column);
        highColumn_ = std::max(highColumn_, column);
        lowRow_ = std::min(lowRow_, row);
        highRow_ = std::max(highRow_, row);
      });
    }
    if (empty()) return true;
    cells_ = static_cast<int32_t*>(std::calloc(Rows() * Columns(), sizeof(int32_t)));
    if (!cells_) return false;
    for (int32_t j = 0; j < count; ++j) {
      // Ascending j: the highest wins.
      ForEachPair(records[j],
                  [&](int32_t column, int32_t row) { cells_[Cell(column, row)] = j + 1; });
    }
    return true;
  }

  // The highest index carrying the name of (column, row), or -1.
  int32_t Highest(int32_t column, int32_t row) const {
    if (empty() || column < lowColumn_ || column > highColumn_ || row < lowRow_ || row > highRow_) {
      return -1;
    }
    return cells_[Cell(column, row)] - 1;
  }

 private:
  static constexpr int32_t kLow = -99;
  static constexpr int32_t kHigh = 1000;

  // "M" and two numbers of three or four characters: at most two ways to
  // split a name, and each split that formats back to it is a pair.
  template <typename Visit>
  static void ForEachPair(const STBRecord& record, Visit visit) {
    const std::string_view name = BaseNameOf(RecordPath(record));
    if (name.size() < 7 || name.size() > 9 || name[0] != 'M') return;
    for (size_t first = 3; first <= 4; ++first) {
      int32_t column = 0, row = 0;
      if (name.size() - 1 - first < 3 || name.size() - 1 - first > 4) continue;
      if (!ParseCode(name.substr(1, first), &column)) continue;
      if (!ParseCode(name.substr(1 + first), &row)) continue;
      visit(column, row);
    }
  }

  bool empty() const { return lowColumn_ > highColumn_; }
  size_t Columns() const { return static_cast<size_t>(highColumn_ - lowColumn_ + 1); }
  size_t Rows() const { return static_cast<size_t>(highRow_ - lowRow_ + 1); }
  size_t Cell(int32_t column, int32_t row) const {
    return static_cast<size_t>(column - lowColumn_) * Rows() + static_cast<size_t>(row - lowRow_);
  }

  // Whether text is exactly what "%03d" writes for some value in range.
  static bool ParseCode(std::string_view text, int32_t* value) {
    size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    int32_t magnitude = 0;
    for (; i < text.size(); ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      magnitude = magnitude * 10 + (text[i] - '0');
    }
    const int32_t v = text[0] == '-' ? -magnitude : magnitude;
    if (v < kLow || v > kHigh) return false;
    char again[16];
    if (std::string_view(again, static_cast<size_t>(Append03(again, v) - again)) != text)
      return false;
    *value = v;
    return true;
  }

  int32_t* cells_ = nullptr;
  // The span of the names' pairs; empty (low above high) when none has one.
  int32_t lowColumn_ = 1, highColumn_ = 0, lowRow_ = 1, highRow_ = 0;
};

// The highest index after `after` whose base name is exactly `name`, or 0.
// Walks the records: only for when the grid could not be allocated.
int32_t LastByWalking(std::span<const STBRecord> records, int32_t after, std::string_view name) {
  for (auto j = static_cast<int32_t>(records.size()) - 1; j > after; --j) {
    if (BaseNameOf(RecordPath(records[j])) == name) return j;
  }
  return 0;
}

}  // namespace

int CTileCatalogue::ParseTileName(const char* pszPath, int32_t* pnColumn, int32_t* pnRow) {
  ParseName(pszPath, pnColumn, pnRow);
  return 1;
}

int CTileCatalogue::LinkNeighbours() {
  // Neighbour names are compared with case and only with later records, so
  // the neighbour is the highest index that carries the name, when that index
  // lies after the record ("the last one wins").
  NeighbourGrid grid;
  const bool gridded = grid.Build(m_records);
  const auto lastAfter = [&](int32_t i, int32_t column, int32_t row) -> int32_t {
    if (gridded) {
      const int32_t j = grid.Highest(column, row);
      return j > i ? j : 0;
    }
    char text[32];
    return LastByWalking(m_records, i, NeighbourName(column, row, text));
  };

  for (int32_t i = 0; i < Count(); ++i) {
    STBRecord& record = m_records[i];
    int32_t column = 0, row = 0;
    ParseName(RecordPath(record), &column, &row);
    // Column and row lie in -99..999, so adding 1 never overflows.
    if (const int32_t j = lastAfter(i, column + 1, row)) {
      record.nRightIndex = j;
      record.fRight = m_records[j].fLeft;
    }
    if (const int32_t j = lastAfter(i, column, row + 1)) {
      record.nBelowIndex = j;
      record.fBottom = m_records[j].fTop;
    }
    // An index once set is kept, with the edge taken from it, until a later
    // pass finds a neighbour again; only a record still without one gets the
    // nominal extent.
    if (record.nRightIndex == 0) record.fRight = record.fLeft + kNominalExtent;
    if (record.nBelowIndex == 0) record.fBottom = record.fTop - kNominalExtent;
  }
  return 1;
}

int CTileCatalogue::FindTileAt(float x, float y, int32_t* pnIndex) {
  LinkNeighbours();
  for (int32_t i = 0; i < Count(); ++i) {
    const STBRecord& r = m_records[i];
    // West and north edges belong to the tile, east and south ones do not.
    if (r.fLeft <= x && x < r.fRight && r.fBottom < y && y <= r.fTop) {
      *pnIndex = i;
      return 1;
    }
  }
  return 0;
}
