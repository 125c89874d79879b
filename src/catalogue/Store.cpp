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

// Where a load's bytes come from: Read(offset, buffer, n, &got) puts the
// bytes from offset on into buffer, n of them or fewer at the end, and is
// false on a read error (*got then says how far it came).
struct FileBytes {
  const platform::File& file;
  bool Read(uint64_t offset, void* buffer, size_t n, size_t* got) const {
    return platform::ReadFullyAt(file, offset, buffer, n, got);
  }
};
struct MemoryBytes {
  std::span<const uint8_t> bytes;
  bool Read(uint64_t offset, void* buffer, size_t n, size_t* got) const {
    const size_t at = static_cast<size_t>(std::min<uint64_t>(offset, bytes.size()));
    *got = std::min(n, bytes.size() - at);
    if (*got > 0) std::memcpy(buffer, bytes.data() + at, *got);
    return true;
  }
};

// A filtered load reads this many records a time (72 KiB, which stays in
// the cache from the read to the filter) into one buffer, on a page
// boundary as a whole load's records are.
constexpr size_t kPieceRecords = 256;

// The records of a catalogue file that keep selects, appended to *records
// in their order; all of them, in one read, without keep. Only a read's
// success decides: records past the end of the bytes are zero-filled.
template <typename Source>
int ReadRecords(const Source& source, const STBDBHeader& header, const RecordFilter* keep,
                STBRecords* records, Reason* reason) {
  if (header.nCount < 0 || header.nCount >= kMaxSTBDBRecords) {
    return Fail(reason, Reason::kCatalogueCount);
  }
  const auto count = static_cast<size_t>(header.nCount);
  if (!keep) {
    if (!AllocateRecords(header.nCount, records, reason)) return 0;
    size_t got = 0;
    if (count > 0 &&
        !source.Read(kSTBDBHeaderSize, records->data(), count * sizeof(STBRecord), &got)) {
      return Fail(reason, Reason::kFileUnreadable);
    }
    ZeroFrom(records, got);
    return 1;
  }
  try {
    STBRecords piece;
    size_t done = 0;  // records read
    bool ended = false;
    while (done < count && !ended) {
      const size_t n = std::min(kPieceRecords, count - done);
      piece.resize(n);
      size_t got = 0;
      if (!source.Read(kSTBDBHeaderSize + done * sizeof(STBRecord), piece.data(),
                       n * sizeof(STBRecord), &got)) {
        return Fail(reason, Reason::kFileUnreadable);
      }
      // A record the bytes end inside is zero-filled from there on; the
      // file holds none after it.
      ended = got < n * sizeof(STBRecord);
      const size_t whole = got / sizeof(STBRecord) + (got % sizeof(STBRecord) != 0);
      ZeroFrom(&piece, got);
      piece.resize(whole);
      for (const STBRecord& record : piece) {
        if (keep->Keep(record)) records->push_back(record);
      }
      done += whole;
    }
    // The rest of what the header promised reads as zero-filled records,
    // all alike.
    if (done < count) {
      const STBRecord empty{};
      if (keep->Keep(empty)) records->resize(records->size() + (count - done), empty);
    }
  } catch (const std::bad_alloc&) {
    return Fail(reason, Reason::kOutOfMemory);
  }
  return 1;
}

// What every load does: the old-version flag, the header at the start of
// source, then the records as ReadRecords reads them into *records, which
// is written only on success. Sets the old-version flag on every path (1
// once a version-1 header was read).
template <typename Source>
int LoadFrom(const Source& source, const RecordFilter* keep, int* pnOldVersion,
             STBRecords* out, Reason* reason) {
  if (pnOldVersion) *pnOldVersion = 0;
  uint8_t head[kSTBDBHeaderSize] = {};
  size_t got = 0;
  if (!source.Read(0, head, sizeof head, &got)) return Fail(reason, Reason::kFileUnreadable);
  STBDBHeader header;
  if (!ParseDatabaseHeader({head, got}, &header, reason)) return 0;
  if (header.nVersion == kOldVersion && pnOldVersion) *pnOldVersion = 1;
  STBRecords records;
  if (!ReadRecords(source, header, keep, &records, reason)) return 0;
  *out = std::move(records);
  return 1;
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
  return Load(pszPath, nullptr, pnOldVersion, reason);
}

int CTileCatalogue::LoadValidatedPart(const char* pszPath, const RecordFilter& keep,
                                      Reason* reason) {
  if (!Load(pszPath, &keep, nullptr, reason)) return 0;
  if (ValidationKeepsAll() && keep.Enough(m_records)) return 1;
  // The whole file again, as the dialog loads and validates it. A scan may
  // have replaced it meanwhile: then all of this comes from the new one.
  m_records.clear();
  if (!Load(pszPath, nullptr, nullptr, reason)) return 0;
  ValidateDatabase();
  STBRecords kept;
  try {
    for (const STBRecord& record : m_records) {
      if (keep.Keep(record)) kept.push_back(record);
    }
  } catch (const std::bad_alloc&) {
    m_records.clear();
    return Fail(reason, Reason::kOutOfMemory);
  }
  if (keep.Enough(kept)) m_records = std::move(kept);
  return 1;
}

int CTileCatalogue::Load(const char* pszPath, const RecordFilter* keep, int* pnOldVersion,
                         Reason* reason) {
  if (pnOldVersion) *pnOldVersion = 0;
  if (!m_records.empty()) return Fail(reason, Reason::kCatalogueNotEmpty);
  // Missing or unreadable as the open found it: the file may appear or go
  // between that open and any later look (another program's scan writing
  // the first catalogue), and a catalogue that is there but cannot be read
  // is refused where a missing one would be made.
  platform::File file;
  bool missing = false;
  Reason why = Reason::kNone;
  if (!platform::OpenForRead(pszPath, &file, &missing)) {
    why = missing ? Reason::kCatalogueMissing : Reason::kFileUnreadable;
  } else if (LoadFrom(FileBytes{file}, keep, pnOldVersion, &m_records, &why)) {
    return 1;
  }
  // Whatever lies there and does not load may be someone's file: a save
  // must not replace it unseen.
  if (why != Reason::kCatalogueMissing && m_strDatabasePath == pszPath) m_bFileInTheWay = true;
  return Fail(reason, why);
}

int CTileCatalogue::LoadDatabaseBytes(std::span<const uint8_t> bytes, int* pnOldVersion,
                                      Reason* reason, const RecordFilter* keep) {
  if (pnOldVersion) *pnOldVersion = 0;
  if (!m_records.empty()) return Fail(reason, Reason::kCatalogueNotEmpty);
  return LoadFrom(MemoryBytes{bytes}, keep, pnOldVersion, &m_records, reason);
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
