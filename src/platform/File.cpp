#include "platform/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>

namespace platform {
namespace {

// Linux moves at most about 2 GiB per read or write call; stay well below.
constexpr size_t kMaxChunk = size_t{1} << 30;

struct FaultState {
  testing::FaultPlan plan;
  int creates = 0;
  int writes = 0;
  int renames = 0;
};
FaultState g_faults;

bool InjectedFault(int& counter, int failAt) {
  ++counter;
  return failAt != 0 && counter == failAt;
}

bool WriteAll(int fd, const void* data, size_t n) {
  if (InjectedFault(g_faults.writes, g_faults.plan.failWrite)) {
    errno = ENOSPC;
    return false;
  }
  const auto* p = static_cast<const uint8_t*>(data);
  while (n > 0) {
    ssize_t done = ::write(fd, p, std::min(n, kMaxChunk));
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;  // an error, or no progress at all
    p += done;
    n -= static_cast<size_t>(done);
  }
  return true;
}

bool DiskFull() { return errno == ENOSPC || errno == EDQUOT; }
Reason WriteErrorReason() { return DiskFull() ? Reason::kDiskFull : Reason::kWriteFailed; }

bool Sync(int fd) {
  int result = 0;
  do {
    result = ::fsync(fd);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

// A new name is durable only once its folder is: the rename changed the
// folder, not the file. The file is in place whatever this gives.
void SyncFolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)Sync(fd);
  ::close(fd);
}

int CreateFile(const char* path, int extraFlags) {
  if (InjectedFault(g_faults.creates, g_faults.plan.failCreate)) {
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
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

bool File::Close() {
  if (fd_ < 0) return false;
  int fd = fd_;
  fd_ = -1;
  return ::close(fd) == 0;
}

File::~File() {
  if (fd_ >= 0) ::close(fd_);
}

bool OpenForRead(const char* path, File* out) {
  // O_NONBLOCK keeps a FIFO from blocking the open; it is harmless for the
  // regular files that pass the check below.
  File file(::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!file.IsOpen()) return false;
  struct stat st;
  if (::fstat(file.fd(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  *out = std::move(file);
  return true;
}

bool FileLength32(const File& file, uint32_t* length) {
  struct stat st;
  if (::fstat(file.fd(), &st) != 0) return false;
  if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > UINT32_MAX) return false;
  *length = static_cast<uint32_t>(st.st_size);
  return true;
}

bool ReadFully(const File& file, void* buffer, size_t n, size_t* got) {
  auto* p = static_cast<uint8_t*>(buffer);
  size_t total = 0;
  while (total < n) {
    ssize_t done = ::read(file.fd(), p + total, std::min(n - total, kMaxChunk));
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

bool ReplaceFile(const char* path, std::span<const ConstBytes> parts, Flush flush, Reason* reason) {
  FileReplacement replacement;
  bool ok = replacement.Begin(path, flush);
  for (size_t i = 0; ok && i < parts.size(); ++i)
    ok = replacement.Write(parts[i].data, parts[i].size);
  ok = ok && replacement.Commit();
  if (!ok && reason) *reason = replacement.LastReason();
  return ok;
}

bool FileReplacement::Fail(Reason reason) {
  reason_ = reason;
  return false;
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
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);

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
    if (DiskFull()) return Fail(Reason::kDiskFull);
    File inPlace(CreateFile(target.c_str(), O_TRUNC));
    if (!inPlace.IsOpen()) {
      if (DiskFull()) return Fail(Reason::kDiskFull);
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

bool FileReplacement::Write(const void* data, size_t n) {
  if (!ok_ || !file_.IsOpen()) return false;
  ok_ = WriteAll(file_.fd(), data, n);
  return ok_ || Fail(WriteErrorReason());
}

bool FileReplacement::Commit() {
  if (!file_.IsOpen()) return false;
  const bool wasOk = ok_;
  ok_ = false;
  // The data reaches the disk before the rename can make it the file's.
  if (wasOk && flush_ == Flush::kToDisk && !Sync(file_.fd())) {
    reason_ = WriteErrorReason();
    Abandon();
    return false;
  }
  // A delayed write error (a network file system, a full disk) may surface
  // only at the close.
  if (!file_.Close() && wasOk) reason_ = WriteErrorReason();
  if (wasOk && reason_ == Reason::kNone && !temp_.empty()) {
    if (InjectedFault(g_faults.renames, g_faults.plan.failRename)) {
      reason_ = Reason::kWriteFailed;
    } else if (::rename(temp_.c_str(), target_.c_str()) != 0) {
      reason_ = WriteErrorReason();
    }
  }
  if (!wasOk || reason_ != Reason::kNone) {
    Abandon();
    return false;
  }
  temp_.clear();
  if (flush_ == Flush::kToDisk) SyncFolderOf(target_);
  return true;
}

void FileReplacement::Abandon() {
  file_ = File();
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  ok_ = false;
}

bool ExecutablePath(std::string* out) {
  std::string buffer(static_cast<size_t>(PATH_MAX), '\0');
  ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (n <= 0 || static_cast<size_t>(n) >= buffer.size()) return false;
  buffer.resize(static_cast<size_t>(n));
  *out = std::move(buffer);
  return true;
}

namespace testing {

void SetFaultPlan(const FaultPlan& plan) { g_faults = FaultState{plan, 0, 0, 0}; }
void ClearFaultPlan() { g_faults = FaultState{}; }

}  // namespace testing
}  // namespace platform
