// The POSIX half of platform/File.h.
#include "platform/File.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/FileInternals.h"
#include "platform/FilePrimitives.h"
#include "platform/Leftovers.h"

namespace platform {
namespace {

using detail::LastIoError;

// The descriptor as the system calls want it; a File that is not open holds -1.
int Fd(const File& file) { return static_cast<int>(file.handle()); }

// Linux moves at most about 2 GiB per read or write call; stay well below.
constexpr size_t kMaxChunk = size_t{1} << 30;

// Reads errno, so it has to run straight after the failed call, before anything else can change
// it. It returns false so that callers can report and leave in one statement.
bool Failed(IoError* error) {
  *error = LastIoError();
  return false;
}

// Writes of this much or more send the file's data on its way to the disk
// at once. A rename over an earlier file makes ext4 start writing the new
// one's data back before the rename returns; started here, on the writing
// thread and while a map composes its next band, that work is mostly done
// by then (a 20 km map, whole process: 17.7 ms instead of 20.2).
constexpr size_t kStartWriteback = size_t{1} << 20;

// Advice only: the data is written either way, and its failure tells
// nothing the write or the close would not.
void StartWriteback(int fd) {
#if defined(__linux__)
  sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
  (void)fd;
#endif
}

// extraFlags decides what happens to an existing file: O_EXCL refuses it, O_TRUNC empties it. The
// 0666 is narrowed by the process's umask, and *out changes only on success.
bool OpenForWrite(const std::string& path, int extraFlags, File* out, IoError* error) {
  File file(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | extraFlags, 0666));
  if (!file.IsOpen()) return Failed(error);
  *out = std::move(file);
  return true;
}

// The final non-link path that a write to `path` lands on. A dangling link
// resolves to where its target would be created.
std::string ResolveLinks(const char* path) {
  std::string target = path;
  // The limit ends a cycle of links. The path returned then is still a link, and the stat in Probe
  // fails on it.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    std::string link(static_cast<size_t>(PATH_MAX), '\0');
    ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
    // readlink cuts a long target short without an error, so a completely filled buffer is treated
    // as a failure and the path stays at the link itself.
    if (n <= 0 || static_cast<size_t>(n) >= link.size()) break;
    link.resize(static_cast<size_t>(n));
    if (link[0] == '/') {
      target = link;
    } else {
      // A relative link counts from the folder that holds it: "/a/b" pointing to "c" becomes
      // "/a/c", and a bare "b" becomes "c".
      size_t slash = target.rfind('/');
      target = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + link;
    }
  }
  return target;
}

// Keeps what the user set on the file a new one replaces. fchown is allowed
// only for privileged callers; its failure changes nothing.
void KeepAttributes(const File& file, const TargetState& like) {
  if (!like.exists) return;
  (void)::fchmod(Fd(file), like.mode);
  if (like.owner != ::geteuid() || like.group != ::getegid()) {
    (void)::fchown(Fd(file), like.owner, like.group);
  }
}

class SystemFiles final : public FilePrimitives {
 public:
  // A missing target is a success with exists left as it was constructed; only other errors give
  // false. state.path carries the resolved name, so a caller that writes there replaces the file
  // behind a link and keeps the link.
  bool Probe(const std::string& path, TargetState* out, IoError* error) override {
    TargetState state;
    state.path = ResolveLinks(path.c_str());
    struct stat st;
    if (::stat(state.path.c_str(), &st) != 0) {
      const IoError why = LastIoError();
      if (why != IoError::kMissing) {
        *error = why;
        return false;
      }
    } else {
      state.exists = true;
      state.regular = S_ISREG(st.st_mode);
      // The owner's write bit, not the caller's rights: root may write anything.
      state.readOnly = (st.st_mode & S_IWUSR) == 0;
      state.mode = st.st_mode & 07777;
      state.owner = st.st_uid;
      state.group = st.st_gid;
    }
    *out = std::move(state);
    return true;
  }

  bool CreateNew(const std::string& path, const TargetState& like, File* out,
                 IoError* error) override {
    File file;
    if (!OpenForWrite(path, O_EXCL, &file, error)) return false;
    KeepAttributes(file, like);
    *out = std::move(file);
    return true;
  }

