/*
 * Builds catalogue records, database bytes and sparse tiles for tests, and works out linking and
 * scanning by plain loops to compare a catalogue against. The reference procedures copy the
 * records out, change the copy and put it back through SetRecords. That goes through DatabaseBytes
 * and the catalogue's own loader, so the result passes the same checks as a database read from a
 * file.
 */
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
  // Clears padding and the unused tail of szPath too, because FirstDifference compares whole
  // records with memcmp. A path as long as the field or longer is cut to fill it, with no
  // terminating zero.
  std::memset(&r, 0, sizeof r);
  std::memcpy(r.szPath, path.data(), std::min(path.size(), sizeof r.szPath));
  r.fLeft = left;
  r.fTop = top;
  return r;
}

// Fills a second catalogue and moves it over the first only after the load succeeds. Refused
// records abort the whole test program, since no later comparison would mean anything.
void SetRecords(CTileCatalogue& catalogue, const std::vector<STBRecord>& records) {
  CTileCatalogue filled(catalogue.Host(), catalogue.DatabasePath());
  Reason why = Reason::kNone;
  if (!filled.LoadDatabaseBytes(DatabaseBytes(2, records), nullptr, &why)) {
    std::fprintf(stderr, "SetRecords: %zu records refused (reason %d)\n", records.size(),
                 static_cast<int>(why));
    std::abort();
  }
  catalogue = std::move(filled);
}

std::vector<STBRecord> Records(const CTileCatalogue& catalogue) {
  return std::vector<STBRecord>(catalogue.Records().begin(), catalogue.Records().end());
}

// Lays out three little-endian 32-bit values, version, record count and record size, then the raw
// records from byte 12. With no records the result is just those 12 bytes, and the copy is skipped
// because there is no bytes[12] to point at.
std::vector<uint8_t> DatabaseBytes(int32_t version, const std::vector<STBRecord>& records) {
  std::vector<uint8_t> bytes(12 + records.size() * sizeof(STBRecord));
  platform::StoreLE32s(&bytes[0], version);
  platform::StoreLE32s(&bytes[4], static_cast<int32_t>(records.size()));
  platform::StoreLE32s(&bytes[8], static_cast<int32_t>(sizeof(STBRecord)));
  if (!records.empty()) std::memcpy(&bytes[12], records.data(), records.size() * sizeof(STBRecord));
  return bytes;
}

std::string FirstDifference(std::span<const STBRecord> a, std::span<const STBRecord> b) {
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
    // Compares raw bytes, so two records may be reported as different although their printed
    // fields look alike.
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
  // Growing the file fills the rest with zeros, so the pixels need not be written and the length
  // still passes the tile's length check.
  std::filesystem::resize_file(path, kSTBFileLength);
  return ToUtf8(path);
}

namespace {

std::string BaseName(const STBRecord& r) {
  return platform::SplitPath(std::string(RecordPath(r))).fname;
}

// Returns the first record that matches by full path or by file name alone, ignoring case, or -1.
// An earlier record with the same file name wins over a later one with the exact path.
int KnownAt(const std::vector<STBRecord>& records, const std::string& fullPath,
            const std::string& name) {
  for (size_t j = 0; j < records.size(); ++j) {
    const std::string_view path = RecordPath(records[j]);
    if (platform::EqualsNoCase(path, fullPath)) return static_cast<int>(j);
    if (platform::EqualsNoCase(platform::FileNameOf(path), name)) return static_cast<int>(j);
  }
  return -1;
}

// Links each record to later ones only, so index 0 can never be a neighbour and serves as "none".
// For M093143 the names sought are M094143 to the east and M093144 to the south, compared with
// case. There is no early exit, so the last of several matches wins.
void ReferenceLink(std::vector<STBRecord>& records) {
  const auto count = static_cast<int32_t>(records.size());
  for (int32_t i = 0; i < count; ++i) {
    STBRecord& r = records[static_cast<size_t>(i)];
    int32_t column = 0, row = 0;
    ReferenceParseTileName(std::string(RecordPath(r)), &column, &row);
    char east[32], south[32];
    std::snprintf(east, sizeof east, "M%03d%03d", column + 1, row);
    std::snprintf(south, sizeof south, "M%03d%03d", column, row + 1);
    for (int32_t j = i + 1; j < count; ++j) {
      const STBRecord& other = records[static_cast<size_t>(j)];
      const std::string base = BaseName(other);
      if (base == east) {
        r.nRightIndex = j;
        r.fRight = other.fLeft;
      } else if (base == south) {
        r.nBelowIndex = j;
        r.fBottom = other.fTop;
      }
    }
    // Without a neighbour the edge lies 3251 from the corner: left 1000 gives right 4251, top 1000
    // gives bottom -2251. An index set by an earlier linking is not cleared, and its edge stays as
    // well.
    if (r.nRightIndex == 0) r.fRight = r.fLeft + 3251.0f;
    if (r.nBelowIndex == 0) r.fBottom = r.fTop - 3251.0f;
  }
}

}  // namespace

