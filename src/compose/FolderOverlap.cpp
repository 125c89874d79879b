/*
 * Sweeps the tiles from west to east, gathers the rectangle shared by each overlapping pair from
 * different folders, and has CoveredPixels measure their union.
 */
#include "compose/FolderOverlap.h"

#include <algorithm>
#include <numeric>

#include "platform/Path.h"

int FindMixedGround(std::span<const DrawnTile> tiles, MixedGround* out) {
  std::vector<std::string> folder;
  std::vector<size_t> order(tiles.size());
  for (const DrawnTile& tile : tiles) folder.push_back(platform::FolderText(tile.path));
  std::iota(order.begin(), order.end(), size_t{0});
  // West edge first: a tile meets only those whose west edge lies before its east.
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return tiles[a].rect.x0 < tiles[b].rect.x0; });
  std::vector<PixelRect> shared;
  std::vector<bool> involved(tiles.size(), false);
  for (size_t i = 0; i < order.size(); ++i) {
    const PixelRect& a = tiles[order[i]].rect;
    for (size_t j = i + 1; j < order.size() && tiles[order[j]].rect.x0 < a.x1; ++j) {
      if (folder[order[i]] == folder[order[j]]) continue;
      const PixelRect& b = tiles[order[j]].rect;
      const PixelRect both = {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1),
                              std::min(a.y1, b.y1)};
      // Tiles apart north to south end here too, with a height of zero or less. Rows [0, 10) and
      // [9, 20) share one row and are skipped; [8, 20) would share two and count.
      if (both.x1 - both.x0 <= 1 || both.y1 - both.y0 <= 1) continue;
      shared.push_back(both);
      // Marked by the tile's own index, not its sorted place, so the last loop meets folders in
      // the caller's order.
      involved[order[i]] = involved[order[j]] = true;
    }
  }
  MixedGround found;
  // Pairs among three folders can repeat the same ground; the union counts it once.
  if (!CoveredPixels(shared, &found.pixels)) return 0;
  for (size_t i = 0; i < tiles.size(); ++i) {
    if (involved[i] && std::find(found.folders.begin(), found.folders.end(), folder[i]) ==
                           found.folders.end()) {
      found.folders.push_back(folder[i]);
    }
  }
  *out = std::move(found);
  return 1;
}
