#include "platform/FolderListing.h"

#include "platform/Text.h"

namespace platform {

bool MatchesWildcard(std::string_view wildcard, std::string_view name) {
  // Greedy with one back-track point: on a mismatch, let the latest '*'
  // swallow one more byte. Linear in practice, never recursive.
  size_t w = 0, n = 0;
  size_t starW = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (w < wildcard.size() && wildcard[w] == '*') {
      starW = w++;
      starN = n;
    } else if (w < wildcard.size() && FoldAscii(wildcard[w]) == FoldAscii(name[n])) {
      ++w;
      ++n;
    } else if (starW != std::string_view::npos) {
      w = starW + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (w < wildcard.size() && wildcard[w] == '*') ++w;
  return w == wildcard.size();
}

FolderListing::~FolderListing() { End(); }

bool FolderListing::Step() {
  if (!hasNext_) return false;
  current_.swap(next_);
  return ReadAhead();
}

}  // namespace platform
