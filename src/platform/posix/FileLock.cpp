// The POSIX half of platform/FileLock.h: flock, whose lock belongs to the
// open file description, so that two opens exclude each other even in one
// process (fcntl's record locks would not).
#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/FileInternals.h"

namespace platform {

bool FileLock::Open(const char* path, Reason* reason) {
  Release();
  // O_NONBLOCK keeps a FIFO of that name from blocking the open.
  constexpr int kFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  File file(::open(path, O_RDWR | O_CREAT | kFlags, 0666));
  IoError error = file.IsOpen() ? IoError::kOther : detail::LastIoError();
  // flock needs no write access: a lock file someone else made, in a folder
  // we may not write, still serves.
  if (!file.IsOpen() && error == IoError::kDenied) {
    file = File(::open(path, O_RDONLY | kFlags));
    if (!file.IsOpen() && detail::LastIoError() != IoError::kMissing) error = detail::LastIoError();
  }
  if (!file.IsOpen()) {
    if (reason) *reason = detail::CreationReason(error);
    return false;
  }
  struct stat st;
  if (::fstat(static_cast<int>(file.handle()), &st) != 0 || !S_ISREG(st.st_mode)) {
    if (reason) *reason = Reason::kNotRegularFile;
    return false;
  }
  file_ = std::move(file);
  return true;
}

LockAttempt FileLock::TryLock() {
  if (held_) return LockAttempt::kTaken;
  int result = 0;
  do {
    result = ::flock(static_cast<int>(file_.handle()), LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) {
    held_ = true;
    return LockAttempt::kTaken;
  }
  // ENOLCK, EOPNOTSUPP, ENOSYS and the like: a file system without locks.
  return errno == EWOULDBLOCK ? LockAttempt::kHeld : LockAttempt::kUnsupported;
}

void FileLock::Release() {
  if (held_) (void)::flock(static_cast<int>(file_.handle()), LOCK_UN);
  held_ = false;
  file_ = File();
}

}  // namespace platform
