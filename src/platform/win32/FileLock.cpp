// The Windows half of platform/FileLock.h: LockFileEx on the file's first
// byte. The lock belongs to the handle, so two handles exclude each other
// even in one process; it is given up explicitly before the handle closes,
// since the system frees a closed handle's locks only in its own time.
#include "platform/FileLock.h"

#include <windows.h>

#include "platform/FileInternals.h"
#include "platform/win32/WideText.h"

namespace platform {
namespace {

HANDLE AsHandle(const File& file) { return reinterpret_cast<HANDLE>(file.handle()); }

File OpenLockFile(const std::wstring& path, DWORD access, DWORD disposition) {
  // Shared with every other opener: the lock, not the share mode, is what
  // keeps writers apart, and the file may be removed or replaced meanwhile.
  HANDLE h = ::CreateFileW(path.c_str(), access,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  return File(h == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<intptr_t>(h));
}

}  // namespace

bool FileLock::Open(const char* path, Reason* reason) {
  Release();
  std::wstring wide;
  if (!win32::Widen(path, &wide) || wide.empty() || win32::IsDeviceNamespace(wide)) {
    if (reason) *reason = Reason::kNotRegularFile;
    return false;
  }
  File file = OpenLockFile(wide, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
  const IoError error = file.IsOpen() ? IoError::kOther : detail::LastIoError();
  // A lock needs only read access: an existing lock file in a folder we may
  // not write still serves.
  if (!file.IsOpen() && error == IoError::kDenied) {
    file = OpenLockFile(wide, GENERIC_READ, OPEN_EXISTING);
  }
  if (!file.IsOpen()) {
    // A folder of that name refuses access like a folder we may not write in.
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    const bool folder =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (reason) *reason = folder ? Reason::kNotRegularFile : detail::CreationReason(error);
    return false;
  }
  // A folder does not open without FILE_FLAG_BACKUP_SEMANTICS; a device does.
  if (::GetFileType(AsHandle(file)) != FILE_TYPE_DISK) {
    if (reason) *reason = Reason::kNotRegularFile;
    return false;
  }
  file_ = std::move(file);
  return true;
}

LockAttempt FileLock::TryLock() {
  if (held_) return LockAttempt::kTaken;
  OVERLAPPED at = {};  // offset 0
  if (::LockFileEx(AsHandle(file_), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                   &at)) {
    held_ = true;
    return LockAttempt::kTaken;
  }
  const DWORD error = ::GetLastError();
  // ERROR_NOT_SUPPORTED, ERROR_INVALID_FUNCTION and the like: a file system
  // (or network server) without locks.
  return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? LockAttempt::kHeld
                                                                    : LockAttempt::kUnsupported;
}

void FileLock::Release() {
  if (held_) {
    OVERLAPPED at = {};
    (void)::UnlockFileEx(AsHandle(file_), 0, 1, 0, &at);
  }
  held_ = false;
  file_ = File();
}

}  // namespace platform
