#include "catalogue/Forget.h"

#include <cstring>

#include "catalogue/Catalogue.h"
#include "platform/Path.h"

int32_t ForgetFolder(CTileCatalogue* catalogue, std::string_view folder) {
  STBRecord* records = catalogue->m_pSTBRecords;
  int32_t kept = 0;
  for (int32_t i = 0; i < catalogue->m_nSTBCount; ++i) {
    if (platform::FolderText(RecordPath(records[i])).starts_with(folder)) continue;
    if (kept != i) std::memcpy(&records[kept], &records[i], sizeof(STBRecord));
    ++kept;
  }
  const int32_t forgotten = catalogue->m_nSTBCount - kept;
  catalogue->m_nSTBCount = kept;
  if (forgotten == 0) return 0;
  // The neighbour indices point into the old order, some at records that are
  // gone, and linking keeps an index it finds set: the links start afresh,
  // as for tiles scanned now.
  for (int32_t i = 0; i < kept; ++i) records[i].nRightIndex = records[i].nBelowIndex = 0;
  catalogue->LinkNeighbours();
  return forgotten;
}

ForgetOutcome ForgetFolderInFile(const std::string& databasePath, std::string_view folder,
                                 TessaryHost* host, const WriterWait& wait) {
  ForgetOutcome outcome;
  // No scan may write between this load and the save, or its records would
  // be lost to this write.
  CWriterLock lock;
  if (!lock.Take(databasePath, wait, host, &outcome.reason)) {
    outcome.step = ForgetOutcome::Step::kLoad;
    return outcome;
  }
  CTileCatalogue catalogue(nullptr, databasePath);
  if (!catalogue.LoadDatabase(databasePath.c_str(), nullptr, &outcome.reason)) {
    outcome.step = ForgetOutcome::Step::kLoad;
    return outcome;
  }
  outcome.forgotten = ForgetFolder(&catalogue, folder);
  outcome.kept = catalogue.m_nSTBCount;
  if (outcome.forgotten > 0 && !catalogue.SaveDatabase(databasePath.c_str(), &outcome.reason)) {
    outcome.step = ForgetOutcome::Step::kSave;
  }
  return outcome;
}
