// East and south edges from the grid that the tile names describe.
#include <cstdio>

#include "catalogue/Catalogue.h"
#include "catalogue/RecordIndex.h"

namespace {

constexpr float kNominalExtent = 3251.0f;  // metres, one tile's side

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
  for (; i < part.size() && part[i] >= '0' && part[i] <= '9'; ++i) value = value * 10 + (part[i] - '0');
  return negative ? -value : value;
}

void ParseName(std::string_view path, int32_t* column, int32_t* row) {
  const std::string_view name = catalogue::BaseNameOf(path);
  *column = ReadField(name, 1);
  *row = ReadField(name, 4);
}

// The highest index after `after` whose base name is exactly `name`, or 0.
// Walks the records: only for when the index could not be built.
int32_t LastByWalking(const STBRecord* records, int32_t count, int32_t after, std::string_view name) {
  for (int32_t j = count - 1; j > after; --j) {
    if (catalogue::BaseNameOf(RecordPath(records[j])) == name) return j;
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
  catalogue::RecordIndex names(catalogue::BaseNameOf, /*foldCase=*/false);
  const bool indexed = names.Build(m_pSTBRecords, m_nSTBCount, 0);
  const auto lastAfter = [&](int32_t i, std::string_view name) -> int32_t {
    if (!indexed) return LastByWalking(m_pSTBRecords, m_nSTBCount, i, name);
    int32_t lowest = 0, highest = 0;
    return names.Find(name, &lowest, &highest) && highest > i ? highest : 0;
  };

  for (int32_t i = 0; i < m_nSTBCount; ++i) {
    STBRecord& record = m_pSTBRecords[i];
    int32_t column = 0, row = 0;
    ParseName(RecordPath(record), &column, &row);
    // Column and row lie in -99..999, so each name fits and never overflows.
    char east[16], south[16];
    std::snprintf(east, sizeof east, "M%03d%03d", column + 1, row);
    std::snprintf(south, sizeof south, "M%03d%03d", column, row + 1);

    if (const int32_t j = lastAfter(i, east)) {
      record.nRightIndex = j;
      record.fRight = m_pSTBRecords[j].fLeft;
    }
    if (const int32_t j = lastAfter(i, south)) {
      record.nBelowIndex = j;
      record.fBottom = m_pSTBRecords[j].fTop;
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
  for (int32_t i = 0; i < m_nSTBCount; ++i) {
    const STBRecord& r = m_pSTBRecords[i];
    // West and north edges belong to the tile, east and south ones do not.
    if (r.fLeft <= x && x < r.fRight && r.fBottom < y && y <= r.fTop) {
      *pnIndex = i;
      return 1;
    }
  }
  return 0;
}
