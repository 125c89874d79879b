// The four demo tiles that meet around X 304000, Y 2786000 (columns 93 and
// 94, rows 143 and 144), for the map command tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/Catalogue.h"
#include "support/TileBuilder.h"

namespace testsupport {

// Writes the tiles into dir and returns their records as a scan and
// neighbour linking leave them.
std::vector<STBRecord> WriteDemoTiles(const TempDir& dir);

// The map of the rectangle composed in this process from the records,
// written to path and read back, for comparison; empty when it failed.
std::vector<uint8_t> ComposedMap(const std::vector<STBRecord>& records, const std::string& path,
                                 int32_t x, int32_t y, int32_t w, int32_t h);

}  // namespace testsupport
