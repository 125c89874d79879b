// The Windows half of platform/File.h, with wide calls only: every path is
// widened by the rule of platform/win32/WideText.h at the call.
#include "platform/File.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <initializer_list>

#include "platform/FileInternals.h"
#include "platform/FilePrimitives.h"
#include "platform/Path.h"
#include "platform/win32/WideText.h"

namespace platform {
namespace {

using detail::LastIoError;
using win32::Widen;

// ReadFile and WriteFile move at most a DWORD per call; stay well below.
constexpr size_t kMaxChunk = size_t{1} << 30;

HANDLE AsHandle(const File& file) { return reinterpret_cast<HANDLE>(file.handle()); }

File Adopt(HANDLE handle) {
  return File(handle == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<intptr_t>(handle));
}

bool Failed(IoError* error) {
  *error = LastIoError();
  return false;
}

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

// Creates a file for writing that no one else may open meanwhile.
bool CreateForWrite(const std::string& path, DWORD disposition, DWORD share, File* out,
                    IoError* error) {
  std::wstring wide;
  if (!Widen(path, &wide) || wide.empty()) {
    *error = IoError::kOther;
    return false;
  }
  File file = Adopt(::CreateFileW(wide.c_str(), GENERIC_WRITE, share, nullptr, disposition,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsOpen()) return Failed(error);
  *out = std::move(file);
  return true;
}

class SystemFiles final : public FilePrimitives {
 public:
  // Only the attributes are asked for, which other openers' share modes do
  // not stand against. A path is replaced as it is named: a link is
  // replaced, not followed.
  bool Probe(const std::string& path, TargetState* out, IoError* error) override {
    TargetState state;
    state.path = path;
    std::wstring wide;
    if (!Widen(path, &wide) || wide.empty()) {
      *error = IoError::kOther;
      return false;
    }
    if (win32::IsDeviceNamespace(wide)) {
      state.exists = true;
      *out = std::move(state);
      return true;
    }
    HANDLE h = ::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      const IoError why = LastIoError();
      if (why != IoError::kMissing) {
        *error = why;
        return false;
      }
      *out = std::move(state);
      return true;
    }
    BY_HANDLE_FILE_INFORMATION info;
    const bool disk = ::GetFileType(h) == FILE_TYPE_DISK;
    const bool known = ::GetFileInformationByHandle(h, &info) != 0;
    ::CloseHandle(h);
    state.exists = true;
    // A device answers no file information: it is named by its type first.
    if (disk && !known) {
      *error = IoError::kOther;
      return false;
    }
    state.regular = disk && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    state.readOnly = disk && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    *out = std::move(state);
    return true;
  }

  // Shared for deletion, so that an interrupt's handler can remove the
  // temporary's name while it is being written (platform/Leftovers.h).
  bool CreateNew(const std::string& path, const TargetState&, File* out, IoError* error) override {
    return CreateForWrite(path, CREATE_NEW, FILE_SHARE_DELETE, out, error);
  }

  // A file is named from its creation on: the temporary is named, and
  // removed by the console's interrupt handler.
  bool CreateNameless(const std::string&, const TargetState&, File*, IoError* error) override {
    *error = IoError::kOther;
    return false;
  }
  bool NameFile(const File&, const std::string&, IoError* error) override {
    *error = IoError::kOther;
    return false;
  }

  bool CreateTruncating(const std::string& path, File* out, IoError* error) override {
    return CreateForWrite(path, CREATE_ALWAYS, 0, out, error);
  }

  bool Write(const File& file, const void* data, size_t n, IoError* error) override {
    const auto* p = static_cast<const uint8_t*>(data);
    while (n > 0) {
      DWORD done = 0;
      const auto chunk = static_cast<DWORD>(std::min(n, kMaxChunk));
      if (!::WriteFile(AsHandle(file), p, chunk, &done, nullptr)) return Failed(error);
      if (done == 0) {  // no progress at all, and no error to tell
        *error = IoError::kOther;
        return false;
      }
      p += done;
      n -= done;
    }
    return true;
  }

  bool Flush(const File& file, IoError* error) override {
    return ::FlushFileBuffers(AsHandle(file)) != 0 || Failed(error);
  }

  bool Close(File* file, IoError* error) override { return file->Close() || Failed(error); }

  bool Rename(const std::string& from, const std::string& to, IoError* error) override {
    std::wstring wideFrom, wideTo;
    if (!Widen(from, &wideFrom) || !Widen(to, &wideTo)) {
      *error = IoError::kOther;
      return false;
    }
    // A target that a reader holds open refuses to be replaced until it
    // closes (access denied or a sharing violation, by the system's version).
    return WhileBriefly({ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION},
                        [&] {
                          return ::MoveFileExW(wideFrom.c_str(), wideTo.c_str(),
                                               MOVEFILE_REPLACE_EXISTING |
                                                   MOVEFILE_WRITE_THROUGH) != 0;
                        }) ||
           Failed(error);
  }

  void Remove(const std::string& path) override {
    std::wstring wide;
    if (Widen(path, &wide)) ::DeleteFileW(wide.c_str());
  }

  // The rename is made with MOVEFILE_WRITE_THROUGH: it returns once the new
  // name is on the disk, and a folder cannot be flushed by itself.
  void FlushFolderOf(const std::string&) override {}

  bool CreateScratch(const std::string* folder, File* out, IoError* error) override {
    std::wstring where;
    if (folder) {
      if (!Widen(*folder, &where)) {
        *error = IoError::kOther;
        return false;
      }
    } else {
      wchar_t temp[MAX_PATH + 1];
      const DWORD n = ::GetTempPathW(MAX_PATH + 1, temp);
      if (n == 0 || n > MAX_PATH) {
        *error = IoError::kOther;
        return false;
      }
      where.assign(temp, n);
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::wstring name = where + L".tessary-" + std::to_wstring(detail::ProcessId()) +
                                L"-" + std::to_wstring(scratchCounter_.fetch_add(1)) +
                                L".scratch";
      // The system deletes it at its last close, also when the process ends.
      File file = Adopt(::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      CREATE_NEW,
                                      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                                      nullptr));
      if (file.IsOpen()) {
        *out = std::move(file);
        return true;
      }
      if (::GetLastError() != ERROR_FILE_EXISTS) break;
    }
    return Failed(error);
  }

