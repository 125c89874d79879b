// Programs that write one catalogue take turns: each holds the writers' lock
// while it loads the file, changes it and writes it back, so that no
// program's change is lost to another's write. Readers take no lock; the
// file's atomic replacement already hands them a whole catalogue. The lock
// is a lock file beside the catalogue (docs/formats/stbdb.md).
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "catalogue/Host.h"
#include "platform/FileLock.h"
#include "platform/Reason.h"

// How long a writer waits for another to finish.
struct WriterWait {
  std::chrono::milliseconds notice{500};   // waiting this long is shown to the host
  std::chrono::milliseconds limit{60000};  // waiting this long gives up
};

// The lock file of the catalogue at databasePath: its path and ".lock".
std::string WriterLockPath(std::string_view databasePath);

// Holds the writers' lock of one catalogue from Take until destruction.
class CWriterLock {
 public:
  // Takes the lock, waiting while another program holds it; once it has
  // waited wait.notice it tells the host (ShowWaitingForWriter), and after
  // wait.limit it gives up with kCatalogueBusy. Where the file system keeps
  // no locks it goes ahead unlocked, as writers always did, tells the host
  // (ShowUnprotectedWrite) and returns true. When the lock file can be
  // neither opened nor created it goes ahead unlocked as well: the
  // catalogue's write in that folder then fails for the folder's own reason.
  // On false *reason (may be null) is kCatalogueBusy.
  bool Take(const std::string& databasePath, const WriterWait& wait, TessaryHost* host,
            Reason* reason = nullptr);

 private:
  platform::FileLock lock_;
};