  bool CreateNameless(const std::string& folder, const TargetState& like, File* out,
                      IoError* error) override {
#if defined(O_TMPFILE)
    File file(::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (!file.IsOpen()) return Failed(error);
    KeepAttributes(file, like);
    *out = std::move(file);
    return true;
#else
    (void)folder, (void)like, (void)out;
    *error = IoError::kOther;
    return false;
#endif
  }

  bool NameFile(const File& file, const std::string& path, IoError* error) override {
#if defined(O_TMPFILE)
    // No interrupt may run on this thread while the name is made: its
    // handler waits for the naming to end (platform/Leftovers.h).
    sigset_t interrupts, before;
    sigemptyset(&interrupts);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&interrupts, signal);
    pthread_sigmask(SIG_BLOCK, &interrupts, &before);
    bool named = false;
    IoError why = IoError::kOther;
    if (detail::BeginNaming()) {
      // The descriptor's entry in /proc names the file; without /proc,
      // AT_EMPTY_PATH does the same for a caller allowed it.
      const std::string self = "/proc/self/fd/" + std::to_string(Fd(file));
      named = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
      if (!named && errno == ENOENT && ::access("/proc/self/fd", F_OK) != 0) {
        named = ::linkat(Fd(file), "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0;
      }
      if (!named) why = LastIoError();
      detail::EndNaming();
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (!named) *error = why;
    return named;
#else
    (void)file, (void)path;
    *error = IoError::kOther;
    return false;
#endif
  }

  bool CreateTruncating(const std::string& path, File* out, IoError* error) override {
    return OpenForWrite(path, O_TRUNC, out, error);
  }

  bool Write(const File& file, const void* data, size_t n, IoError* error) override {
    const auto* p = static_cast<const uint8_t*>(data);
    const bool large = n >= kStartWriteback;
    while (n > 0) {
      ssize_t done = ::write(Fd(file), p, std::min(n, kMaxChunk));
      if (done < 0 && errno == EINTR) continue;
      if (done < 0) return Failed(error);
      if (done == 0) {  // no progress at all, and no error to tell
        *error = IoError::kOther;
        return false;
      }
      p += done;
      n -= static_cast<size_t>(done);
    }
    if (large) StartWriteback(Fd(file));
    return true;
  }

  bool Flush(const File& file, IoError* error) override {
    int result = 0;
    do {
      result = ::fsync(Fd(file));
    } while (result != 0 && errno == EINTR);
    return result == 0 || Failed(error);
  }

  // The only way to learn of an error at closing: the destructor and the move assignment discard
  // the result of close.
  bool Close(File* file, IoError* error) override { return file->Close() || Failed(error); }

  // rename replaces an existing target in one step, so the name leads to either the old file or
  // the new one. Both paths must lie on the same file system.
  bool Rename(const std::string& from, const std::string& to, IoError* error) override {
    return ::rename(from.c_str(), to.c_str()) == 0 || Failed(error);
  }

  void Remove(const std::string& path) override { ::unlink(path.c_str()); }

  void FlushFolderOf(const std::string& path) override {
    // A new name is durable only once its folder is: the rename changed the
    // folder, not the file.
    const std::string folder = detail::SystemFolderOf(path);
    // An empty folder text means a bare file name, hence the current folder. The destructor of dir
    // closes the descriptor.
    File dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    IoError ignored;
    // Best effort: the function returns nothing, so a folder that cannot be opened or flushed goes
    // unreported.
    if (dir.IsOpen()) (void)Flush(dir, &ignored);
  }

  bool CreateScratch(const std::string* folder, File* out, IoError* error) override {
    std::string where;
    if (folder) {
      where = folder->empty() ? std::string("./") : *folder;
    } else {
      const char* tmp = std::getenv("TMPDIR");
      where = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/";
    }
#if defined(O_TMPFILE)
    // Never named at all where the file system allows it.
    File nameless(::open(where.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (nameless.IsOpen()) {
      *out = std::move(nameless);
      return true;
    }
#endif
    std::string name = where + ".tessary-XXXXXX";
    File file(::mkostemp(name.data(), O_CLOEXEC));
    if (!file.IsOpen()) return Failed(error);
    // Nameless from here on: nothing is left behind, whatever happens.
    ::unlink(name.c_str());
    *out = std::move(file);
    return true;
  }

  bool WriteAt(const File& file, uint64_t offset, const void* data, size_t n,
               IoError* error) override {
    const auto* p = static_cast<const uint8_t*>(data);
    while (n > 0) {
      // pwrite leaves the descriptor's own position alone, so offset has to advance together with
      // p and n.
      ssize_t done = ::pwrite(Fd(file), p, std::min(n, kMaxChunk), static_cast<off_t>(offset));
      if (done < 0 && errno == EINTR) continue;
      if (done < 0) return Failed(error);
      if (done == 0) {
        *error = IoError::kOther;
        return false;
      }
      p += done;
      n -= static_cast<size_t>(done);
      offset += static_cast<uint64_t>(done);
    }
    return true;
  }

  bool ReadAt(const File& file, uint64_t offset, void* buffer, size_t n, IoError* error) override {
    size_t got = 0;
    if (!ReadFullyAt(file, offset, buffer, n, &got)) return Failed(error);
    if (got != n) {  // the file ends first
      *error = IoError::kOther;
      return false;
    }
    return true;
  }
};

}  // namespace

FilePrimitives& SystemFilePrimitives() {
  // Built at the first call and shared by all callers after that.
  static SystemFiles files;
  return files;
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    // The descriptor held so far would leak if it were merely overwritten. Setting the other
    // handle to -1 then leaves a single owner, so only one destructor closes it.
    if (IsOpen()) ::close(Fd(*this));
    handle_ = other.handle_;
    other.handle_ = -1;
  }
  return *this;
}

bool File::Close() {
  if (!IsOpen()) return false;
  const int fd = Fd(*this);
  // Cleared before the close, so that the destructor cannot close the same number again even if
  // this close fails. There is no retry on EINTR: Linux has released the descriptor by then, and
  // its number may already belong to another file.
  handle_ = -1;
  return ::close(fd) == 0;
}

File::~File() {
  if (IsOpen()) ::close(Fd(*this));
}

namespace {

// The open of every OpenForRead; on failure *missing tells whether it found
// nothing at path.
bool OpenRegular(const char* path, File* out, uint64_t* length, bool* missing) {
  // O_NONBLOCK keeps a FIFO from blocking the open; it is harmless for the
  // regular files that pass the check below.
  File file(::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!file.IsOpen()) {
    *missing = LastIoError() == IoError::kMissing;
    return false;
  }
  *missing = false;
  struct stat st;
  if (::fstat(Fd(file), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return false;
  *out = std::move(file);
  *length = static_cast<uint64_t>(st.st_size);
  return true;
}

}  // namespace

bool OpenForRead(const char* path, File* out, uint64_t* length) {
  bool missing = false;
  return OpenRegular(path, out, length, &missing);
}

bool OpenForRead(const char* path, File* out) {
  uint64_t length = 0;
  bool missing = false;
  return OpenRegular(path, out, &length, &missing);
}

bool OpenForRead(const char* path, File* out, bool* missing) {
  uint64_t length = 0;
  bool nothing = false;
  if (OpenRegular(path, out, &length, &nothing)) return true;
  *missing = nothing;
  return false;
}

bool FileLength32(const File& file, uint32_t* length) {
  struct stat st;
  if (::fstat(Fd(file), &st) != 0) return false;
  // A length of 4294967295 still fits; one byte more is refused instead of being cut to 0.
  if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > UINT32_MAX) return false;
  *length = static_cast<uint32_t>(st.st_size);
  return true;
}

// True with *got < n means that the file ended; false means a read error, with *got telling how
// many bytes arrived before it.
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

bool ReadFullyAt(const File& file, uint64_t offset, void* buffer, size_t n, size_t* got) {
  auto* p = static_cast<uint8_t*>(buffer);
  size_t total = 0;
  // Offsets beyond off_t are beyond any file the tool reads: nothing there.
  const uint64_t last = offset + n;
  // The first test catches wrapping: offset 2^64 - 1 with n = 2 gives last = 1, which is less than
  // offset.
  if (last < offset || last > static_cast<uint64_t>(INT64_MAX)) {
    *got = 0;
    return true;
  }
  while (total < n) {
    const auto at = static_cast<off_t>(offset + total);
    ssize_t done = ::pread(Fd(file), p + total, std::min(n - total, kMaxChunk), at);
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

bool ExecutablePath(std::string* out) {
  std::string buffer(static_cast<size_t>(PATH_MAX), '\0');
  ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  // As in ResolveLinks, a full buffer may hold a path cut short, so it is refused.
  if (n <= 0 || static_cast<size_t>(n) >= buffer.size()) return false;
  buffer.resize(static_cast<size_t>(n));
  *out = std::move(buffer);
  return true;
}

namespace detail {

// Only meaningful directly after a failed call, while errno is still that call's.
IoError LastIoError() {
  switch (errno) {
    case EEXIST:
      return IoError::kExists;
    case ENOENT:
    // A parent in the path that is no folder means that nothing can exist under that name, so
    // Probe takes it as missing.
    case ENOTDIR:
      return IoError::kMissing;
    case EACCES:
    case EPERM:
    case EROFS:
      return IoError::kDenied;
    case ENOSPC:
    case EDQUOT:
      return IoError::kFull;
    case EISDIR:
      return IoError::kNotRegular;
    default:
      return IoError::kOther;
  }
}

std::string SystemFolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  // Keeps the slash, so a name can be appended directly: "/a/b" gives "/a/", "/b" gives "/", and
  // "b" gives an empty text.
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

unsigned long ProcessId() { return static_cast<unsigned long>(::getpid()); }

}  // namespace detail
}  // namespace platform
