// The tile catalogue: every known STB tile file with its extent and grid
// neighbours, kept in memory as a vector of STBRecord that only the
// catalogue's own operations change, and on disk as STBDB.bin
// (docs/formats/stbdb.md).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/Host.h"
#include "catalogue/WriterLock.h"
#include "platform/Memory.h"
#include "platform/Path.h"
#include "platform/Reason.h"

// One catalogue entry, stored in STBDB.bin exactly as it lies in memory.
struct STBRecord {
  // Full path, zero-terminated; empty = missing or never filled.
  char szPath[platform::kPathFieldBytes];
  float fLeft;            // west edge, metres (tile origin X)
  float fTop;             // north edge, metres (tile origin Y)
  float fRight;           // east edge, metres (from the east neighbour or +3251)
  float fBottom;          // south edge, metres (from the south neighbour or -3251)
  int32_t nRightIndex;    // index of the east neighbour; 0 = none
  int32_t nBelowIndex;    // index of the south neighbour; 0 = none
  int32_t bSelected;      // 1 when the record met the latest map request
};
static_assert(sizeof(STBRecord) == 288);
static_assert(offsetof(STBRecord, szPath) == 0);
static_assert(sizeof(STBRecord::szPath) == platform::kMaxPathBytes + 1);
static_assert(offsetof(STBRecord, fLeft) == 260);
static_assert(offsetof(STBRecord, fTop) == 264);
static_assert(offsetof(STBRecord, fRight) == 268);
static_assert(offsetof(STBRecord, fBottom) == 272);
static_assert(offsetof(STBRecord, nRightIndex) == 276);
static_assert(offsetof(STBRecord, nBelowIndex) == 280);
static_assert(offsetof(STBRecord, bSelected) == 284);

// The records as a catalogue holds them: on a page boundary, so that
// STBDB.bin is read into them at full speed (platform/Memory.h).
using STBRecords = std::vector<STBRecord, platform::PageAlignedAllocator<STBRecord>>;

// The record's path: its bytes up to the terminator, or all 260 when a record
// read from a file has none. Never reads past szPath.
inline std::string_view RecordPath(const STBRecord& record) {
  const void* end = std::memchr(record.szPath, '\0', sizeof record.szPath);
  const size_t n = end ? static_cast<size_t>(static_cast<const char*>(end) - record.szPath)
                       : sizeof record.szPath;
  return std::string_view(record.szPath, n);
}

// The 12-byte head of STBDB.bin, three little-endian signed 32-bit fields.
struct STBDBHeader {
  int32_t nVersion;     // 2 when written; 1 and 2 are read
  int32_t nCount;       // records that follow
  int32_t nRecordSize;  // 288
};
inline constexpr size_t kSTBDBHeaderSize = 12;
// The records of one file must fit a 32-bit byte count: 14,913,081 records of
// 288 bytes would need 2^32 bytes or more.
inline constexpr int64_t kMaxSTBDBRecords = (int64_t{1} << 32) / int64_t{sizeof(STBRecord)};

// A file an operation passed over, and why: a scan's *.stb file that did not
// load or whose path would not fit a record, a map's marked tile that did
// not load.
struct PassedOverFile {
  std::string path;
  Reason reason;
};

// What one folder scan did, for its caller to tell.
struct ScanReport {
  // Why nothing was scanned (the scan returned 0): the folder missing, not a
  // folder, not readable, without *.stb entries, a pattern too long, another
  // program's write waited for too long (kCatalogueBusy), or memory; kNone
  // after a scan that ran.
  Reason reason = Reason::kNone;
  std::vector<PassedOverFile> passedOver;  // in the folder's sorted order
  int32_t added = 0;                       // records appended
  // The new tiles that lie over a tile of another folder by more than a
  // pixel each way (catalogue/Overlaps.h), in catalogue order.
  std::vector<std::string> overOtherFolders;
  // kNone when the merged catalogue was saved; else why it was not.
  Reason saveReason = Reason::kNone;
  // Where a catalogue file that did not load was moved before the save;
  // empty when none was (SetAsideOnSave).
  std::string setAside;
};

// Why a scan of folder (ending in a separator) listed nothing.
Reason WhyNothingListed(const std::string& folder);

// Reads the header at the start of bytes (fields past their end read as 0)
// and checks its version and record size; the count is checked when room is
// made for it. On failure *header is
// untouched and *reason (may be null) says why.
int ParseDatabaseHeader(std::span<const uint8_t> bytes, STBDBHeader* header,
                        Reason* reason = nullptr);

