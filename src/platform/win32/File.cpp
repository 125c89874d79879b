// The Windows half of platform/File.h, with wide calls only: every path is
// widened by the rule of platform/win32/WideText.h at the call.
#include "platform/File.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <initializer_list>

#include "platform/FileInternals.h"
#include "platform/win32/WideText.h"

namespace platform {
namespace {

using detail::Fault;
using detail::InjectedFault;
using win32::Widen;

// ReadFile and WriteFile move at most a DWORD per call; stay well below.
constexpr size_t kMaxChunk = size_t{1} << 30;

HANDLE AsHandle(const File& file) { return reinterpret_cast<HANDLE>(file.handle()); }

File Adopt(HANDLE handle) {
  return File(handle == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<intptr_t>(handle));
}

// Creates a file for writing that no one else may open meanwhile.
File CreateForWrite(const std::wstring& path, DWORD disposition) {
  if (InjectedFault(Fault::kCreate)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return File();
  }
  return Adopt(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, disposition,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
}

// What lies at a path that is about to be replaced: kNone when it may be,
// else why not. Only the attributes are asked for, which other openers'
// share modes do not stand against.
Reason ProbeTarget(const std::wstring& path) {
  if (win32::IsDeviceNamespace(path)) return Reason::kNotRegularFile;
  HANDLE h = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    // A missing folder is found out when the temporary cannot be created.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Reason::kNone
                                                                          : Reason::kWriteFailed;
  }
  BY_HANDLE_FILE_INFORMATION info;
  const bool disk = ::GetFileType(h) == FILE_TYPE_DISK;
  const bool known = ::GetFileInformationByHandle(h, &info) != 0;
  ::CloseHandle(h);
  // A device answers no file information: it is named by its type first.
  if (!disk) return Reason::kNotRegularFile;
  if (!known) return Reason::kWriteFailed;
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return Reason::kNotRegularFile;
  // A read-only file is the user's "do not change"; it is refused, never forced.
  return (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? Reason::kReadOnly
                                                                : Reason::kNone;
}

bool DiskFull(DWORD error) { return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL; }

// Everything up to and including the last separator; empty for a bare name.
std::wstring WideFolder(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  if (slash != std::wstring::npos) return path.substr(0, slash + 1);
  return path.size() >= 2 && path[1] == L':' ? path.substr(0, 2) : std::wstring();
}

std::atomic<unsigned> g_tempCounter{0};

// Repeats attempt, for half a second at most, while it fails with the given
// error. Replacing a file opens it for deletion for a moment, and an open
// file cannot be replaced; two copies of the tool that share a catalogue
// meet exactly there, and waiting a few milliseconds settles it. A file held
// for longer still fails, as it would at once.
template <typename Attempt>
bool WhileBriefly(std::initializer_list<DWORD> transientErrors, Attempt attempt) {
  for (int tries = 1;; ++tries) {
    if (attempt()) return true;
    const DWORD error = ::GetLastError();
    if (std::find(transientErrors.begin(), transientErrors.end(), error) == transientErrors.end() ||
        tries == 50) {
      return false;
    }
    ::Sleep(10);
  }
}

}  // namespace

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (IsOpen()) ::CloseHandle(AsHandle(*this));
    handle_ = other.handle_;
    other.handle_ = -1;
  }
  return *this;
}

bool File::Close() {
  if (!IsOpen()) return false;
  HANDLE handle = AsHandle(*this);
  handle_ = -1;
  return ::CloseHandle(handle) != 0;
}

File::~File() {
  if (IsOpen()) ::CloseHandle(AsHandle(*this));
}

bool OpenForRead(const char* path, File* out) {
  std::wstring wide;
  if (!Widen(path, &wide) || wide.empty() || win32::IsDeviceNamespace(wide)) return false;
  // A folder does not open without FILE_FLAG_BACKUP_SEMANTICS; a device
  // (CON, NUL, COM1, also inside a folder) opens but is no disk file.
  File file;
  WhileBriefly({ERROR_SHARING_VIOLATION}, [&] {
    file = Adopt(::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    return file.IsOpen();
  });
  if (!file.IsOpen() || ::GetFileType(AsHandle(file)) != FILE_TYPE_DISK) return false;
  *out = std::move(file);
  return true;
}

bool FileLength32(const File& file, uint32_t* length) {
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(AsHandle(file), &size)) return false;
  if (size.QuadPart < 0 || static_cast<uint64_t>(size.QuadPart) > UINT32_MAX) return false;
  *length = static_cast<uint32_t>(size.QuadPart);
  return true;
}

bool ReadFully(const File& file, void* buffer, size_t n, size_t* got) {
  auto* p = static_cast<uint8_t*>(buffer);
  size_t total = 0;
  while (total < n) {
    DWORD done = 0;
    const auto chunk = static_cast<DWORD>(std::min(n - total, kMaxChunk));
    if (!::ReadFile(AsHandle(file), p + total, chunk, &done, nullptr)) {
      *got = total;
      return false;
    }
    if (done == 0) break;  // end of file
    total += done;
  }
  *got = total;
  return true;
}

