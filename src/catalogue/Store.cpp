// Reading and writing STBDB.bin. Layout, byte order and a worked example:
// docs/formats/stbdb.md.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "catalogue/Catalogue.h"
#include "catalogue/SortedFileList.h"
#include "platform/Bytes.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/Memory.h"

namespace {

constexpr int32_t kCurrentVersion = 2;
constexpr int32_t kOldVersion = 1;
constexpr int32_t kRecordSize = static_cast<int32_t>(sizeof(STBRecord));

int Fail(Reason* reason, Reason why) {
  if (reason) *reason = why;
  return 0;
}

// From this many records on (1 MiB), a catalogue is loaded with room for
// the names of one scan and its pages are backed in one step: a scan merges
// into a catalogue it has just loaded, and appending then never moves the
// records (a million of them are 288 MB). A smaller one takes just its
// records from the heap: moving it costs less than mapping and advising room
// for 6000 more, which the heap would otherwise do at every load.
constexpr int32_t kLargeCatalogue = (1 << 20) / kRecordSize;

// Storage for count records, unset until the loader fills them (ZeroFrom
// where a short file cannot).
int AllocateRecords(int32_t count, STBRecords* records, Reason* reason) {
  if (count < 0 || count >= kMaxSTBDBRecords) return Fail(reason, Reason::kCatalogueCount);
  const bool large = count >= kLargeCatalogue;
  // The vector is the only allocation; the core reports memory as a result.
  try {
    records->reserve(static_cast<size_t>(count) + (large ? CSortedFileList::kCapacity : 0));
    if (large) platform::Prefault(records->data(), static_cast<size_t>(count) * sizeof(STBRecord));
    records->resize(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    return Fail(reason, Reason::kOutOfMemory);
  }
  return 1;
}

// Clears the records' bytes from byte `filled` on, which a short file did
// not supply: such records read as empty ones.
void ZeroFrom(STBRecords* records, size_t filled) {
  const size_t bytes = records->size() * sizeof(STBRecord);
  if (filled < bytes) {
    std::memset(reinterpret_cast<uint8_t*>(records->data()) + filled, 0, bytes - filled);
  }
}

// What both loaders check before reading records: a catalogue without
// records, the header at the start of bytes, and room for the records it
// announces. Sets the old-version flag on every path (1 once a version-1
// header was read).
int StartLoad(bool empty, std::span<const uint8_t> bytes, int* pnOldVersion, STBDBHeader* header,
              STBRecords* records, Reason* reason) {
  if (pnOldVersion) *pnOldVersion = 0;
  if (!empty) return Fail(reason, Reason::kCatalogueNotEmpty);
  if (!ParseDatabaseHeader(bytes, header, reason)) return 0;
  if (header->nVersion == kOldVersion && pnOldVersion) *pnOldVersion = 1;
  return AllocateRecords(header->nCount, records, reason);
}

}  // namespace

int ParseDatabaseHeader(std::span<const uint8_t> bytes, STBDBHeader* header, Reason* reason) {
  // Fields that a short file cannot supply read as 0. The record size 288 has
  // two zero high bytes, so a file cut after byte 10 still holds a whole
  // header; shorter ones are refused, and named for being short.
  uint8_t field[kSTBDBHeaderSize] = {};
  if (!bytes.empty()) std::memcpy(field, bytes.data(), std::min(bytes.size(), sizeof field));
  const bool cut = bytes.size() < sizeof field;
  const STBDBHeader read = {platform::LoadLE32s(field), platform::LoadLE32s(field + 4),
                            platform::LoadLE32s(field + 8)};
  if (read.nVersion != kCurrentVersion && read.nVersion != kOldVersion) {
    return Fail(reason, cut ? Reason::kCatalogueTooShort : Reason::kCatalogueVersion);
  }
  if (read.nRecordSize != kRecordSize) {
    return Fail(reason, cut ? Reason::kCatalogueTooShort : Reason::kCatalogueRecordSize);
  }
  *header = read;
  return 1;
}

int CTileCatalogue::LoadDatabase(const char* pszPath, int* pnOldVersion, Reason* reason) {
  if (pnOldVersion) *pnOldVersion = 0;
  if (!m_records.empty()) return Fail(reason, Reason::kCatalogueNotEmpty);
  Reason why = Reason::kNone;
  const int loaded = ReadDatabase(pszPath, pnOldVersion, &why);
  if (loaded) return 1;
  // Whatever lies there and does not load may be someone's file: a save
  // must not replace it unseen.
  if (why != Reason::kCatalogueMissing && m_strDatabasePath == pszPath) m_bFileInTheWay = true;
  return Fail(reason, why);
}

int CTileCatalogue::ReadDatabase(const char* pszPath, int* pnOldVersion, Reason* reason) {
  platform::File file;
  if (!platform::OpenForRead(pszPath, &file)) {
    return Fail(reason, platform::KindOf(pszPath) == platform::EntryKind::kMissing
                            ? Reason::kCatalogueMissing
                            : Reason::kFileUnreadable);
  }
  uint8_t bytes[kSTBDBHeaderSize] = {};
  size_t got = 0;
  if (!platform::ReadFully(file, bytes, sizeof bytes, &got)) {
    return Fail(reason, Reason::kFileUnreadable);
  }
  STBDBHeader header;
  STBRecords records;
  if (!StartLoad(true, {bytes, got}, pnOldVersion, &header, &records, reason)) return 0;
  // Only the read's success decides: records past the end are zero-filled.
  const size_t wanted = records.size() * sizeof(STBRecord);
  got = 0;
  if (!records.empty() && !platform::ReadFully(file, records.data(), wanted, &got)) {
    return Fail(reason, Reason::kFileUnreadable);
  }
  ZeroFrom(&records, got);
  m_records = std::move(records);
  return 1;
}

int CTileCatalogue::LoadDatabaseBytes(std::span<const uint8_t> bytes, int* pnOldVersion,
                                      Reason* reason) {
  STBDBHeader header;
  STBRecords records;
  if (!StartLoad(m_records.empty(), bytes, pnOldVersion, &header, &records, reason)) return 0;
  const size_t available = bytes.size() > kSTBDBHeaderSize ? bytes.size() - kSTBDBHeaderSize : 0;
  const size_t copied = std::min(available, records.size() * sizeof(STBRecord));
  if (copied > 0) std::memcpy(records.data(), bytes.data() + kSTBDBHeaderSize, copied);
  ZeroFrom(&records, copied);
  m_records = std::move(records);
  return 1;
}

int CTileCatalogue::SaveDatabase(const char* pszPath, Reason* reason) {
  if (m_bFileInTheWay && m_strDatabasePath == pszPath) {
    return Fail(reason, Reason::kCatalogueInTheWay);
  }
  uint8_t header[kSTBDBHeaderSize];
  platform::StoreLE32s(header, kCurrentVersion);
  platform::StoreLE32s(header + 4, Count());
  platform::StoreLE32s(header + 8, kRecordSize);
  // Records go out as they lie in memory: STBRecord is pinned to the file's
  // layout, and the host is little-endian (platform/Bytes.h).
  const platform::ConstBytes parts[] = {
      {header, sizeof header},
      {m_records.data(), m_records.size() * sizeof(STBRecord)},
  };
  // An empty catalogue is its header alone.
  const std::span<const platform::ConstBytes> content(parts, m_records.empty() ? 1 : 2);
  // Flushed to the disk: a power cut right after a scan must not lose it.
  return platform::ReplaceFile(pszPath, content, platform::Flush::kToDisk, reason) ? 1 : 0;
}

int CTileCatalogue::SetAsideUnreadable(std::string* newPath, Reason* reason) {
  if (!m_bFileInTheWay) {
    newPath->clear();
    return 1;
  }
  const std::string base = m_strDatabasePath + ".unreadable";
  for (int n = 1; n < 1000; ++n) {
    const std::string aside = n == 1 ? base : base + "." + std::to_string(n);
    if (platform::KindOf(aside.c_str()) != platform::EntryKind::kMissing) continue;
    if (!platform::RenameToNew(m_strDatabasePath.c_str(), aside.c_str())) break;
    m_bFileInTheWay = false;
    *newPath = aside;
    return 1;
  }
  // Gone meanwhile: nothing is in the way any more.
  if (platform::KindOf(m_strDatabasePath.c_str()) == platform::EntryKind::kMissing) {
    m_bFileInTheWay = false;
    newPath->clear();
    return 1;
  }
  return Fail(reason, Reason::kWriteFailed);
}
