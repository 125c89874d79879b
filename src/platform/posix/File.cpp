// The POSIX half of platform/File.h.
#include "platform/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/FileInternals.h"

namespace platform {
namespace {

using detail::Fault;
using detail::InjectedFault;

int Fd(const File& file) { return static_cast<int>(file.handle()); }

// Linux moves at most about 2 GiB per read or write call; stay well below.
constexpr size_t kMaxChunk = size_t{1} << 30;

int CreateFile(const char* path, int extraFlags) {
  if (InjectedFault(Fault::kCreate)) {
    errno = EACCES;
    return -1;
  }
  return ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC | extraFlags, 0666);
}

// The final non-link path that a write to `path` lands on. A dangling link
// resolves to where its target would be created.
std::string ResolveLinks(const char* path) {
  std::string target = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    std::string link(static_cast<size_t>(PATH_MAX), '\0');
    ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
    if (n <= 0 || static_cast<size_t>(n) >= link.size()) break;
    link.resize(static_cast<size_t>(n));
    if (link[0] == '/') {
      target = link;
    } else {
      size_t slash = target.rfind('/');
      target = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + link;
    }
  }
  return target;
}

std::atomic<unsigned> g_tempCounter{0};

}  // namespace

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (IsOpen()) ::close(Fd(*this));
    handle_ = other.handle_;
    other.handle_ = -1;
  }
  return *this;
}

bool File::Close() {
  if (!IsOpen()) return false;
  const int fd = Fd(*this);
  handle_ = -1;
  return ::close(fd) == 0;
}

File::~File() {
  if (IsOpen()) ::close(Fd(*this));
}

bool OpenForRead(const char* path, File* out) {
  // O_NONBLOCK keeps a FIFO from blocking the open; it is harmless for the
  // regular files that pass the check below.
  File file(::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!file.IsOpen()) return false;
  struct stat st;
  if (::fstat(Fd(file), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  *out = std::move(file);
  return true;
}

bool FileLength32(const File& file, uint32_t* length) {
  struct stat st;
  if (::fstat(Fd(file), &st) != 0) return false;
  if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > UINT32_MAX) return false;
  *length = static_cast<uint32_t>(st.st_size);
  return true;
}

bool ReadFully(const File& file, void* buffer, size_t n, size_t* got) {
  auto* p = static_cast<uint8_t*>(buffer);
  size_t total = 0;
  while (total < n) {
    ssize_t done = ::read(Fd(file), p + total, std::min(n - total, kMaxChunk));
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) {
      *got = total;
      return false;
    }
    if (done == 0) break;  // end of file
    total += static_cast<size_t>(done);
  }
  *got = total;
  return true;
}

bool FileReplacement::Begin(const char* path, Flush flush) {
  Abandon();
  reason_ = Reason::kNone;
  flush_ = flush;
  std::string target = ResolveLinks(path);
  struct stat existing;
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  // Renaming over a device, pipe or socket would put a regular file in its
  // place; the owner's write bit is the user's "do not change", which root
  // would otherwise override.
  if (exists && !S_ISREG(existing.st_mode)) return Fail(Reason::kNotRegularFile);
  if (exists && (existing.st_mode & S_IWUSR) == 0) return Fail(Reason::kReadOnly);

  const size_t slash = target.rfind('/');
  const std::string folder =
      slash == std::string::npos ? std::string() : target.substr(0, slash + 1);

  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = folder + ".tessary-" + std::to_string(::getpid()) + "-" +
           std::to_string(g_tempCounter.fetch_add(1)) + ".tmp";
    fd = CreateFile(temp.c_str(), O_EXCL);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    // A missing folder stays missing and nothing is created; anything else
    // (typically a folder we may not create in) falls back to writing in place.
    if (errno == ENOENT || errno == ENOTDIR) return Fail(Reason::kFolderMissing);
    if (errno == ENOSPC || errno == EDQUOT) return Fail(Reason::kDiskFull);
    File inPlace(CreateFile(target.c_str(), O_TRUNC));
    if (!inPlace.IsOpen()) {
      if (errno == ENOSPC || errno == EDQUOT) return Fail(Reason::kDiskFull);
      if (exists && (errno == EACCES || errno == EPERM)) return Fail(Reason::kPermissionDenied);
      return Fail(exists ? Reason::kWriteFailed : Reason::kFolderNotWritable);
    }
    file_ = std::move(inPlace);
    temp.clear();
  } else {
    file_ = File(fd);
    if (exists) {
      // Keep what the user set on the file we replace. fchown is allowed only
      // for privileged callers; its failure changes nothing.
      (void)::fchmod(fd, existing.st_mode & 07777);
      if (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) {
        (void)::fchown(fd, existing.st_uid, existing.st_gid);
      }
    }
  }
  target_ = std::move(target);
  temp_ = std::move(temp);
  ok_ = true;
  return true;
}

bool ExecutablePath(std::string* out) {
  std::string buffer(static_cast<size_t>(PATH_MAX), '\0');
  ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (n <= 0 || static_cast<size_t>(n) >= buffer.size()) return false;
  buffer.resize(static_cast<size_t>(n));
  *out = std::move(buffer);
  return true;
}

namespace detail {

bool WriteAll(const File& file, const void* data, size_t n) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (n > 0) {
    ssize_t done = ::write(Fd(file), p, std::min(n, kMaxChunk));
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;  // an error, or no progress at all
    p += done;
    n -= static_cast<size_t>(done);
  }
  return true;
}

bool WriteAllAt(const File& file, uint64_t offset, const void* data, size_t n) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (n > 0) {
    ssize_t done = ::pwrite(Fd(file), p, std::min(n, kMaxChunk), static_cast<off_t>(offset));
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    p += done;
    n -= static_cast<size_t>(done);
    offset += static_cast<uint64_t>(done);
  }
  return true;
}

bool ReadAllAt(const File& file, uint64_t offset, void* buffer, size_t n) {
  auto* p = static_cast<uint8_t*>(buffer);
  while (n > 0) {
    ssize_t done = ::pread(Fd(file), p, std::min(n, kMaxChunk), static_cast<off_t>(offset));
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;  // an error, or the end of the file
    p += done;
    n -= static_cast<size_t>(done);
    offset += static_cast<uint64_t>(done);
  }
  return true;
}

File CreateScratch(const std::string* folder) {
  std::string name;
  if (folder) {
    name = *folder + ".tessary-XXXXXX";
  } else {
    const char* tmp = std::getenv("TMPDIR");
    name = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/tessary-XXXXXX";
  }
  if (InjectedFault(Fault::kCreate)) {
    errno = EACCES;
    return File();
  }
  File file(::mkstemp(name.data()));
  if (!file.IsOpen()) return file;
  // Nameless from here on: nothing is left behind, whatever happens.
  ::unlink(name.c_str());
  (void)::fcntl(Fd(file), F_SETFD, FD_CLOEXEC);
  return file;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool RenameOver(const std::string& temp, const std::string& target) {
  return ::rename(temp.c_str(), target.c_str()) == 0;
}

bool FlushFile(const File& file) {
  int result = 0;
  do {
    result = ::fsync(Fd(file));
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

void FlushFolderOf(const std::string& path) {
  // A new name is durable only once its folder is: the rename changed the
  // folder, not the file.
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  File dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.IsOpen()) (void)FlushFile(dir);
}

Reason LastWriteReason() {
  return errno == ENOSPC || errno == EDQUOT ? Reason::kDiskFull : Reason::kWriteFailed;
}

void RemoveFile(const std::string& path) { ::unlink(path.c_str()); }

}  // namespace detail
}  // namespace platform
