// Merging one folder's *.stb files into the catalogue.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <thread>
#include <utility>
#include <vector>

#include "catalogue/Catalogue.h"
#include "catalogue/Overlaps.h"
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

  bool Build(std::span<const STBRecord> records, int32_t growth) {
    return byPath_.Build(records, growth) && byName_.Build(records, growth);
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
  fullPath->assign(folder).append(name);  // in place: no new text per name
  return true;
}

// The head reads' shares: a thread takes kHeadsPerTake names at a time, and
// there are at most kHeadThreads threads, each with kHeadsPerThread names
// or more (fewer are read sooner than a thread starts).
constexpr size_t kHeadsPerTake = 16;
constexpr size_t kHeadsPerThread = 64;
constexpr size_t kHeadThreads = 4;

int NothingScanned(ScanReport* report, Reason reason) {
  if (report) {
    *report = ScanReport();
    report->reason = reason;
  }
  return 0;
}

}  // namespace

// What the scan learnt of a listed name's file before taking the lock.
struct CTileCatalogue::NewHead {
  enum class State : uint8_t { kNotRead, kRead, kFailed };
  State state = State::kNotRead;
  float left = 0;
  float top = 0;
  Reason reason = Reason::kNone;

  // Reads the head of the file at fullPath.
  static NewHead Read(const std::string& fullPath) {
    CSTBFile tile;
    Reason why = Reason::kNone;
    return tile.Load(fullPath.c_str(), 1, &why)
               ? NewHead{State::kRead, tile.Left(), tile.Top(), Reason::kNone}
               : NewHead{State::kFailed, 0, 0, why};
  }
};

// Reads the heads of the listed names that no record of the catalogue knows,
// outside the lock: the merge then only looks them up. A name that the file
// on disk no longer knows by then is read during the merge.
bool CTileCatalogue::ReadNewHeads(const std::string& folder, const CSortedFileList& list,
                                  std::vector<NewHead>* heads) const {
  const int32_t listed = list.GetCount();
  KnownNames known;
  if (!known.Build(m_records, 0)) return false;
  std::vector<int32_t> fresh;  // positions of the names no record knows
  try {
    heads->assign(static_cast<size_t>(listed), NewHead());
    fresh.reserve(static_cast<size_t>(listed));
  } catch (const std::bad_alloc&) {
    return false;
  }
  std::string name, fullPath;
  for (int32_t i = 0; i < listed; ++i) {
    list.GetAt(i, &name);
    if (FullPathOf(folder, name, &fullPath) && known.First(fullPath, name) < 0) fresh.push_back(i);
  }

  // Nearly all of a first scan's time is the system opening files, which it
  // does for several threads at once: each thread takes the next few names
  // and writes only their heads, so the result is the same in any order.
  std::atomic<size_t> next{0};
  const auto work = [&] {
    std::string path, listedName;
    for (size_t first; (first = next.fetch_add(kHeadsPerTake)) < fresh.size();) {
      const size_t end = std::min(fresh.size(), first + kHeadsPerTake);
      for (size_t k = first; k < end; ++k) {
        const int32_t i = fresh[k];
        list.GetAt(i, &listedName);
        FullPathOf(folder, listedName, &path);
        (*heads)[static_cast<size_t>(i)] = NewHead::Read(path);
      }
    }
  };
  const size_t threads = std::clamp<size_t>(
      std::min<size_t>(std::thread::hardware_concurrency(), fresh.size() / kHeadsPerThread), 1,
      kHeadThreads);
  std::vector<std::thread> helpers;
  // std::thread reports a failure to start by throwing; the core does not,
  // and this thread reads every head that no helper takes.
  try {
    helpers.reserve(threads - 1);
    for (size_t k = 1; k < threads; ++k) helpers.emplace_back(work);
  } catch (const std::exception&) {
  }
  work();
  for (std::thread& helper : helpers) helper.join();
  return true;
}

