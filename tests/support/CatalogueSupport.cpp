#include "support/CatalogueSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>

#include "catalogue/SortedFileList.h"
#include "platform/Bytes.h"
#include "platform/Path.h"
#include "platform/Text.h"
#include "support/TileBuilder.h"
#include "tiles/STBFile.h"

namespace testsupport {

STBRecord MakeRecord(const std::string& path, float left, float top) {
  STBRecord r;
  std::memset(&r, 0, sizeof r);
  std::memcpy(r.szPath, path.data(), std::min(path.size(), sizeof r.szPath));
  r.fLeft = left;
  r.fTop = top;
  return r;
}

void SetRecords(CTileCatalogue& catalogue, const std::vector<STBRecord>& records) {
  std::free(catalogue.m_pSTBRecords);
  catalogue.m_pSTBRecords =
      static_cast<STBRecord*>(std::malloc(std::max<size_t>(records.size(), 1) * sizeof(STBRecord)));
  if (!records.empty()) {
    std::memcpy(catalogue.m_pSTBRecords, records.data(), records.size() * sizeof(STBRecord));
  }
  catalogue.m_nSTBCount = static_cast<int32_t>(records.size());
}

std::vector<STBRecord> Records(const CTileCatalogue& catalogue) {
  if (catalogue.m_nSTBCount <= 0) return {};
  return std::vector<STBRecord>(catalogue.m_pSTBRecords,
                                catalogue.m_pSTBRecords + catalogue.m_nSTBCount);
}

std::vector<uint8_t> DatabaseBytes(int32_t version, const std::vector<STBRecord>& records) {
  std::vector<uint8_t> bytes(12 + records.size() * sizeof(STBRecord));
  platform::StoreLE32s(&bytes[0], version);
  platform::StoreLE32s(&bytes[4], static_cast<int32_t>(records.size()));
  platform::StoreLE32s(&bytes[8], static_cast<int32_t>(sizeof(STBRecord)));
  if (!records.empty()) std::memcpy(&bytes[12], records.data(), records.size() * sizeof(STBRecord));
  return bytes;
}

std::string FirstDifference(const std::vector<STBRecord>& a, const std::vector<STBRecord>& b) {
  if (a.size() != b.size()) {
    return std::to_string(a.size()) + " records against " + std::to_string(b.size());
  }
  const auto describe = [](const STBRecord& r) {
    std::ostringstream out;
    out << RecordPath(r) << " (" << r.fLeft << ", " << r.fTop << ", " << r.fRight << ", "
        << r.fBottom << ", " << r.nRightIndex << ", " << r.nBelowIndex << ", " << r.bSelected
        << ")";
    return out.str();
  };
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::memcmp(&a[i], &b[i], sizeof(STBRecord)) != 0) {
      return "record " + std::to_string(i) + ": " + describe(a[i]) + " against " + describe(b[i]);
    }
  }
  return {};
}

std::string WriteSparseTile(const PathArg& dir, const std::string& name, float left, float top) {
  std::vector<uint8_t> head(kSTBTileOffset, 0);
  platform::StoreLEFloat(&head[0], left);
  platform::StoreLEFloat(&head[4], top);
  uint8_t* info = &head[kSTBInfoOffset];
  platform::StoreLE32(info + 0, 40);     // biSize
  platform::StoreLE32s(info + 4, 128);   // biWidth
  platform::StoreLE32s(info + 8, 128);   // biHeight
  platform::StoreLE16(info + 12, 1);     // biPlanes
  platform::StoreLE16(info + 14, 4);     // biBitCount
  platform::StoreLE32(info + 20, 8192);  // biSizeImage
  platform::StoreLE32(info + 32, 16);    // biClrUsed
  const std::filesystem::path path = dir.get() / FromUtf8(name);
  WriteBytes(path, head);
  std::filesystem::resize_file(path, kSTBFileLength);
  return ToUtf8(path);
}

namespace {

std::string BaseName(const STBRecord& r) {
  return platform::SplitPath(std::string(RecordPath(r))).fname;
}

int KnownAt(const CTileCatalogue& c, const std::string& fullPath, const std::string& name) {
  for (int32_t j = 0; j < c.m_nSTBCount; ++j) {
    const std::string_view path = RecordPath(c.m_pSTBRecords[j]);
    if (platform::EqualsNoCase(path, fullPath)) return j;
    if (platform::EqualsNoCase(platform::FileNameOf(path), name)) return j;
  }
  return -1;
}

}  // namespace