bool FileReplacement::Begin(const char* path, Flush flush) {
  Abandon();
  reason_ = Reason::kNone;
  flush_ = flush;
  std::wstring target;
  if (!Widen(path, &target) || target.empty()) return Fail(Reason::kWriteFailed);
  if (const Reason refused = ProbeTarget(target); refused != Reason::kNone) return Fail(refused);

  const std::wstring folder = WideFolder(target);
  std::wstring temp;
  File file;
  for (int attempt = 0; attempt < 100 && !file.IsOpen(); ++attempt) {
    temp = folder + L".tessary-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
           std::to_wstring(g_tempCounter.fetch_add(1)) + L".tmp";
    file = CreateForWrite(temp, CREATE_NEW);
    if (!file.IsOpen() && ::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  std::string tempText;
  if (!file.IsOpen()) {
    // A missing folder stays missing and nothing is created; a folder we
    // may not create in falls back to writing the file in place.
    const DWORD error = ::GetLastError();
    if (error == ERROR_PATH_NOT_FOUND) return Fail(Reason::kFolderMissing);
    if (DiskFull(error)) return Fail(Reason::kDiskFull);
    if (error != ERROR_ACCESS_DENIED) return Fail(Reason::kWriteFailed);
    file = CreateForWrite(target, CREATE_ALWAYS);
    if (!file.IsOpen()) {
      const DWORD inPlace = ::GetLastError();
      if (DiskFull(inPlace)) return Fail(Reason::kDiskFull);
      const bool exists = ::GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES;
      return Fail(exists && inPlace == ERROR_ACCESS_DENIED ? Reason::kPermissionDenied
                                                           : Reason::kFolderNotWritable);
    }
  } else if (!win32::Narrow(temp, &tempText)) {
    file = File();
    ::DeleteFileW(temp.c_str());
    return Fail(Reason::kWriteFailed);
  }
  file_ = std::move(file);
  target_ = path;
  temp_ = std::move(tempText);
  ok_ = true;
  return true;
}

bool ExecutablePath(std::string* out) {
  // The buffer grows until the path fits: a path beyond MAX_PATH is cut
  // short without an error other than the full buffer.
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return false;
    if (n < buffer.size()) {
      buffer.resize(n);
      break;
    }
    if (buffer.size() >= 32768) return false;  // the longest path Windows has
    buffer.resize(buffer.size() * 2);
  }
  return win32::Narrow(buffer, out);
}

namespace detail {

bool WriteAll(const File& file, const void* data, size_t n) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (n > 0) {
    DWORD done = 0;
    const auto chunk = static_cast<DWORD>(std::min(n, kMaxChunk));
    if (!::WriteFile(AsHandle(file), p, chunk, &done, nullptr) || done == 0) return false;
    p += done;
    n -= done;
  }
  return true;
}

namespace {

// Moves n bytes at offset, chunk by chunk, through
// transfer(done, chunk, &moved, &overlapped): ReadFile or WriteFile with an
// OVERLAPPED that names the position, which leaves the position that plain
// reads and writes use alone. False on an error or when nothing moved.
template <typename Transfer>
bool TransferAt(uint64_t offset, size_t n, Transfer transfer) {
  for (size_t done = 0; done < n;) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset + done);
    at.OffsetHigh = static_cast<DWORD>((offset + done) >> 32);
    DWORD moved = 0;
    const auto chunk = static_cast<DWORD>(std::min(n - done, kMaxChunk));
    if (!transfer(done, chunk, &moved, &at) || moved == 0) return false;
    done += moved;
  }
  return true;
}

}  // namespace

bool WriteAllAt(const File& file, uint64_t offset, const void* data, size_t n) {
  const auto* p = static_cast<const uint8_t*>(data);
  return TransferAt(offset, n, [&](size_t done, DWORD chunk, DWORD* moved, OVERLAPPED* at) {
    return ::WriteFile(AsHandle(file), p + done, chunk, moved, at) != 0;
  });
}

bool ReadAllAt(const File& file, uint64_t offset, void* buffer, size_t n) {
  auto* p = static_cast<uint8_t*>(buffer);
  return TransferAt(offset, n, [&](size_t done, DWORD chunk, DWORD* moved, OVERLAPPED* at) {
    return ::ReadFile(AsHandle(file), p + done, chunk, moved, at) != 0;
  });
}

File CreateScratch(const std::string* folder) {
  std::wstring where;
  if (folder) {
    if (!Widen(*folder, &where)) return File();
  } else {
    wchar_t temp[MAX_PATH + 1];
    const DWORD n = ::GetTempPathW(MAX_PATH + 1, temp);
    if (n == 0 || n > MAX_PATH) return File();
    where.assign(temp, n);
  }
  File file;
  for (int attempt = 0; attempt < 100 && !file.IsOpen(); ++attempt) {
    if (InjectedFault(Fault::kCreate)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return File();
    }
    const std::wstring name = where + L".tessary-" + std::to_wstring(::GetCurrentProcessId()) +
                              L"-" + std::to_wstring(g_tempCounter.fetch_add(1)) + L".scratch";
    // The system deletes it at its last close, also when the process ends.
    file = Adopt(::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (!file.IsOpen() && ::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  return file;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  if (slash != std::string::npos) return path.substr(0, slash + 1);
  return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : std::string();
}

bool RenameOver(const std::string& temp, const std::string& target) {
  std::wstring from, to;
  if (!Widen(temp, &from) || !Widen(target, &to)) return false;
  // A target that a reader holds open refuses to be replaced until it closes
  // (access denied or a sharing violation, by the system's version).
  return WhileBriefly({ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION}, [&] {
    return ::MoveFileExW(from.c_str(), to.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  });
}

void RemoveFile(const std::string& path) {
  std::wstring wide;
  if (Widen(path, &wide)) ::DeleteFileW(wide.c_str());
}

bool FlushFile(const File& file) { return ::FlushFileBuffers(AsHandle(file)) != 0; }

// The rename is made with MOVEFILE_WRITE_THROUGH: it returns once the new
// name is on the disk, and a folder cannot be flushed by itself.
void FlushFolderOf(const std::string&) {}

Reason LastWriteReason() {
  return DiskFull(::GetLastError()) ? Reason::kDiskFull : Reason::kWriteFailed;
}

}  // namespace detail
}  // namespace platform
