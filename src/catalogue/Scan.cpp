// Merging one folder's *.stb files into the catalogue.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "catalogue/Catalogue.h"
#include "catalogue/RecordIndex.h"
#include "catalogue/SortedFileList.h"
#include "platform/Path.h"
#include "platform/Text.h"
#include "tiles/STBFile.h"

namespace {

// BeginBusy now, EndBusy on every way out.
class BusyScope {
 public:
  explicit BusyScope(TessaryHost* host) : host_(host) {
    if (host_) host_->BeginBusy();
  }
  ~BusyScope() {
    if (host_) host_->EndBusy();
  }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  TessaryHost* host_;
};

std::string_view WholePath(std::string_view path) { return path; }

// Which record already knows a listed name: the lowest index whose full path
// equals the name's full path or whose file name equals the name, both with
// only A to Z folded. This is the record that walking the catalogue from
// index 0, testing each record's full path and then its file name, stops at.
class KnownNames {
 public:
  KnownNames() : byPath_(WholePath, true), byName_(platform::FileNameOf, true) {}

  bool Build(const STBRecord* records, int32_t count, int32_t growth) {
    return byPath_.Build(records, count, growth) && byName_.Build(records, count, growth);
  }
  void Rebase(const STBRecord* records) {
    byPath_.Rebase(records);
    byName_.Rebase(records);
  }
  // The record that knows the name, or -1.
  int32_t First(std::string_view fullPath, std::string_view name) const {
    int32_t byPath = -1, byName = -1, highest = 0;
    if (!byPath_.Find(fullPath, &byPath, &highest)) byPath = -1;
    if (!byName_.Find(name, &byName, &highest)) byName = -1;
    if (byPath < 0) return byName;
    if (byName < 0) return byPath;
    return byPath < byName ? byPath : byName;
  }
  void Insert(int32_t index) {
    byPath_.Insert(index);
    byName_.Insert(index);
  }
  void Erase(int32_t index) {
    byPath_.Erase(index);
    byName_.Erase(index);
  }

 private:
  catalogue::RecordIndex byPath_;
  catalogue::RecordIndex byName_;
};

// The full path of a listed name, or false when it would not fit szPath:
// such a name is passed over like a file whose head does not load.
bool FullPathOf(const std::string& folder, const std::string& name, std::string* fullPath) {
  if (folder.size() + name.size() >= kMaxPath) return false;
  *fullPath = folder + name;
  return true;
}

int NothingScanned(ScanReport* report, Reason reason) {
  if (report) {
    *report = ScanReport();
    report->reason = reason;
  }
  return 0;
}

}  // namespace

int CTileCatalogue::ScanDirectory(const char* pszFolder, ScanReport* report) {
  BusyScope busy(m_pHost);
  ScanReport done;
  const std::string folder = pszFolder ? pszFolder : "";

  std::unique_ptr<CSortedFileList> list(new (std::nothrow) CSortedFileList);
  if (!list || !list->Find((folder + "*.stb").c_str())) {
    return NothingScanned(report, list ? WhyNothingListed(folder) : Reason::kOutOfMemory);
  }
  const int32_t listed = list->GetCount();

  // Every listed name may append one record or move one, so the index needs
  // room for two insertions per name.
  KnownNames known;
  const bool hasRecords = m_pSTBRecords && m_nSTBCount > 0;
  if (!known.Build(m_pSTBRecords, hasRecords ? m_nSTBCount : 0, 2 * listed)) {
    return NothingScanned(report, Reason::kOutOfMemory);
  }

  std::string name, fullPath;
  int32_t room = 0;
  if (hasRecords) {
    // Make room once, for exactly the names that no record knows yet.
    int32_t newNames = 0;
    for (int32_t i = 0; i < listed; ++i) {
      list->GetAt(i, &name);
      if (FullPathOf(folder, name, &fullPath) && known.First(fullPath, name) < 0) ++newNames;
    }
    room = m_nSTBCount + newNames;
    if (newNames > 0) {
      // realloc keeps the records and, for a large array, moves pages rather
      // than bytes; on failure the old array stands untouched.
      auto* grown = static_cast<STBRecord*>(
          std::realloc(m_pSTBRecords, static_cast<size_t>(room) * sizeof(STBRecord)));
      if (!grown) return NothingScanned(report, Reason::kOutOfMemory);
      std::memset(grown + m_nSTBCount, 0, static_cast<size_t>(newNames) * sizeof(STBRecord));
      m_pSTBRecords = grown;
      known.Rebase(m_pSTBRecords);
    }
  } else {
    m_nSTBCount = 0;
    std::free(m_pSTBRecords);
    m_pSTBRecords =
        static_cast<STBRecord*>(std::calloc(static_cast<size_t>(listed), sizeof(STBRecord)));
    if (!m_pSTBRecords) return NothingScanned(report, Reason::kOutOfMemory);
    room = listed;
    known.Rebase(m_pSTBRecords);
  }

  for (int32_t i = 0; i < listed; ++i) {
    list->GetAt(i, &name);
    if (!FullPathOf(folder, name, &fullPath)) {
      done.passedOver.push_back({folder + name, Reason::kPathTooLong});
      continue;
    }
    const int32_t match = known.First(fullPath, name);
    if (match >= 0) {
      STBRecord& record = m_pSTBRecords[match];
      // Known where it is, or moved here from another folder: then only the
      // path changes, and the file is not opened.
      if (!platform::EqualsNoCase(RecordPath(record), fullPath)) {
        known.Erase(match);
        std::memcpy(record.szPath, fullPath.c_str(), fullPath.size() + 1);
        known.Insert(match);
      }
      continue;
    }
    // Room was made for the names that were new before any record moved. A
    // move can make a name new again that was known only by its full path
    // (where a backslash is part of a file name, the record's file name and
    // the listed name split differently); it waits for the next scan rather
    // than being written past the array.
    if (m_nSTBCount == room) continue;
    CSTBFile tile;
    Reason why = Reason::kNone;
    if (!tile.Load(fullPath.c_str(), 1, &why)) {
      done.passedOver.push_back({fullPath, why});
      continue;
    }
    STBRecord& record = m_pSTBRecords[m_nSTBCount];
    std::memcpy(record.szPath, fullPath.c_str(), fullPath.size() + 1);
    record.fLeft = tile.m_fLeft;
    record.fTop = tile.m_fTop;
    known.Insert(m_nSTBCount);
    ++m_nSTBCount;
    ++done.added;
    if (m_pHost) m_pHost->ShowCount(m_nSTBCount);
  }

  LinkNeighbours();
  if (m_bFileInTheWay && m_bSetAsideOnSave) {
    SetAsideUnreadable(&done.setAside, &done.saveReason);
  }
  if (done.saveReason == Reason::kNone &&
      !SaveDatabase(m_strDatabasePath.c_str(), &done.saveReason) &&
      done.saveReason == Reason::kNone) {
    done.saveReason = Reason::kWriteFailed;
  }
  if (report) *report = std::move(done);
  return 1;
}