// Column and row as the C library reads them: atoi of at most three
// characters from the second and from the fifth character of the base name.
void ReferenceParseTileName(const std::string& path, int32_t* column, int32_t* row) {
  const std::string name = platform::SplitPath(path).fname;
  const auto field = [&](size_t from) {
    const std::string part = from < name.size() ? name.substr(from, 3) : std::string();
    return std::atoi(part.c_str());
  };
  *column = field(1);
  *row = field(4);
}

int ReferenceLinkNeighbours(CTileCatalogue& c) {
  for (int32_t i = 0; i < c.m_nSTBCount; ++i) {
    STBRecord& r = c.m_pSTBRecords[i];
    int32_t column = 0, row = 0;
    ReferenceParseTileName(std::string(RecordPath(r)), &column, &row);
    char east[32], south[32];
    std::snprintf(east, sizeof east, "M%03d%03d", column + 1, row);
    std::snprintf(south, sizeof south, "M%03d%03d", column, row + 1);
    for (int32_t j = i + 1; j < c.m_nSTBCount; ++j) {
      const std::string base = BaseName(c.m_pSTBRecords[j]);
      if (base == east) {
        r.nRightIndex = j;
        r.fRight = c.m_pSTBRecords[j].fLeft;
      } else if (base == south) {
        r.nBelowIndex = j;
        r.fBottom = c.m_pSTBRecords[j].fTop;
      }
    }
    if (r.nRightIndex == 0) r.fRight = r.fLeft + 3251.0f;
    if (r.nBelowIndex == 0) r.fBottom = r.fTop - 3251.0f;
  }
  return 1;
}

int ReferenceScanDirectory(CTileCatalogue& c, const char* pszFolder, bool* saved) {
  TessaryHost* host = c.Host();
  if (host) host->BeginBusy();
  const auto finish = [&](int result) {
    if (host) host->EndBusy();
    return result;
  };
  const std::string folder = pszFolder;
  auto list = std::make_unique<CSortedFileList>();
  if (!list->Find((folder + "*.stb").c_str())) return finish(0);
  const int n = list->GetCount();
  std::string name;
  int32_t room = n;
  if (c.m_pSTBRecords && c.m_nSTBCount > 0) {
    int32_t fresh = 0;
    for (int i = 0; i < n; ++i) {
      list->GetAt(i, &name);
      const std::string full = folder + name;
      if (full.size() < 260 && KnownAt(c, full, name) < 0) ++fresh;
    }
    room = c.m_nSTBCount + fresh;
    if (fresh > 0) {
      auto* grown = static_cast<STBRecord*>(
          std::calloc(static_cast<size_t>(c.m_nSTBCount + fresh), sizeof(STBRecord)));
      std::memcpy(grown, c.m_pSTBRecords, static_cast<size_t>(c.m_nSTBCount) * sizeof(STBRecord));
      std::free(c.m_pSTBRecords);
      c.m_pSTBRecords = grown;
    }
  } else {
    c.m_nSTBCount = 0;
    std::free(c.m_pSTBRecords);
    c.m_pSTBRecords =
        static_cast<STBRecord*>(std::calloc(static_cast<size_t>(n), sizeof(STBRecord)));
  }

  for (int i = 0; i < n; ++i) {
    list->GetAt(i, &name);
    const std::string full = folder + name;
    if (full.size() >= 260) continue;
    const int j = KnownAt(c, full, name);
    if (j >= 0) {
      if (!platform::EqualsNoCase(RecordPath(c.m_pSTBRecords[j]), full)) {
        std::strcpy(c.m_pSTBRecords[j].szPath, full.c_str());
      }
      continue;
    }
    // A move can make a name that was known by its full path new again
    // (a backslash inside a file name splits differently); no room was made for
    // it, so it waits for the next scan.
    if (c.m_nSTBCount == room) continue;
    CSTBFile tile;
    if (!tile.Load(full.c_str(), 1)) continue;
    STBRecord& r = c.m_pSTBRecords[c.m_nSTBCount];
    std::strcpy(r.szPath, full.c_str());
    r.fLeft = tile.Left();
    r.fTop = tile.Top();
    ++c.m_nSTBCount;
    if (host) host->ShowCount(c.m_nSTBCount);
  }
  ReferenceLinkNeighbours(c);
  const int wrote = c.SaveDatabase(c.DatabasePath().c_str());
  if (saved) *saved = wrote == 1;
  return finish(1);
}

}  // namespace testsupport
