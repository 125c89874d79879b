// The whole map in memory as one picture block, the plain procedure that
// the tests and benchmarks hold the banded map generation against: a canvas
// that carries a tile's header and palette, and the real transfer into it.
#pragma once

#include <cstdint>

#include "platform/Memory.h"
#include "tiles/STBFile.h"

namespace testsupport {

// An all-zero canvas of width × height pixels under the tile's header and
// palette (only biWidth and biHeight are its own). On success writes the
// block and its header and pixel byte counts; on failure nothing. Refuses a
// tile not loaded whole, a negative size and one whose bitmap file would
// not fit the format's 32-bit length.
int CreateCanvas(const CSTBFile& tile, int32_t width, int32_t height, platform::Block* canvas,
                 uint32_t* headerSize, uint32_t* pixelSize);

// The transfer map generation runs, onto the whole canvas at once: the part
// of the tile inside the map rectangle (west x, north y, width w, height h,
// metres), ORed in pixel for pixel. east and south are the tile's catalogued
// edges. Returns 0 only for a tile not loaded whole.
int CopyToMap(const CSTBFile& tile, uint8_t* canvas, int32_t x, int32_t y, int32_t w, int32_t h,
              float east, float south);

}  // namespace testsupport
