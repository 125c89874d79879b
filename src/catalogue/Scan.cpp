// Merging one folder's *.stb files into the catalogue.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "catalogue/Catalogue.h"
#include "catalogue/RecordIndex.h"
#include "catalogue/SortedFileList.h"
#include "catalogue/WriterLock.h"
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
  if (folder.size() + name.size() > platform::kMaxPathBytes) return false;
  *fullPath = folder + name;
  return true;
}

// What the scan learnt of a listed name's file before taking the lock.
struct Head {
  enum class State : uint8_t { kNotRead, kRead, kFailed };
  State state = State::kNotRead;
  float left = 0;
  float top = 0;
  Reason reason = Reason::kNone;
};

// Reads the heads of the listed names that no record of the catalogue knows,
// outside the lock: the merge then only looks them up. A name that the file
// on disk no longer knows by then is read during the merge.
bool ReadNewHeads(const CTileCatalogue& catalogue, const std::string& folder,
                  const CSortedFileList& list, std::vector<Head>* heads) {
  const int32_t listed = list.GetCount();
  KnownNames known;
  const bool hasRecords = catalogue.m_pSTBRecords && catalogue.m_nSTBCount > 0;
  if (!known.Build(catalogue.m_pSTBRecords, hasRecords ? catalogue.m_nSTBCount : 0, 0)) {
    return false;
  }
  heads->assign(static_cast<size_t>(listed), Head());
  std::string name, fullPath;
  for (int32_t i = 0; i < listed; ++i) {
    list.GetAt(i, &name);
    if (!FullPathOf(folder, name, &fullPath) || known.First(fullPath, name) >= 0) continue;
    Head& head = (*heads)[static_cast<size_t>(i)];
    CSTBFile tile;
    Reason why = Reason::kNone;
    if (tile.Load(fullPath.c_str(), 1, &why)) {
      head = {Head::State::kRead, tile.Left(), tile.Top(), Reason::kNone};
    } else {
      head = {Head::State::kFailed, 0, 0, why};
    }
  }
  return true;
}

// Merges the listed names into the catalogue's records: known names keep
// their record (a moved one takes the new path), new ones are appended in
// list order with the corner from their head; *done collects the files
// passed over and the records added. False when memory was short; the
// records may then have been enlarged but none was added.
bool MergeListed(CTileCatalogue& catalogue, const std::string& folder,
                 const CSortedFileList& list, std::vector<Head>& heads, ScanReport* done) {
  TessaryHost* host = catalogue.Host();
  const int32_t listed = list.GetCount();
  STBRecord*& records = catalogue.m_pSTBRecords;
  int32_t& count = catalogue.m_nSTBCount;

  // Every listed name may append one record or move one, so the index needs
  // room for two insertions per name.
  KnownNames known;
  const bool hasRecords = records && count > 0;
  if (!known.Build(records, hasRecords ? count : 0, 2 * listed)) return false;

  std::string name, fullPath;
  int32_t room = 0;
  if (hasRecords) {
    // Make room once, for exactly the names that no record knows yet.
    int32_t newNames = 0;
    for (int32_t i = 0; i < listed; ++i) {
      list.GetAt(i, &name);
      if (FullPathOf(folder, name, &fullPath) && known.First(fullPath, name) < 0) ++newNames;
    }
    room = count + newNames;
    if (newNames > 0) {
      // realloc keeps the records and, for a large array, moves pages rather
      // than bytes; on failure the old array stands untouched.
      auto* grown = static_cast<STBRecord*>(
          std::realloc(records, static_cast<size_t>(room) * sizeof(STBRecord)));
      if (!grown) return false;
      std::memset(grown + count, 0, static_cast<size_t>(newNames) * sizeof(STBRecord));
      records = grown;
      known.Rebase(records);
    }
  } else {
    count = 0;
    std::free(records);
    records = static_cast<STBRecord*>(std::calloc(static_cast<size_t>(listed), sizeof(STBRecord)));
    if (!records) return false;
    room = listed;
    known.Rebase(records);
  }

  for (int32_t i = 0; i < listed; ++i) {
    list.GetAt(i, &name);
    if (!FullPathOf(folder, name, &fullPath)) {
      done->passedOver.push_back({folder + name, Reason::kPathTooLong});
      continue;
    }
    const int32_t match = known.First(fullPath, name);
    if (match >= 0) {
      STBRecord& record = records[match];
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
    if (count == room) continue;
    Head& head = heads[static_cast<size_t>(i)];
    if (head.state == Head::State::kNotRead) {
      CSTBFile tile;
      Reason why = Reason::kNone;
      head = tile.Load(fullPath.c_str(), 1, &why)
                 ? Head{Head::State::kRead, tile.Left(), tile.Top(), Reason::kNone}
                 : Head{Head::State::kFailed, 0, 0, why};
    }
    if (head.state == Head::State::kFailed) {
      done->passedOver.push_back({fullPath, head.reason});
      continue;
    }
    STBRecord& record = records[count];
    std::memcpy(record.szPath, fullPath.c_str(), fullPath.size() + 1);
    record.fLeft = head.left;
    record.fTop = head.top;
    known.Insert(count);
    ++count;
    ++done->added;
    if (host) host->ShowCount(count);
  }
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

  std::vector<Head> heads;
  if (!ReadNewHeads(*this, folder, *list, &heads)) {
    return NothingScanned(report, Reason::kOutOfMemory);
  }

  // From here to the save, no other program writes the catalogue: the merge
  // starts from the file as it is now, which may hold records that other
  // scans added since this catalogue was loaded.
  CWriterLock lock;
  Reason busyReason = Reason::kNone;
  if (!lock.Take(m_strDatabasePath, m_writerWait, m_pHost, &busyReason)) {
    return NothingScanned(report, busyReason);
  }
  CTileCatalogue onDisk(m_pHost, m_strDatabasePath);
  Reason loadReason = Reason::kNone;
  if (onDisk.LoadDatabase(m_strDatabasePath.c_str(), nullptr, &loadReason)) {
    // Its records of vanished files go, as they would have at the start.
    onDisk.ValidateDatabase();
    if (!MergeListed(onDisk, folder, *list, heads, &done)) {
      return NothingScanned(report, Reason::kOutOfMemory);
    }
    std::swap(m_pSTBRecords, onDisk.m_pSTBRecords);
    std::swap(m_nSTBCount, onDisk.m_nSTBCount);
    // A file that did not load before was replaced by one that does.
    m_bFileInTheWay = false;
  } else {
    // Where no catalogue file loads, the records held here stand in for it;
    // a file there that is no catalogue may be someone's, and is never
    // written over (unless set aside below).
    m_bFileInTheWay = loadReason != Reason::kCatalogueMissing;
    if (!MergeListed(*this, folder, *list, heads, &done)) {
      return NothingScanned(report, Reason::kOutOfMemory);
    }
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
