// The few file steps each system provides, below the rules that use them.
// FileReplacement's policy (where the temporary goes, when to write in place,
// which Reason a failure gives) is written once above these, in
// FileCommon.cpp; each system's half implements them and maps its own error
// codes to IoError in one function. Tests put a set that fails a chosen step
// in place of the system's (tests/support/FileFaults.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/File.h"

namespace platform {

// Why a system call failed, as far as the rules above need to tell.
enum class IoError : uint8_t {
  kOther,       // anything else: an I/O error, a name the system refuses
  kExists,      // a new file's name is taken
  kMissing,     // no such file, or no such folder on the way to it
  kDenied,      // the system refused access, or the medium is read-only
  kFull,        // the disk, or the user's share of it, is full
  kNotRegular,  // a folder where a file was to be opened
};

// What lies at the path a file is about to be written to.
struct TargetState {
  std::string path;       // where the write lands: links followed on POSIX
  bool exists = false;    // something is there
  bool regular = false;   // and it is a regular file, not a folder, device, pipe or socket
  bool readOnly = false;  // its mode gives its owner no write, or its read-only attribute is set
  // POSIX only, carried over to a file that replaces it; zero on Windows.
  uint32_t mode = 0, owner = 0, group = 0;
};

// Each call that can fail writes *error only when it fails.
class FilePrimitives {
 public:
  virtual ~FilePrimitives() = default;

  // What lies at path. A missing entry is an answer (exists false); false
  // only when the system would not say.
  virtual bool Probe(const std::string& path, TargetState* out, IoError* error) = 0;
  // Creates path for writing, which must not exist yet, opened by no one
  // else meanwhile. When like exists, the new file gets its permissions
  // (and, where the system allows it, its owner).
  virtual bool CreateNew(const std::string& path, const TargetState& like, File* out,
                         IoError* error) = 0;
  // Creates a file for writing in folder (empty: the current one) that has
  // no name until NameFile gives it one, and is gone if the process ends
  // first, however it ends. When like exists the file gets its permissions
  // as CreateNew's. False where the system or the file system has no such
  // files; the caller then makes a named one.
  virtual bool CreateNameless(const std::string& folder, const TargetState& like, File* out,
                              IoError* error) = 0;
  // Gives a file that CreateNameless made the name path, which must not
  // exist yet (kExists). Never while an interrupt is removing temporaries.
  virtual bool NameFile(const File& file, const std::string& path, IoError* error) = 0;
  // Opens path for writing, emptied, creating it when missing.
  virtual bool CreateTruncating(const std::string& path, File* out, IoError* error) = 0;
  // Writes all n bytes, looping over short writes.
  virtual bool Write(const File& file, const void* data, size_t n, IoError* error) = 0;
  // Sends the file's data to the disk.
  virtual bool Flush(const File& file, IoError* error) = 0;
  // Closes the file; a delayed write error may surface only here.
  virtual bool Close(File* file, IoError* error) = 0;
  // Puts the file at `from` in `to`'s place in one step, replacing it.
  virtual bool Rename(const std::string& from, const std::string& to, IoError* error) = 0;
  // Removes the file; its failure is not reported.
  virtual void Remove(const std::string& path) = 0;
  // Sends the folder entry that names path to the disk, where the system
  // needs that asked for; its failure is not reported, the file being in place.
  virtual void FlushFolderOf(const std::string& path) = 0;

  // ScratchFile's steps (ReadAt also a map's reads of its tiles). Creates a
  // read-write file in folder (empty: the current one), or in the system's
  // temporary folder when folder is null, that has no name anyone can open
  // and is gone once closed.
  virtual bool CreateScratch(const std::string* folder, File* out, IoError* error) = 0;
  // Writes (reads) all n bytes at offset, leaving alone the position that
  // Write uses. A read that meets the file's end fails with kOther.
  virtual bool WriteAt(const File& file, uint64_t offset, const void* data, size_t n,
                       IoError* error) = 0;
  virtual bool ReadAt(const File& file, uint64_t offset, void* buffer, size_t n,
                      IoError* error) = 0;
};

// The running system's primitives.
FilePrimitives& SystemFilePrimitives();

// The primitives that a FileReplacement or ScratchFile begun now, or a read
// of a tile's part, runs over: the system's, unless a test put others in
// their place.
FilePrimitives& CurrentFilePrimitives();

// For tests only: replacements and scratch files begun from now on, and
// every tile read from now on, run over files (null: the system's again).
// Returns the set in use before. Not for use while another thread begins a
// replacement or makes a map.
FilePrimitives* UseFilePrimitives(FilePrimitives* files);

}  // namespace platform
