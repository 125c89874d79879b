/*
 * Writes a two-by-two block of demo tiles with matching records, and composes a map from such
 * records into a file whose bytes are handed back.
 */
#include "support/DemoTiles.h"

#include "compose/Compose.h"
#include "output/WriteMap.h"
#include "demo/DemoLibrary.h"
#include "support/CatalogueSupport.h"

namespace testsupport {

std::vector<STBRecord> WriteDemoTiles(const TempDir& dir) {
  std::vector<STBRecord> records;
  // Records come out column by column: (93,143), (93,144), (94,143), (94,144).
  for (int column : {93, 94}) {
    for (int row : {143, 144}) {
      std::vector<uint8_t> bytes;
      demo::BuildTile(column, row, &bytes);
      const std::string path = dir / demo::TileName(column, row);
      WriteBytes(path, bytes);
      STBRecord r = MakeRecord(path, static_cast<float>(demo::ColumnLeft(column)),
                               static_cast<float>(demo::RowTop(row)));
      // Far edges are the next column's left and the next row's top, so adjoining tiles share
      // exactly the same value.
      r.fRight = static_cast<float>(demo::ColumnLeft(column + 1));
      r.fBottom = static_cast<float>(demo::RowTop(row + 1));
      records.push_back(r);
    }
  }
  return records;
}

std::vector<uint8_t> ComposedMap(const std::vector<STBRecord>& records, const std::string& path,
                                 int32_t x, int32_t y, int32_t w, int32_t h) {
  CTileCatalogue catalogue(nullptr, "");
  SetRecords(catalogue, records);
  // An empty result means the map was not written.
  if (!WriteMap(catalogue, {x, y, w, h}, path.c_str()).Written()) return {};
  return ReadBytes(path);
}

}  // namespace testsupport
