// An advisory exclusive lock on a lock file, held through an open handle:
// the system drops it when the handle closes, also when the process dies,
// so a lock file that a crashed run left behind holds nothing. Two handles
// exclude each other even within one process. Only programs that take the
// same lock are kept out; nobody else is stopped from reading or writing.
#pragma once

#include "platform/File.h"
#include "platform/Reason.h"

namespace platform {

enum class LockAttempt {
  kTaken,        // this handle holds the lock now
  kHeld,         // another handle holds it: try again later
  kUnsupported,  // the file system keeps no locks (or refused this one for
                 // any other cause): nothing can be held there
};

class FileLock {
 public:
  FileLock() = default;
  ~FileLock() { Release(); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Opens the lock file at path, creating it empty when missing; an existing
  // one is opened as it is, read-only where it may not be written. False
  // when it can be neither opened nor created: *reason (may be null) is
  // kFolderMissing, kFolderNotWritable, kDiskFull, kNotRegularFile for a
  // folder, device or pipe of that name, or kWriteFailed.
  bool Open(const char* path, Reason* reason = nullptr);
  // One attempt to take the lock, without waiting. Open must have succeeded.
  LockAttempt TryLock();
  // Gives the lock up, when held, and closes the file. Safe at any time.
  void Release();

 private:
  File file_;
  bool held_ = false;
};

}  // namespace platform
