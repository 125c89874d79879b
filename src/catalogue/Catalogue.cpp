/*
 * Picks the catalogue file's path, explains a folder scan that listed nothing, and handles a
 * catalogue's construction, moves and map marks. The two free functions only consult the file
 * system and touch no records. Mark only ever sets a flag, so ClearMarks has to run before a new
 * request's marks or earlier ones remain.
 */
#include "catalogue/Catalogue.h"

#include "catalogue/Location.h"
#include "catalogue/SortedFileList.h"
#include "platform/FileSystem.h"
#include "platform/Path.h"

bool DefaultDatabasePath(std::string* path) {
  CatalogueLocation location;
  if (!FindCatalogue(&location)) return false;
  if (!location.portable) platform::CreateFolders(platform::FolderText(location.path));
  *path = std::move(location.path);
  return true;
}

Reason WhyNothingListed(const std::string& folder) {
  // kMaxPathBytes is 259, one less than the 260-byte szPath, so a folder text of 254 bytes passes
  // and one of 255 is too long.
  if (folder.size() + 5 > platform::kMaxPathBytes) return Reason::kPathTooLong;
  // The folder itself, without the separator that ends it ("/" stays).
  std::string bare = folder;
  while (bare.size() > 1 && (bare.back() == '/' || bare.back() == '\\')) bare.pop_back();
  // "/maps//" is probed as "/maps"; "/" keeps its separator, equals folder, and goes straight to
  // the listing test.
  if (!bare.empty() && bare != folder) {
    switch (platform::KindOf(bare.c_str())) {
      case platform::EntryKind::kMissing:
        return Reason::kScanFolderMissing;
      case platform::EntryKind::kFile:
      case platform::EntryKind::kOther:
        return Reason::kScanNotAFolder;
      case platform::EntryKind::kFolder:
        break;
    }
  }
  return platform::CanListFolder(folder.c_str()) ? Reason::kScanNoTileFiles
                                                 : Reason::kScanFolderUnreadable;
}

CTileCatalogue::CTileCatalogue(TessaryHost* host, std::string databasePath)
    : m_pHost(host), m_strDatabasePath(std::move(databasePath)) {}

CTileCatalogue::~CTileCatalogue() = default;
// The source's vector is left empty, but its host pointer and flags are merely copied.
CTileCatalogue::CTileCatalogue(CTileCatalogue&&) noexcept = default;
CTileCatalogue& CTileCatalogue::operator=(CTileCatalogue&&) noexcept = default;

void CTileCatalogue::ClearMarks() {
  for (STBRecord& record : m_records) record.bSelected = 0;
}

void CTileCatalogue::Mark(int32_t index) { m_records[index].bSelected = 1; }
