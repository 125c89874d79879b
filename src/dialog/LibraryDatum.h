// The tile library's datum, as the user said it for each catalogued folder:
// TWD97, TWD67 or not known. Nothing is guessed from the tiles; a folder the
// user said nothing about is not known.
//
// Stored in the settings' section "Datum" as numbered pairs, "Folder1" (the
// folder text, ending in a separator) with "Datum1" ("twd97", "twd67" or
// "none"), "Folder2" with "Datum2", ..., up to the first number missing: a
// folder's text cannot be an entry's name in every store (docs/settings.md).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "catalogue/Catalogue.h"
#include "dialog/SettingsStore.h"
#include "geo/Taiwan.h"

inline constexpr char kDatumSection[] = "Datum";

// The most folders the section remembers; a pair beyond is not read.
inline constexpr int kMaxDatumFolders = 4096;

struct LibraryDatum {
  bool known = false;
  geo::Datum datum = geo::Datum::kTwd97;  // when known
  friend bool operator==(const LibraryDatum&, const LibraryDatum&) = default;
};

// The folders of the catalogue's records (their folder texts), each once, in
// the order of their first record.
std::vector<std::string> CataloguedFolders(const CTileCatalogue& catalogue);

// The library's datum: known when every folder has the same datum stored.
// A folder stored as "none", one never stored, or two folders that differ
// make it not known. With no folder stored at all (nor any folder), the
// datum of the section "Print" ("Datum"), which came before, still counts.
LibraryDatum ReadLibraryDatum(const ISettingsStore& settings,
                              const std::vector<std::string>& folders);

// Stores the datum for each folder, replacing what was stored for it.
// False when a write failed or the section is full; what was written stays.
bool WriteLibraryDatum(ISettingsStore& settings, const std::vector<std::string>& folders,
                       const LibraryDatum& datum);

// "TWD97", "TWD67" or "座標系統未知" (not known), as the window shows it.
std::string_view LibraryDatumName(const LibraryDatum& datum);
