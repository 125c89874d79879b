// Reading and writing STBDB.bin. Layout, byte order and a worked example:
// docs/formats/stbdb.md.
#include <cstdint>
#include <cstdlib>

#include "catalogue/Catalogue.h"
#include "platform/Bytes.h"
#include "platform/File.h"

namespace {

constexpr int32_t kCurrentVersion = 2;
constexpr int32_t kOldVersion = 1;
constexpr int32_t kRecordSize = static_cast<int32_t>(sizeof(STBRecord));
constexpr size_t kHeaderSize = 12;
// The records of one file must fit a 32-bit byte count: 14,913,081 records of
// 288 bytes would need 2^32 bytes or more.
constexpr int64_t kMaxRecords = (int64_t{1} << 32) / kRecordSize;

}  // namespace

int CTileCatalogue::LoadDatabase(const char* pszPath, int* pnOldVersion) {
  int oldVersion = 0;
  const auto finish = [&](int result) {
    if (pnOldVersion) *pnOldVersion = oldVersion;
    return result;
  };
  if (m_pSTBRecords || m_nSTBCount != 0) return finish(0);

  platform::File file;
  if (!platform::OpenForRead(pszPath, &file)) return finish(0);

  // Header fields that a short file cannot supply stay 0, and 0 is neither a
  // known version nor the record size, so such a file is refused below.
  uint8_t header[kHeaderSize] = {};
  size_t got = 0;
  if (!platform::ReadFully(file, header, sizeof header, &got)) return finish(0);
  const int32_t version = platform::LoadLE32s(header);
  const int32_t count = platform::LoadLE32s(header + 4);
  const int32_t recordSize = platform::LoadLE32s(header + 8);
  if ((version != kCurrentVersion && version != kOldVersion) || recordSize != kRecordSize) {
    return finish(0);
  }
  if (version == kOldVersion) oldVersion = 1;

  if (count < 0 || count >= kMaxRecords) return finish(0);
  // Zeroed, so records that a short file cannot supply read as empty ones.
  auto* records = static_cast<STBRecord*>(
      std::calloc(count > 0 ? static_cast<size_t>(count) : 1, sizeof(STBRecord)));
  if (!records) return finish(0);
  if (!platform::ReadFully(file, records, static_cast<size_t>(count) * sizeof(STBRecord), &got)) {
    std::free(records);
    return finish(0);
  }
  m_pSTBRecords = records;
  m_nSTBCount = count;
  return finish(1);
}

int CTileCatalogue::SaveDatabase(const char* pszPath) {
  if (m_nSTBCount < 0 || (m_nSTBCount > 0 && !m_pSTBRecords)) return 0;
  uint8_t header[kHeaderSize];
  platform::StoreLE32s(header, kCurrentVersion);
  platform::StoreLE32s(header + 4, m_nSTBCount);
  platform::StoreLE32s(header + 8, kRecordSize);
  // Records go out as they lie in memory: STBRecord is pinned to the file's
  // layout, and the host is little-endian (platform/Bytes.h).
  const platform::ConstBytes parts[] = {
      {header, sizeof header},
      {m_pSTBRecords, static_cast<size_t>(m_nSTBCount) * sizeof(STBRecord)},
  };
  return platform::ReplaceFile(pszPath, parts) ? 1 : 0;
}