// The running copy's catalogue file, beside the executable or per user
// (catalogue/Location.h), as the dialog and the commands open it: the
// per-user folder is created when missing, so that the first scan can save
// there (should that fail, the save reports it). On failure *path is
// untouched.
bool DefaultDatabasePath(std::string* path);

class CSortedFileList;

// The records a caller needs of a catalogue, for a load that keeps only
// those (CTileCatalogue::LoadValidatedPart): a map needs the tiles its
// rectangle meets, not the library.
class RecordFilter {
 public:
  virtual ~RecordFilter() = default;
  // Whether the caller needs this record. Asked of every record of the file
  // in index order, and once of a zero-filled one for all those that a
  // short file leaves out.
  virtual bool Keep(const STBRecord& record) const = 0;
  // Whether the records kept, validated, are enough for the caller; when
  // they are not, the load keeps the whole catalogue instead.
  virtual bool Enough(std::span<const STBRecord> kept) const {
    (void)kept;
    return true;
  }
};

// Owns the records. The dialog and the command line each hold one; every
// operation returns 1 or 0 and shows nothing except through the host.
// Everyone reads the records through Records(); they change only here: a
// load, a scan (records appended, paths of moved files rewritten), linking
// (edges and neighbour indices), validation and ForgetFolder (records
// dropped), and the marks of a map request.
class CTileCatalogue {
 public:
  // host may be null: nothing is shown. databasePath is where a scan saves.
  CTileCatalogue(TessaryHost* host, std::string databasePath);
  ~CTileCatalogue();
  CTileCatalogue(const CTileCatalogue&) = delete;
  CTileCatalogue& operator=(const CTileCatalogue&) = delete;
  // Handed over whole: records, host, path and settings.
  CTileCatalogue(CTileCatalogue&&) noexcept;
  CTileCatalogue& operator=(CTileCatalogue&&) noexcept;

  // The records, index 0 first. A record is addressed by its index; the
  // view lasts until the next operation that changes the catalogue.
  std::span<const STBRecord> Records() const { return m_records; }
  // How many records there are: below kMaxSTBDBRecords, so that the
  // catalogue always fits its file.
  int32_t Count() const { return static_cast<int32_t>(m_records.size()); }

  // The marks of the latest map request (bSelected): ClearMarks sets every
  // record's to 0, Mark sets record `index` (0 to Count() - 1) to 1.
  void ClearMarks();
  void Mark(int32_t index);

