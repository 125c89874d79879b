// The start-up check against the disk and the chain of folders in use.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "catalogue/Catalogue.h"
#include "platform/File.h"
#include "platform/Path.h"
#include "platform/Text.h"

namespace {

constexpr std::string_view kSeparator = " + ";

// Sets *entry to the record's folder text followed by the separator: the
// unit that both the confirmed-folder text and the chain are made of. One
// string serves every record, so that its room is made once.
void FolderEntry(const STBRecord& record, std::string* entry) {
  const std::string_view path = RecordPath(record);
  entry->assign(path.substr(0, path.size() - platform::FileNameOf(path).size()));
  entry->append(kSeparator);
}

// Whether the record's file can be opened for reading now.
bool FileOpens(const STBRecord& record) {
  // A path read from a file may fill all 260 bytes without a terminator.
  char path[platform::kPathFieldBytes + 1];
  const std::string_view text = RecordPath(record);
  std::memcpy(path, text.data(), text.size());
  path[text.size()] = '\0';
  platform::File file;
  return platform::OpenForRead(path, &file);
}

}  // namespace

bool CTileCatalogue::ValidationKeepsAll() const {
  // Once a file opens, its folder entry is in the confirmed text, found or
  // appended, and stays there: later records of that folder are never
  // probed.
  std::vector<std::string> opened;
  std::string entry;
  for (const STBRecord& record : m_records) {
    FolderEntry(record, &entry);
    if (std::find(opened.begin(), opened.end(), entry) != opened.end()) continue;
    if (!FileOpens(record)) return false;
    opened.push_back(entry);
  }
  return true;
}

int CTileCatalogue::ValidateDatabase() {
  // One successful open settles a whole folder: later records whose folder
  // entry occurs in the confirmed text are taken to be present unprobed.
  std::string confirmed;
  int confirmedFolders = 0;
  int missing = 0;
  std::string entry;
  // Records of one folder mostly follow each other: the folder of the last
  // record taken to be present settles the next one's without finding its
  // folder text again.
  std::string_view lastFolder;
  bool lastUtf8 = false;
  for (STBRecord& record : m_records) {
    const std::string_view path = RecordPath(record);
    const bool utf8 = platform::IsUtf8(path);
    if (platform::PlainlyInFolder(path, utf8, lastFolder, lastUtf8)) continue;
    FolderEntry(record, &entry);
    if (!(confirmedFolders > 0 && platform::ContainsAtCharacter(confirmed, entry))) {
      if (!FileOpens(record)) {
        record.szPath[0] = '\0';
        ++missing;
        continue;
      }
      confirmed += entry;
      ++confirmedFolders;
    }
    lastFolder = path.substr(0, entry.size() - kSeparator.size());
    lastUtf8 = utf8;
  }
  if (missing == 0) return 1;

  // Every record with an empty path goes, also those that were empty before;
  // the rest keep their order.
  std::erase_if(m_records, [](const STBRecord& record) { return record.szPath[0] == '\0'; });
  return 1;
}

std::string CTileCatalogue::DirectoryList() const {
  std::string chain;
  int entries = 0;
  std::string entry;
  for (const STBRecord& record : m_records) {
    FolderEntry(record, &entry);
    if (entries > 0 && platform::ContainsAtCharacter(chain, entry)) continue;
    chain += entry;
    ++entries;
  }
  return chain;
}

int CTileCatalogue::UpdateDirectoryList() {
  if (m_pHost) m_pHost->ShowDirectoryList(DirectoryList());
  return 1;
}
