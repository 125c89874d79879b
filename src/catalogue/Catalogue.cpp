#include "catalogue/Catalogue.h"

#include <cstdlib>

#include "catalogue/Location.h"
#include "platform/FileSystem.h"
#include "platform/Path.h"

bool DefaultDatabasePath(std::string* path) {
  CatalogueLocation location;
  if (!FindCatalogue(&location)) return false;
  if (!location.portable) platform::CreateFolders(platform::FolderText(location.path));
  *path = std::move(location.path);
  return true;
}

CTileCatalogue::CTileCatalogue(TessaryHost* host, std::string databasePath)
    : m_pHost(host), m_strDatabasePath(std::move(databasePath)) {}

CTileCatalogue::~CTileCatalogue() { std::free(m_pSTBRecords); }
