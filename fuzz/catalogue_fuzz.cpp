// Catalogue loading followed by what start-up and a map request do with it:
// validation, the folder chain, neighbour linking, point lookup.
#include <cstdint>
#include <cstring>

#include "FuzzFile.h"
#include "catalogue/Catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzzing::ScratchFolder() + "STBDB.bin";
  if (!fuzzing::WriteScratch(path, data, size)) return 0;
  CTileCatalogue catalogue(nullptr, fuzzing::ScratchFolder() + "unused.bin");
  int oldVersion = -1;
  catalogue.LoadDatabase(path.c_str(), &oldVersion);
  if (oldVersion != 0 && oldVersion != 1) __builtin_trap();
  // A short file may promise millions of (zero-filled) records; loading them
  // is the test. Probing and linking millions of empty records only costs
  // time, so past a bound the run ends here.
  if (catalogue.m_nSTBCount > 100000) return 0;
  catalogue.ValidateDatabase();
  catalogue.UpdateDirectoryList();
  (void)catalogue.DirectoryList();
  catalogue.LinkNeighbours();
  for (int32_t i = 0; i < catalogue.m_nSTBCount; ++i) {
    const STBRecord& r = catalogue.m_pSTBRecords[i];
    int32_t column = 0, row = 0;
    CTileCatalogue::ParseTileName(std::string(RecordPath(r)).c_str(), &column, &row);
    int32_t found = -1;
    if (catalogue.FindTileAt(r.fLeft, r.fTop, &found) && (found < 0 || found >= catalogue.m_nSTBCount)) {
      __builtin_trap();
    }
    if (i == 4) break;  // FindTileAt relinks everything: a few lookups suffice
  }
  return 0;
}
