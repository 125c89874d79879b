#include "compose/BandPlan.h"

#include <algorithm>
#include <cstdint>

std::vector<RowSpan> PlanBands(std::span<const RowSpan> windows, int32_t height, int32_t maxRows) {
  std::vector<RowSpan> bands;
  std::vector<RowSpan> nearby;
  std::vector<int32_t> candidates;
  maxRows = std::max(maxRows, 1);
  for (int32_t end = height; end > 0;) {
    const int32_t lowest = end - std::min(maxRows, end);
    int32_t begin = lowest;
    if (lowest > 0) {
      // The band may begin on any row from `lowest` up; only the rows where a
      // window begins, and `lowest` itself, can cut fewer windows than their
      // neighbours. A window that the band's south edge already cuts must not
      // be cut again, so that it meets two bands at most.
      nearby.clear();
      candidates.assign(1, lowest);
      int32_t highest = end - 1;
      for (const RowSpan& win : windows) {
        if (win.begin >= end || win.end <= lowest) continue;
        nearby.push_back(win);
        if (win.end > end) highest = std::min(highest, win.begin);
      }
      for (const RowSpan& win : nearby) {
        if (win.begin > lowest && win.begin <= highest) candidates.push_back(win.begin);
      }
      std::sort(candidates.begin(), candidates.end());
      candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
      size_t fewest = SIZE_MAX;
      for (int32_t row : candidates) {
        const size_t cuts = static_cast<size_t>(
            std::count_if(nearby.begin(), nearby.end(),
                          [row](const RowSpan& win) { return win.begin < row && row < win.end; }));
        if (cuts < fewest) {
          fewest = cuts;
          begin = row;
        }
      }
    }
    bands.push_back({begin, end});
    end = begin;
  }
  return bands;
}
