#include "catalogue/WriterLock.h"

#include <thread>

std::string WriterLockPath(std::string_view databasePath) {
  return std::string(databasePath) + ".lock";
}

bool CWriterLock::Take(const std::string& databasePath, const WriterWait& wait, TessaryHost* host,
                       Reason* reason) {
  // A lock file that cannot be made lies in a folder where the catalogue
  // cannot be made either: the write that follows meets the same folder and
  // says why. (Where the folder is read-only but the catalogue file may be
  // rewritten in place, that write goes ahead unlocked, as writes always did.)
  if (!lock_.Open(WriterLockPath(databasePath).c_str())) return true;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  bool told = false;
  for (;;) {
    switch (lock_.TryLock()) {
      case platform::LockAttempt::kTaken:
        return true;
      case platform::LockAttempt::kUnsupported:
        lock_.Release();
        if (host) host->ShowUnprotectedWrite(databasePath);
        return true;
      case platform::LockAttempt::kHeld:
        break;
    }
    const Clock::duration waited = Clock::now() - start;
    if (waited >= wait.limit) {
      lock_.Release();
      if (reason) *reason = Reason::kCatalogueBusy;
      return false;
    }
    if (!told && waited >= wait.notice) {
      told = true;
      if (host) host->ShowWaitingForWriter(databasePath);
    }
    // A writer holds the lock for a load, a merge and a write: milliseconds
    // for most catalogues, so a short poll costs nothing and loses no time.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}
