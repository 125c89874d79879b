// Scans that meet at one catalogue: each merges into the file as it is when
// it takes the writers' lock, waits visibly while another holds it, gives up
// after its limit, and is not held up by a lock file nobody holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "catalogue/Catalogue.h"
#include "catalogue/WriterLock.h"
#include "platform/FileLock.h"
#include "support/CatalogueSupport.h"
#include "support/TileBuilder.h"

namespace {

using namespace std::chrono_literals;
using testsupport::RecordingHost;
using testsupport::Records;
using testsupport::TempDir;
using testsupport::WriteSparseTile;
namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// The paths keep the catalogue's order, so comparing them checks the order of a merge as well as
// its content.
Strings Paths(const CTileCatalogue& catalogue) {
  Strings paths;
  for (const STBRecord& r : Records(catalogue)) paths.emplace_back(RecordPath(r));
  return paths;
}

class WriterLock : public ::testing::Test {
 protected:
  // The four tiles form a 2 by 2 block: folder a holds the north row with top 6502, folder b the
  // south row with top 3251. In each row M001 is at left 0 and M002 at left 3251. The last three
  // digits tell the folders apart, 001 for a and 002 for b.
  void SetUp() override {
    a_ = Folder("a");
    b_ = Folder("b");
    for (const std::string& folder : {a_, b_}) {
      const float top = folder == a_ ? 6502.0f : 3251.0f;
      WriteSparseTile(folder, "M001" + std::string(folder == a_ ? "001" : "002") + ".stb", 0, top);
      WriteSparseTile(folder, "M002" + std::string(folder == a_ ? "001" : "002") + ".stb", 3251, top);
    }
  }
  std::string Folder(const std::string& name) {
    fs::create_directories(root_.path() / name);
    // The closing slash is part of the text, because the tests append file names directly to a_
    // and b_.
    return root_.folder() + name + "/";
  }
  std::string db() const { return root_ / "STBDB.bin"; }
  // A fresh catalogue loads the file, so the result shows what was saved and not what the scanning
  // catalogue has in memory.
  Strings OnDisk() const {
    CTileCatalogue catalogue(nullptr, db());
    int old = 0;
    EXPECT_EQ(catalogue.LoadDatabase(db().c_str(), &old), 1);
    return Paths(catalogue);
  }
  // Holds the writers' lock of db() as another program would.
  void HoldLock(platform::FileLock* lock) const {
    // A failed ASSERT returns from this helper only, not from the test that called it, and is
    // allowed here because the method returns void. The lock belongs to the caller's object, which
    // must outlive the time it is to be held.
    ASSERT_TRUE(lock->Open(WriterLockPath(db()).c_str()));
    ASSERT_EQ(lock->TryLock(), platform::LockAttempt::kTaken);
  }

