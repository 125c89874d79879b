// Files as the core uses them: read an existing regular file, replace a file
// with new content without ever leaving it half-written, and the executable's
// own path. Everything here reports failure by its result; errno is not part
// of the interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/Reason.h"

namespace platform {

class FilePrimitives;            // platform/FilePrimitives.h
enum class IoError : uint8_t;    // platform/FilePrimitives.h

// An open file, closed on destruction. The handle is the system's own (a
// descriptor on POSIX, a HANDLE on Windows) held as an integer, so that no
// caller needs a system header; -1 means none on both.
class File {
 public:
  File() = default;
  explicit File(intptr_t handle) : handle_(handle) {}
  File(File&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  bool IsOpen() const { return handle_ != -1; }
  // Closes now and reports whether the close succeeded: a delayed write error
  // (a network file system, a full disk) may surface only here.
  bool Close();
  intptr_t handle() const { return handle_; }

 private:
  intptr_t handle_ = -1;
};

// Opens an existing regular file for reading, shared with other readers only,
// so that two copies of the tool can read one library at once. A folder,
// device (CON, NUL, COM1, \\.\... on Windows), pipe or socket is refused like
// a missing file: none of them can be a tile or a catalogue, and opening a
// pipe could block. On failure *out is untouched.
bool OpenForRead(const char* path, File* out);
// The same, and *length the file's length as the open found it, told by the
// one system call that checked it is a regular file (a folder scan opens
// thousands of tiles only to read their heads). On failure neither is written.
bool OpenForRead(const char* path, File* out, uint64_t* length);
// OpenForRead, telling a missing file from one that is there and would not
// open: on failure *missing says whether the open itself found nothing at
// path (no such file or folder on the way); on success it is untouched. It
// is the open's own answer: a second look at the path afterwards may see a
// file that another program put there in between (a catalogue written for
// the first time), and take it for one that could not be read.
bool OpenForRead(const char* path, File* out, bool* missing);

// The file's whole length. Fails when it does not fit 32 bits: every length
// the tool handles is a 32-bit quantity, and a truncated length would let a
// huge file pass for a small one.
bool FileLength32(const File& file, uint32_t* length);

// Reads up to n bytes from the current position, looping over short reads,
// and stops early only at end of file. Returns false on a read error. *got
// receives the number of bytes read in both cases.
bool ReadFully(const File& file, void* buffer, size_t n, size_t* got);
// ReadFully from byte `offset` of the file on. Where the next ReadFully
// starts afterwards is unspecified.
bool ReadFullyAt(const File& file, uint64_t offset, void* buffer, size_t n, size_t* got);

// One piece of a file's new content.
struct ConstBytes {
  const void* data;
  size_t size;
};

// How far a replacement's content has gone when Commit returns.
enum class Flush {
  // To the system's cache: a power cut soon after may lose the new content
  // (never the earlier file's). For maps, which can be made again, and whose
  // flush would cost much of a map's time.
  kNone,
  // To the disk, the file's data and then the folder's entry naming it: for
  // the catalogue and the settings, which a power cut right after a scan or
  // a save must not lose.
  kToDisk,
};

// Makes the file at path hold exactly the given parts, one after another.
// One FileReplacement from Begin to Commit; the rules are its own. On false,
// *reason (may be null) is its LastReason.
bool ReplaceFile(const char* path, std::span<const ConstBytes> parts, Flush flush = Flush::kNone,
                 Reason* reason = nullptr);

// A file's new content, written piece by piece, that takes the file's place
// only when all of it was written.
//
// The content goes to a temporary file beside the target, which is renamed
// over the target only once every piece was written and the file closed
// cleanly; on any failure, or when the object is destroyed or abandoned
// before Commit, the earlier file is untouched and the temporary is removed.
// Where the file system allows it (O_TMPFILE on Linux) the temporary has no
// name until Commit, so not even a killed process leaves it behind; else an
// interrupt (SIGINT, SIGTERM, SIGHUP; Ctrl-C, Ctrl-Break, closing the
// console) removes it before the process ends.
// A symbolic link is followed, so its target is replaced and the link stays.
// An existing file keeps its permission bits (and, where allowed, its owner).
// A folder that does not exist fails without creating anything
// (kFolderMissing). An existing target that is not a regular file (a folder,
// device, named pipe or socket: kNotRegularFile), or that its owner may not
// write by its mode, or its read-only attribute on Windows (kReadOnly), is
// refused and left as it is: the mode is checked, not the caller's rights,
// since an administrator may write anything.
//
// Where the folder refuses a new file but the target is there and writable
// (a folder the user may not change, holding a file the user may), the file
// is emptied and written in place; a failure then leaves it as far as it was
// written. Every other failure to make the temporary fails Begin, with the
// earlier file untouched.
class FileReplacement {
 public:
  FileReplacement() = default;
  ~FileReplacement() { Abandon(); }
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Starts the replacement of path. False when nothing could be created.
  bool Begin(const char* path, Flush flush = Flush::kNone);
  // Appends n bytes. False once any write failed; the replacement is then
  // spoilt and Commit will fail.
  bool Write(const void* data, size_t n);
  // Puts the content in place. False, with the earlier file whole (unless
  // written in place), when any step failed.
  bool Commit();
  // Gives up: the temporary is removed, the target untouched. Safe to call
  // at any time, more than once.
  void Abandon();

