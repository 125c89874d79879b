// Two yardsticks for `tessary-cli map`, run as whole processes beside it:
//   map_programs reference DB X Y W H OUT   composes the map the plain way:
//       the whole canvas in memory, the plain transfer (whole picture per
//       tile, one nibble at a time), the file written at the end;
//   map_programs floor DB X Y W H OUT       only reads every tile the map
//       meets and writes a file of the map's length into a temporary beside
//       OUT, renamed over it (platform::FileReplacement, as the map): no
//       program that makes this map and keeps the earlier one until the new
//       one is whole can do less. (On ext4 that rename starts writeback of
//       the new file, which a write in place does not, so the floor must
//       rename too.)
// All sizes in metres. Exit 0 when the file was written.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "catalogue/Catalogue.h"
#include "compose/Compose.h"
#include "platform/File.h"
#include "support/ReferenceTransfer.h"
#include "tiles/BitmapInfo.h"
#include "tiles/STBFile.h"

namespace {

int Floor(CTileCatalogue& catalogue, const char* out, int32_t x, int32_t y, int32_t w, int32_t h) {
  MarkTiles(catalogue, x, y, w, h);
  for (const STBRecord& record : catalogue.Records()) {
    if (record.bSelected != 1) continue;
    CSTBFile tile;  // read whole and checked, as the map reads it
    if (!tile.Load(record.szPath, 0)) continue;
  }
  int32_t cw = 0, ch = 0;
  if (!MapCanvasSize(w, h, &cw, &ch)) return 1;
  size_t left = kFileHeaderSize + kInfoSize + static_cast<size_t>(RowStride(cw)) * ch;
  // The file goes out from one buffer, reused, through the same replacement
  // as the map's: no fresh memory beyond it, no composing.
  std::vector<char> zeros(size_t{1} << 20);
  platform::FileReplacement file;
  if (!file.Begin(out)) return 1;
  while (left > 0) {
    const size_t n = std::min(left, zeros.size());
    if (!file.Write(zeros.data(), n)) return 1;
    left -= n;
  }
  return file.Commit() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 8) {
    std::fprintf(stderr, "usage: map_programs reference|floor DB X Y W H OUT\n");
    return 2;
  }
  const std::string mode = argv[1];
  const int32_t x = std::atoi(argv[3]), y = std::atoi(argv[4]);
  const int32_t w = std::atoi(argv[5]), h = std::atoi(argv[6]);
  CTileCatalogue catalogue(nullptr, argv[2]);
  if (!catalogue.LoadDatabase(argv[2], nullptr)) return 1;
  catalogue.ValidateDatabase();
  if (mode == "floor") return Floor(catalogue, argv[7], x, y, w, h);
  if (mode == "reference") return testsupport::ReferenceGenerateMap(catalogue, argv[7], x, y, w, h) ? 0 : 1;
  return 2;
}