// Merges the listed names into the records: known names keep their record (a
// moved one takes the new path), new ones are appended in list order with
// the corner from their head; *done collects the files passed over and the
// records added. False when memory was short (a catalogue that its file
// could not hold counts as such); no record was added then.
bool CTileCatalogue::MergeListed(const std::string& folder, const CSortedFileList& list,
                                 std::vector<NewHead>& heads, ScanReport* done) {
  const int32_t listed = list.GetCount();

  // Every listed name may append one record or move one, so the index needs
  // room for two insertions per name.
  KnownNames known;
  if (!known.Build(m_records, 2 * listed)) return false;

  // Make room once, for exactly the names that no record knows yet (for
  // every name when there is no record), so that appending never moves the
  // records under the index.
  std::string name, fullPath;
  int32_t newNames = 0;
  for (int32_t i = 0; i < listed; ++i) {
    list.GetAt(i, &name);
    if (m_records.empty() ||
        (FullPathOf(folder, name, &fullPath) && known.First(fullPath, name) < 0)) {
      ++newNames;
    }
  }
  const int64_t room = int64_t{Count()} + newNames;
  if (room >= kMaxSTBDBRecords) return false;
  try {
    m_records.reserve(static_cast<size_t>(room));
  } catch (const std::bad_alloc&) {
    return false;
  }
  known.Rebase(m_records.data());

  for (int32_t i = 0; i < listed; ++i) {
    list.GetAt(i, &name);
    if (!FullPathOf(folder, name, &fullPath)) {
      done->passedOver.push_back({folder + name, Reason::kPathTooLong});
      continue;
    }
    const int32_t match = known.First(fullPath, name);
    if (match >= 0) {
      STBRecord& record = m_records[match];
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
    // than moving the records.
    if (Count() == room) continue;
    NewHead& head = heads[static_cast<size_t>(i)];
    if (head.state == NewHead::State::kNotRead) head = NewHead::Read(fullPath);
    if (head.state == NewHead::State::kFailed) {
      done->passedOver.push_back({fullPath, head.reason});
      continue;
    }
    STBRecord record{};
    std::memcpy(record.szPath, fullPath.c_str(), fullPath.size() + 1);
    record.fLeft = head.left;
    record.fTop = head.top;
    m_records.push_back(record);
    known.Insert(Count() - 1);
    ++done->added;
    if (m_pHost) m_pHost->ShowCount(Count());
  }
  return true;
}

int CTileCatalogue::ScanDirectory(const char* pszFolder, ScanReport* report) {
  BusyScope busy(m_pHost);
  ScanReport done;
  const std::string folder = pszFolder ? pszFolder : "";

  std::unique_ptr<CSortedFileList> list(new (std::nothrow) CSortedFileList);
  if (!list || !list->Find((folder + "*.stb").c_str())) {
    return NothingScanned(report, list ? WhyNothingListed(folder) : Reason::kOutOfMemory);
  }

  std::vector<NewHead> heads;
  if (!ReadNewHeads(folder, *list, &heads)) {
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
    if (!onDisk.MergeListed(folder, *list, heads, &done)) {
      return NothingScanned(report, Reason::kOutOfMemory);
    }
    m_records.swap(onDisk.m_records);
    // A file that did not load before was replaced by one that does.
    m_bFileInTheWay = false;
  } else {
    // Where no catalogue file loads, the records held here stand in for it;
    // a file there that is no catalogue may be someone's, and is never
    // written over (unless set aside below).
    m_bFileInTheWay = loadReason != Reason::kCatalogueMissing;
    if (!MergeListed(folder, *list, heads, &done)) {
      return NothingScanned(report, Reason::kOutOfMemory);
    }
  }
  LinkNeighbours();
  const size_t firstNew = m_records.size() - static_cast<size_t>(done.added);
  for (const int32_t i : RecordsOverOtherFolders(m_records, firstNew)) {
    done.overOtherFolders.emplace_back(RecordPath(m_records[static_cast<size_t>(i)]));
  }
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