  // Why the latest Begin, Write or Commit returned false: the target refused
  // as above, kFolderNotWritable when nothing may be created beside a target
  // that is not there, kPermissionDenied when the system refused to let the
  // existing file be rewritten in place either, kDiskFull, or kWriteFailed
  // for any other write, flush or rename error. kNone while nothing has
  // failed.
  Reason LastReason() const { return reason_; }

 private:
  bool Fail(Reason reason);
  static std::string TempName(const std::string& folder);
  bool NameNameless(IoError* error);
  void Release();

  FilePrimitives* files_ = nullptr;  // what Begin found in use, kept to the end
  std::string folder_;               // the target's folder, where the temporary goes
  std::string target_;               // the final non-link path
  std::string temp_;                 // empty when writing in place or while nameless
  File file_;
  bool nameless_ = false;            // file_ has no name yet
  int held_ = -1;                    // temp_'s slot for removal on interrupt
  bool ok_ = false;
  Flush flush_ = Flush::kNone;
  Reason reason_ = Reason::kNone;
};

// A file for the program's own use while it runs, holding data too large
// to keep in memory until it is wanted again. It is made in the folder a
// file at nearPath would go in, else in the system's temporary folder, and
// has no name anyone can open meanwhile: on POSIX it is unlinked as soon as
// it is made, on Windows the system deletes it when it is closed. So it is
// gone on every way out, a crash included, and is never left beside a map.
class ScratchFile {
 public:
  // Makes the file, empty. False, with kFolderNotWritable or kDiskFull,
  // when neither folder takes it.
  bool Create(const char* nearPath);
  // Appends n bytes. False once any write failed (kDiskFull, kWriteFailed).
  bool Append(const void* data, size_t n);
  // Reads exactly n bytes from offset. False on an error or when fewer were
  // there (kWriteFailed: what was kept cannot be had back).
  bool ReadAt(uint64_t offset, void* buffer, size_t n);
  // The bytes appended so far.
  uint64_t Length() const { return length_; }
  Reason LastReason() const { return reason_; }

 private:
  bool Fail(Reason reason);

  FilePrimitives* files_ = nullptr;  // what Create found in use, kept to the end
  File file_;
  uint64_t length_ = 0;
  bool ok_ = false;
  Reason reason_ = Reason::kNone;
};

// Full path of the running executable.
bool ExecutablePath(std::string* out);

}  // namespace platform