  // Reads STBDB.bin into a catalogue without records (one that holds records
  // is refused). A file shorter than its header says gives zero-filled
  // records. *pnOldVersion (may be null) is written on every path: 1 once a
  // version-1 header was accepted, else 0, so the caller knows to rescan even
  // when the records could not be read. On 0, *reason (may be null) says why:
  // kCatalogueMissing when no file is there. A file that is there but does
  // not load at the catalogue's own path is never written over: scans keep
  // from saving (kCatalogueInTheWay) until SetAsideUnreadable moved it.
  int LoadDatabase(const char* pszPath, int* pnOldVersion, Reason* reason = nullptr);
  // LoadDatabase on the file's bytes already in memory, with the same checks
  // and results. The records are copied out of bytes; with keep (may be
  // null), only those it selects, in their order. Validating those alone
  // is not validating the catalogue: that is LoadValidatedPart's.
  int LoadDatabaseBytes(std::span<const uint8_t> bytes, int* pnOldVersion,
                        Reason* reason = nullptr, const RecordFilter* keep = nullptr);
  // The records that LoadDatabase followed by ValidateDatabase would leave,
  // less those keep does not select; the others are read in passing and
  // neither kept nor validated. Or, when keep finds the records it selects
  // not Enough, all of them. Refuses what LoadDatabase refuses, with its
  // reasons. Validation keeps every record whose file opens, and every
  // later one of its folder: the kept records need no more than one such
  // probe per folder. Only when a probe fails (validation may then drop
  // the record or not, as the records before it decide), or the kept
  // records are not Enough, is the whole file read again and validated. For a caller that never saves the catalogue: the
  // scan's and ForgetFolder's own loads read the whole file.
  int LoadValidatedPart(const char* pszPath, const RecordFilter& keep, Reason* reason = nullptr);
  // Replaces the file at pszPath with the whole catalogue, version 2. The new
  // file takes the old one's place only when it was written whole and
  // flushed to the disk; on 0 the earlier file is untouched, nothing is left
  // behind, and *reason (may be null) says why.
  int SaveDatabase(const char* pszPath, Reason* reason = nullptr);
  // Drops records whose files have gone, probing one file per folder. Always 1.
  int ValidateDatabase();
  // Shows the chain of folders in use through the host. Always 1.
  int UpdateDirectoryList();
  // The chain UpdateDirectoryList shows.
  std::string DirectoryList() const;
  // Merges the folder's *.stb files (pszFolder ends in a separator) into the
  // catalogue file as it is on disk now, under the writers' lock
  // (catalogue/WriterLock.h), relinks and saves it; this catalogue then
  // holds the merged records. Where no catalogue file loads, the records held
  // here are merged instead. Returns 1 when something was listed and the
  // merge ran to its end, whether or not the save succeeded; 0 when nothing
  // was listed, the lock was given up on (kCatalogueBusy) or memory was
  // short, with the file unchanged. On 0, report->reason says why. On 1,
  // *report (may be null) receives the files passed over (a head that does
  // not load, a full path that would not fit szPath), the records added and
  // why the save failed, if it did.
  int ScanDirectory(const char* pszFolder, ScanReport* report = nullptr);
  // How long a scan waits for another program's write (the default: half a
  // second before saying so, a minute before giving up).
  void SetWriterWait(const WriterWait& wait) { m_writerWait = wait; }
  // Whether the catalogue file is one that did not load, which no save may
  // replace.
  bool UnreadableFileInTheWay() const { return m_bFileInTheWay; }
  // Whether a scan renames such a file aside (SetAsideUnreadable) right
  // before its save, instead of leaving the catalogue unsaved. Off at first.
  void SetAsideOnSave(bool on) { m_bSetAsideOnSave = on; }
  // Renames that file aside, to "<path>.unreadable" or, when that exists,
  // "<path>.unreadable.2", ".3"..., so that the next save can write a new
  // catalogue. On success *newPath names it (empty when nothing was in the
  // way); on 0, *reason (may be null) says why, and nothing moved.
  int SetAsideUnreadable(std::string* newPath, Reason* reason = nullptr);
  // Derives east and south edges and neighbour indices. Always 1.
  int LinkNeighbours();
  // Drops every record whose folder text is `folder` or begins with it (a
  // subfolder), compared byte for byte with case, as the chain of folders
  // compares folder texts; `folder` ends in a separator. The rest keep their
  // order and are linked afresh, their extents as a scan of them alone would
  // give. Returns how many records went; never fails.
  int32_t ForgetFolder(std::string_view folder);
  // Column and row from a tile path's base name. Always 1.
  static int ParseTileName(const char* pszPath, int32_t* pnColumn, int32_t* pnRow);
  // The first record whose extent contains (x, y); on failure *pnIndex is untouched.
  int FindTileAt(float x, float y, int32_t* pnIndex);

  const std::string& DatabasePath() const { return m_strDatabasePath; }
  TessaryHost* Host() const { return m_pHost; }

 private:
  // What the scan learnt of a new file's head (Scan.cpp).
  struct NewHead;

  // LoadDatabase, with keep as LoadDatabaseBytes takes it.
  int Load(const char* pszPath, const RecordFilter* keep, int* pnOldVersion, Reason* reason);
  // Whether ValidateDatabase would keep every record held here, whatever
  // records a whole catalogue holds around them: each one's file opens now,
  // or that of one before it in the same folder did (Validate.cpp). Where
  // neither holds, the records around it decide.
  bool ValidationKeepsAll() const;
  // The scan's two passes over the listed names (Scan.cpp): the heads of
  // the names no record knows, read before the lock is taken; then the
  // merge, which appends and moves records. False when memory was short.
  bool ReadNewHeads(const std::string& folder, const CSortedFileList& list,
                    std::vector<NewHead>* heads) const;
  bool MergeListed(const std::string& folder, const CSortedFileList& list,
                   std::vector<NewHead>& heads, ScanReport* done);

  STBRecords m_records;

  TessaryHost* m_pHost;
  std::string m_strDatabasePath;
  WriterWait m_writerWait;
  bool m_bFileInTheWay = false;
  bool m_bSetAsideOnSave = false;
};
