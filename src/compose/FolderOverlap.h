// Where a map's tiles of different folders lie over the same ground: the
// composition ORs them together there, so two editions of a library, or a
// copy on another datum, give doubled rivers and contours. The map's report
// names the folders and the share (compose/Compose.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "compose/Coverage.h"

struct DrawnTile {
  PixelRect rect;         // the canvas pixels it was copied to
  std::string_view path;  // its file; the folder is its FolderText
};

struct MixedGround {
  std::vector<std::string> folders;  // each folder once, in the tiles' order
  uint64_t pixels = 0;               // pixels that tiles of two folders or more cover
};

// Finds the pixels where two tiles of different folders overlap by more than
// one pixel each way (neighbours that share a pixel's rounding are no
// overlap), and the folders of those tiles. Returns 0, *out untouched, when
// memory is short.
int FindMixedGround(std::span<const DrawnTile> tiles, MixedGround* out);