// Column and row as the C library reads them: atoi of at most three
// characters from the second and from the fifth character of the base name.
void ReferenceParseTileName(const std::string& path, int32_t* column, int32_t* row) {
  // M093143 gives column 93 and row 143. A name too short for a field yields 0 for it.
  const std::string name = platform::SplitPath(path).fname;
  const auto field = [&](size_t from) {
    const std::string part = from < name.size() ? name.substr(from, 3) : std::string();
    return std::atoi(part.c_str());
  };
  *column = field(1);
  *row = field(4);
}

int ReferenceLinkNeighbours(CTileCatalogue& c) {
  std::vector<STBRecord> records = Records(c);
  ReferenceLink(records);
  SetRecords(c, records);
  return 1;
}

// The folder is joined to names as it stands, so it must end in a separator. Returns 0, with
// records and database untouched, when the listing fails; otherwise 1, even if the save fails,
// which only *saved tells.
int ReferenceScanDirectory(CTileCatalogue& c, const char* pszFolder, bool* saved,
                           std::vector<PassedOverFile>* passedOver) {
  TessaryHost* host = c.Host();
  if (host) host->BeginBusy();
  // Every return after BeginBusy goes through here, so the host's busy state is always ended.
  const auto finish = [&](int result) {
    if (host) host->EndBusy();
    return result;
  };
  const std::string folder = pszFolder;
  auto list = std::make_unique<CSortedFileList>();
  if (!list->Find((folder + "*.stb").c_str())) return finish(0);
  const int n = list->GetCount();
  std::string name;
  std::vector<STBRecord> records = Records(c);
  // Room for the names that no record knows before the merge, or for every
  // name when there is no record; no more records than that are appended.
  size_t room = records.size() + static_cast<size_t>(n);
  if (!records.empty()) {
    // With 10 records and 4 listed names, one of them known, room ends at 13.
    room = records.size();
    for (int i = 0; i < n; ++i) {
      list->GetAt(i, &name);
      const std::string full = folder + name;
      if (full.size() < 260 && KnownAt(records, full, name) < 0) ++room;
    }
  }

  for (int i = 0; i < n; ++i) {
    list->GetAt(i, &name);
    const std::string full = folder + name;
    // Checked before the lookup, so a path of 260 bytes or more is passed over even when its file
    // name is known; 259 still goes on.
    if (full.size() >= 260) {
      if (passedOver) passedOver->push_back({full, Reason::kPathTooLong});
      continue;
    }
    const int j = KnownAt(records, full, name);
    if (j >= 0) {
      STBRecord& known = records[static_cast<size_t>(j)];
      // A known tile found in another folder only gets its new path; its corner is kept and the
      // file is not opened. A path that differs just in case keeps its stored spelling.
      if (!platform::EqualsNoCase(RecordPath(known), full)) std::strcpy(known.szPath, full.c_str());
      continue;
    }
    // A move can make a name that was known by its full path new again
    // (a backslash inside a file name splits differently); no room was made for
    // it, so it waits for the next scan.
    if (records.size() == room) continue;
    CSTBFile tile;
    Reason why = Reason::kNone;
    // Head-only is enough, as only the corner goes into the record.
    if (!tile.Load(full.c_str(), 1, &why)) {
      if (passedOver) passedOver->push_back({full, why});
      continue;
    }
    records.push_back(MakeRecord(full, tile.Left(), tile.Top()));
    if (host) host->ShowCount(static_cast<int32_t>(records.size()));
  }
  // Linking waits until all new records are appended, since a neighbour may come later in the
  // list. The catalogue must then take the records before it saves itself.
  ReferenceLink(records);
  SetRecords(c, records);
  const int wrote = c.SaveDatabase(c.DatabasePath().c_str());
  if (saved) *saved = wrote == 1;
  return finish(1);
}

}  // namespace testsupport
