#include "catalogue/Catalogue.h"

#include <cstdlib>

#include "platform/File.h"
#include "platform/Path.h"

bool DefaultDatabasePath(std::string* path) {
  std::string exe;
  if (!platform::ExecutablePath(&exe)) return false;
  *path = platform::FolderText(exe) + "STBDB.bin";
  return true;
}

CTileCatalogue::CTileCatalogue(TessaryHost* host, std::string databasePath)
    : m_pHost(host), m_strDatabasePath(std::move(databasePath)) {}

CTileCatalogue::~CTileCatalogue() { std::free(m_pSTBRecords); }
