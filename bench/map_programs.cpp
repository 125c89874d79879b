// Helpers run as whole processes beside `tessary-cli map` by bench/map_bench.sh:
//   map_programs reference DB X Y W H OUT   composes the map the plain way:
//       the whole canvas in memory, the plain transfer (whole picture per
//       tile, one nibble at a time), the file written at the end;
//   map_programs tiles DB X Y W H           prints the path of every tile
//       the map meets, one a line, for the floor (../shared/bench/floor.c)
//       to read.
// All sizes in metres. Exit 0 on success.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "catalogue/Catalogue.h"
#include "compose/Compose.h"
#include "support/ReferenceTransfer.h"

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (!((mode == "reference" && argc == 8) || (mode == "tiles" && argc == 7))) {
    std::fprintf(stderr, "usage: map_programs reference DB X Y W H OUT | tiles DB X Y W H\n");
    return 2;
  }
  const int32_t x = std::atoi(argv[3]), y = std::atoi(argv[4]);
  const int32_t w = std::atoi(argv[5]), h = std::atoi(argv[6]);
  CTileCatalogue catalogue(nullptr, argv[2]);
  if (!catalogue.LoadDatabase(argv[2], nullptr)) return 1;
  catalogue.ValidateDatabase();
  if (mode == "reference") {
    return testsupport::ReferenceGenerateMap(catalogue, argv[7], x, y, w, h) ? 0 : 1;
  }
  MarkTiles(catalogue, {x, y, w, h});
  for (const STBRecord& record : catalogue.Records()) {
    if (record.bSelected == 1) std::puts(record.szPath);
  }
  return 0;
}
