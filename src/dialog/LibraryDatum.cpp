#include "dialog/LibraryDatum.h"

#include <algorithm>

#include "dialog/PrintSettings.h"
#include "platform/Path.h"

namespace {

std::string Entry(const char* stem, int n) { return stem + std::to_string(n); }

// The stored text of folder number n, or empty past the last one.
std::string FolderAt(const ISettingsStore& settings, int n) {
  return settings.GetProfileString(kDatumSection, Entry("Folder", n).c_str(), "");
}

}  // namespace

std::vector<std::string> CataloguedFolders(const CTileCatalogue& catalogue) {
  std::vector<std::string> folders;
  for (const STBRecord& record : catalogue.Records()) {
    std::string folder = platform::FolderText(record.szPath);
    // Records of one folder lie together: the last one found is nearly always it.
    if (!folders.empty() && folders.back() == folder) continue;
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
      folders.push_back(std::move(folder));
    }
  }
  return folders;
}

LibraryDatum ReadLibraryDatum(const ISettingsStore& settings,
                              const std::vector<std::string>& folders) {
  std::vector<std::string> stored;  // by folder, "" where nothing is stored
  stored.resize(folders.size());
  bool anyStored = false;
  for (int n = 1; n <= kMaxDatumFolders; ++n) {
    const std::string folder = FolderAt(settings, n);
    if (folder.empty()) break;
    const auto at = std::find(folders.begin(), folders.end(), folder);
    if (at == folders.end()) continue;
    stored[static_cast<size_t>(at - folders.begin())] =
        settings.GetProfileString(kDatumSection, Entry("Datum", n).c_str(), "none");
    anyStored = true;
  }
  LibraryDatum library;
  if (!anyStored) {
    // What the settings held before the datum was said per folder.
    library.known = geo::DatumByName(
        settings.GetProfileString(kPrintSection, "Datum", ""), &library.datum);
    return library;
  }
  for (size_t i = 0; i < stored.size(); ++i) {
    geo::Datum datum{};
    if (!geo::DatumByName(stored[i], &datum)) return {};
    if (i > 0 && datum != library.datum) return {};
    library.datum = datum;
  }
  library.known = !stored.empty();
  return library;
}

bool WriteLibraryDatum(ISettingsStore& settings, const std::vector<std::string>& folders,
                       const LibraryDatum& datum) {
  const char* text = !datum.known                        ? "none"
                     : datum.datum == geo::Datum::kTwd67 ? "twd67"
                                                         : "twd97";
  // Where each folder stands now, and the first free number.
  std::vector<int> number(folders.size(), 0);
  int next = 1;
  for (; next <= kMaxDatumFolders; ++next) {
    const std::string folder = FolderAt(settings, next);
    if (folder.empty()) break;
    const auto at = std::find(folders.begin(), folders.end(), folder);
    if (at != folders.end()) number[static_cast<size_t>(at - folders.begin())] = next;
  }
  bool ok = true;
  for (size_t i = 0; i < folders.size(); ++i) {
    int n = number[i];
    if (n == 0) {
      if (next > kMaxDatumFolders) return false;
      n = next++;
      // The datum first: a folder is never left standing with another's.
      ok = settings.WriteProfileString(kDatumSection, Entry("Datum", n).c_str(), text) &&
           settings.WriteProfileString(kDatumSection, Entry("Folder", n).c_str(), folders[i]) &&
           ok;
    } else {
      ok = settings.WriteProfileString(kDatumSection, Entry("Datum", n).c_str(), text) && ok;
    }
  }
  return ok;
}

std::string_view LibraryDatumName(const LibraryDatum& datum) {
  if (!datum.known) return "座標系統未知";
  return geo::DatumName(datum.datum);
}