  bool WriteAt(const File& file, uint64_t offset, const void* data, size_t n,
               IoError* error) override {
    const auto* p = static_cast<const uint8_t*>(data);
    return TransferAt(offset, n, error,
                      [&](size_t done, DWORD chunk, DWORD* moved, OVERLAPPED* at) {
                        return ::WriteFile(AsHandle(file), p + done, chunk, moved, at) != 0;
                      });
  }

  bool ReadAt(const File& file, uint64_t offset, void* buffer, size_t n,
              IoError* error) override {
    size_t got = 0;
    if (!ReadFullyAt(file, offset, buffer, n, &got)) return Failed(error);
    if (got != n) {  // the file ends first
      *error = IoError::kOther;
      return false;
    }
    return true;
  }

 private:
  // Moves n bytes at offset, chunk by chunk, through
  // transfer(done, chunk, &moved, &overlapped): ReadFile or WriteFile with an
  // OVERLAPPED that names the position, which leaves the position that plain
  // reads and writes use alone. False on an error or when nothing moved (a
  // read at the file's end).
  template <typename Transfer>
  static bool TransferAt(uint64_t offset, size_t n, IoError* error, Transfer transfer) {
    for (size_t done = 0; done < n;) {
      OVERLAPPED at{};
      at.Offset = static_cast<DWORD>(offset + done);
      at.OffsetHigh = static_cast<DWORD>((offset + done) >> 32);
      DWORD moved = 0;
      const auto chunk = static_cast<DWORD>(std::min(n - done, kMaxChunk));
      if (!transfer(done, chunk, &moved, &at)) return Failed(error);
      if (moved == 0) {
        *error = IoError::kOther;
        return false;
      }
      done += moved;
    }
    return true;
  }

  std::atomic<unsigned> scratchCounter_{0};
};

}  // namespace

FilePrimitives& SystemFilePrimitives() {
  static SystemFiles files;
  return files;
}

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

bool OpenForRead(const char* path, File* out, bool* missing) {
  std::wstring wide;
  // No name at all names nothing; a device is there, but is no file.
  if (!Widen(path, &wide) || wide.empty()) {
    *missing = true;
    return false;
  }
  if (win32::IsDeviceNamespace(wide)) {
    *missing = false;
    return false;
  }
  // A folder does not open without FILE_FLAG_BACKUP_SEMANTICS; a device
  // (CON, NUL, COM1, also inside a folder) opens but is no disk file.
  File file;
  IoError error = IoError::kOther;
  WhileBriefly({ERROR_SHARING_VIOLATION}, [&] {
    file = Adopt(::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsOpen()) error = LastIoError();
    return file.IsOpen();
  });
  if (!file.IsOpen()) {
    *missing = error == IoError::kMissing;
    return false;
  }
  if (::GetFileType(AsHandle(file)) != FILE_TYPE_DISK) {
    *missing = false;
    return false;
  }
  *out = std::move(file);
  return true;
}

bool OpenForRead(const char* path, File* out) {
  bool missing = false;
  return OpenForRead(path, out, &missing);
}

bool OpenForRead(const char* path, File* out, uint64_t* length) {
  File file;
  LARGE_INTEGER size;
  if (!OpenForRead(path, &file) || !::GetFileSizeEx(AsHandle(file), &size) || size.QuadPart < 0) {
    return false;
  }
  *out = std::move(file);
  *length = static_cast<uint64_t>(size.QuadPart);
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

bool ReadFullyAt(const File& file, uint64_t offset, void* buffer, size_t n, size_t* got) {
  auto* p = static_cast<uint8_t*>(buffer);
  size_t total = 0;
  while (total < n) {
    // On a handle opened for synchronous reads the offset in OVERLAPPED
    // says where this read starts; the call still waits for it.
    const uint64_t at = offset + total;
    OVERLAPPED where = {};
    where.Offset = static_cast<DWORD>(at);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    DWORD done = 0;
    const auto chunk = static_cast<DWORD>(std::min(n - total, kMaxChunk));
    if (!::ReadFile(AsHandle(file), p + total, chunk, &done, &where)) {
      *got = total;
      return ::GetLastError() == ERROR_HANDLE_EOF;  // at or past the end: nothing more
    }
    if (done == 0) break;  // end of file
    total += done;
  }
  *got = total;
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

IoError LastIoError() {
  switch (::GetLastError()) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return IoError::kExists;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return IoError::kMissing;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return IoError::kDenied;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return IoError::kFull;
    default:
      return IoError::kOther;
  }
}

std::string SystemFolderOf(const std::string& path) { return FolderText(path); }

unsigned long ProcessId() { return ::GetCurrentProcessId(); }

}  // namespace detail
}  // namespace platform
