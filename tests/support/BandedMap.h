// A bitmap map composed in bands of a test's choosing: small maps cross many
// band edges, and a test may change the library between bands.
#pragma once

#include <cstdint>
#include <functional>

#include "catalogue/Catalogue.h"
#include "compose/Compose.h"
#include "tiles/TileLayout.h"

namespace testsupport {

struct Bands {
  int32_t rows = kMosaicSize;  // per band at most
  // Called after band `band` (0 the southernmost) was written, on the
  // thread that wrote it, while the next band may already be composed.
  std::function<void(int32_t band)> done;
  bool worldFile = false;
};

// The map of rect composed into sink, its bands as asked.
MapReport ComposeInBands(CTileCatalogue& catalogue, const MapRect& rect, MapSink& sink,
                         const Bands& bands);

// The bitmap file of rect at path, as WriteMap makes it, its bands as asked.
// The output path is not checked against the catalogue.
MapReport WriteBitmapInBands(CTileCatalogue& catalogue, const MapRect& rect, const char* path,
                             const Bands& bands);

}  // namespace testsupport
