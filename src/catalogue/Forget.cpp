#include "catalogue/Forget.h"

#include <vector>

#include "catalogue/Catalogue.h"
#include "platform/Path.h"

int32_t CTileCatalogue::ForgetFolder(std::string_view folder) {
  const size_t dropped = std::erase_if(m_records, [folder](const STBRecord& record) {
    return platform::FolderText(RecordPath(record)).starts_with(folder);
  });
  if (dropped == 0) return 0;
  // The neighbour indices point into the old order, some at records that are
  // gone, and linking keeps an index it finds set: the links start afresh,
  // as for tiles scanned now.
  for (STBRecord& record : m_records) record.nRightIndex = record.nBelowIndex = 0;
  LinkNeighbours();
  return static_cast<int32_t>(dropped);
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
  outcome.forgotten = catalogue.ForgetFolder(folder);
  outcome.kept = catalogue.Count();
  if (outcome.forgotten > 0 && !catalogue.SaveDatabase(databasePath.c_str(), &outcome.reason)) {
    outcome.step = ForgetOutcome::Step::kSave;
  }
  return outcome;
}
