/*
 * Works out the path of the catalogue file: FindCatalogue gathers the executable's folder, the
 * marker and the user's data folder, and CatalogueLocationFor turns them into a path.
 */
#include "catalogue/Location.h"

#include "Version.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/Path.h"

CatalogueLocation CatalogueLocationFor(std::string_view exeFolder, bool portable,
                                       std::string_view userData) {
  if (portable) return {platform::JoinPath(exeFolder, kCatalogueFileName), true};
  const std::string folder =
      platform::JoinPath(platform::JoinPath(userData, TESSARY_COMPANY), TESSARY_PRODUCT_KEY);
  return {platform::JoinPath(folder, kCatalogueFileName), false};
}

bool FindCatalogue(CatalogueLocation* out) {
  std::string exe;
  if (!platform::ExecutablePath(&exe)) return false;
  const std::string exeFolder = platform::FolderText(exe);
  const std::string marker = platform::JoinPath(exeFolder, kPortableMarker);
  // Only a plain file counts as the marker; a folder of that name leaves the copy an installed
  // one.
  const bool portable = platform::KindOf(marker.c_str()) == platform::EntryKind::kFile;
  std::string userData;
  // For a portable copy userData stays empty, which CatalogueLocationFor never reads.
  if (!portable && !platform::UserDataFolder(&userData)) return false;
  *out = CatalogueLocationFor(exeFolder, portable, userData);
  return true;
}
