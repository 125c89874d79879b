// The four demo tiles that meet around X 304000, Y 2786000 (columns 93 and
// 94, rows 143 and 144), for the map command tests.
#pragma once

#include <vector>

#include "catalogue/Catalogue.h"
#include "support/TileBuilder.h"

namespace testsupport {

// Writes the tiles into dir and returns their records as a scan and
// neighbour linking leave them.
std::vector<STBRecord> WriteDemoTiles(const TempDir& dir);

}  // namespace testsupport