  TempDir root_;
  RecordingHost host_;
  std::string a_, b_;
};

TEST_F(WriterLock, AScanMergesIntoTheFileAsItIsNotAsItWasLoaded) {
  // Loaded before the file existed, as a dialog opened early would be.
  CTileCatalogue early(&host_, db());
  CTileCatalogue other(nullptr, db());
  ASSERT_EQ(other.ScanDirectory(b_.c_str()), 1);

  ASSERT_EQ(early.ScanDirectory(a_.c_str()), 1);
  // The two records read from the file come first and the newly scanned ones follow.
  const Strings merged = {b_ + "M001002.stb", b_ + "M002002.stb", a_ + "M001001.stb",
                          a_ + "M002001.stb"};
  EXPECT_EQ(Paths(early), merged);
  EXPECT_EQ(OnDisk(), merged);
  // Counting starts at 3 because the two records of b are already merged when the first tile of a
  // is added. The other catalogue has no host, so its scan leaves no events here.
  EXPECT_EQ(host_.events, (Strings{"busy", "count 3", "count 4", "idle"}));
  EXPECT_EQ(Records(early)[2].nBelowIndex, 0) << "b lies south of a, before it: not linked";
  EXPECT_EQ(Records(early)[0].nRightIndex, 1) << "relinked across the merged records";
}

TEST_F(WriterLock, RecordsOfVanishedFilesOnDiskAreDroppedByTheMerge) {
  CTileCatalogue other(nullptr, db());
  ASSERT_EQ(other.ScanDirectory(b_.c_str()), 1);
  // The saved file still lists both tiles of b when the next scan reads it, but neither path leads
  // to a file any more.
  fs::remove_all(b_);
  CTileCatalogue catalogue(&host_, db());
  ASSERT_EQ(catalogue.ScanDirectory(a_.c_str()), 1);
  EXPECT_EQ(OnDisk(), (Strings{a_ + "M001001.stb", a_ + "M002001.stb"}));
}

TEST_F(WriterLock, AHeldLockIsWaitedForVisiblyThenTaken) {
  // The other program lets go once this one has said that it waits: the
  // scan must then take the lock and go on, however long it took to get there.
  class LetGoWhenWaitedFor : public RecordingHost {
   public:
    explicit LetGoWhenWaitedFor(platform::FileLock* held) : held_(held) {}
    void ShowWaitingForWriter(std::string_view db) override {
      RecordingHost::ShowWaitingForWriter(db);
      held_->Release();
    }

   private:
    platform::FileLock* held_;
  };
  platform::FileLock other;
  HoldLock(&other);
  LetGoWhenWaitedFor host(&other);
  CTileCatalogue catalogue(&host, db());
  catalogue.SetWriterWait({20ms, 60s});
  ScanReport report;
  ASSERT_EQ(catalogue.ScanDirectory(a_.c_str(), &report), 1);
  EXPECT_EQ(report.saveReason, Reason::kNone);
  EXPECT_EQ(host.events, (Strings{"busy", "waiting " + db(), "count 1", "count 2", "idle"}));
}

TEST_F(WriterLock, AScanGivesUpAfterItsLimitAndChangesNothing) {
  CTileCatalogue other(nullptr, db());
  ASSERT_EQ(other.ScanDirectory(b_.c_str()), 1);
  const std::vector<uint8_t> before = testsupport::ReadBytes(db());
  platform::FileLock holder;
  HoldLock(&holder);

  CTileCatalogue catalogue(&host_, db());
  // The holder keeps the lock to the end of the test, so the 200 ms limit must run out.
  catalogue.SetWriterWait({20ms, 200ms});
  ScanReport report;
  EXPECT_EQ(catalogue.ScanDirectory(a_.c_str(), &report), 0);
  EXPECT_EQ(report.reason, Reason::kCatalogueBusy);
  EXPECT_EQ(catalogue.Count(), 0);
  EXPECT_EQ(testsupport::ReadBytes(db()), before);
  // No count appears between waiting and idle, so no tile was added, and the host is still told
  // that the scan is over.
  EXPECT_EQ(host_.events, (Strings{"busy", "waiting " + db(), "idle"}));
}

TEST_F(WriterLock, ALockFileNobodyHoldsIsNoObstacle) {
  // The file exists and even has content; only a lock held on it may stop a scan, not its
  // presence.
  testsupport::WriteBytes(WriterLockPath(db()), {'x'});
  // No wait at all: any lock still held would fail these scans.
  for (const std::string& folder : {a_, b_}) {
    CTileCatalogue catalogue(&host_, db());
    catalogue.SetWriterWait({0ms, 0ms});
    ScanReport report;
    ASSERT_EQ(catalogue.ScanDirectory(folder.c_str(), &report), 1)
        << folder << " " << int(report.reason);
  }
  // Two tiles from each folder: the second scan kept what the first had saved, and it could run
  // only because the first had released the lock.
  EXPECT_EQ(OnDisk().size(), 4u);
  EXPECT_EQ(std::count(host_.events.begin(), host_.events.end(), "waiting " + db()), 0);
}

TEST_F(WriterLock, NoLockFileCanBeMadeWhereNoCatalogueCanBeWritten) {
  CTileCatalogue catalogue(&host_, root_ / "missing/STBDB.bin");
  ScanReport report;
  // The scan succeeds in memory although nothing can be saved; the failure is reported in
  // saveReason alone.
  ASSERT_EQ(catalogue.ScanDirectory(a_.c_str(), &report), 1) << "merged all the same";
  EXPECT_EQ(report.saveReason, Reason::kFolderMissing) << "the folder's own reason";
  EXPECT_EQ(catalogue.Count(), 2);
}

#if !defined(_WIN32)
// The system drops the lock with the process that held it: a scan killed in
// the middle of its merge holds up no later scan.
TEST_F(WriterLock, AScanKilledWhileHoldingTheLockLeavesNothingToWaitFor) {
  class DiesMidMerge : public TessaryHost {
    // SIGKILL cannot be caught, so no destructor or other cleanup of the process runs; the first
    // count shown ends it during the merge.
    void ShowCount(int32_t) override { ::raise(SIGKILL); }
  };
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // If the kill does not happen, the child leaves through _exit, which runs no destructors, so it
  // cannot remove the folder the parent still uses. Its exit status 0 then fails the signal check
  // below.
  if (child == 0) {
    DiesMidMerge host;
    CTileCatalogue catalogue(&host, db());
    catalogue.ScanDirectory(a_.c_str());
    ::_exit(0);
  }
  int status = 0;
  // Waiting for the child's end makes sure that its lock is gone before the scan below, which
  // allows no waiting time.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  EXPECT_TRUE(fs::exists(WriterLockPath(db())));
  EXPECT_FALSE(fs::exists(db())) << "killed before its write";

  CTileCatalogue catalogue(&host_, db());
  catalogue.SetWriterWait({0ms, 0ms});
  ASSERT_EQ(catalogue.ScanDirectory(a_.c_str()), 1);
  EXPECT_EQ(OnDisk().size(), 2u);
}
#endif

}  // namespace
