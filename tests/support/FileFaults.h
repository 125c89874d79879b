// The file layer's steps made to fail on purpose: while a FileFaults lives,
// every file replacement that begins (a map, a catalogue, a PDF, the
// settings), every scratch file made (a print's sheet images) and every
// read of a map's tiles runs over it instead of over the system's own
// primitives. It passes each step to the system and fails the chosen one:
// the Nth creation (scratch files included), block write (scratch appends
// included), rename or positioned read from its start. A nameless
// temporary and the named one made where it cannot be count as one
// creation: a folder that refuses one refuses both. It must outlive the
// files begun under it, which keep using it to their end.
#pragma once

#include <atomic>

#include "platform/FilePrimitives.h"

namespace testsupport {

class FileFaults final : public platform::FilePrimitives {
 public:
  struct Plan {
    int failCreate = 0;  // the Nth new or truncated file fails (1 is the next; 0 never)
    int failWrite = 0;   // the Nth block write fails as a full disk would, the commonest cause
    int failRename = 0;  // the Nth rename (or naming of a nameless file) fails
    int failRead = 0;    // the Nth positioned read (a tile's head or part, a scratch file) fails
    // How the failing creation fails: a folder that refuses a new file by default.
    platform::IoError createError = platform::IoError::kDenied;
    bool laterCreatesFail = false;  // every creation after that one fails too
    // Whether the file system makes files without a name (O_TMPFILE); where
    // not, every temporary is named from the start.
    bool nameless = true;
  };

  explicit FileFaults(const Plan& plan);
  ~FileFaults() override;
  FileFaults(const FileFaults&) = delete;
  FileFaults& operator=(const FileFaults&) = delete;

  bool Probe(const std::string& path, platform::TargetState* out,
             platform::IoError* error) override;
  bool CreateNew(const std::string& path, const platform::TargetState& like, platform::File* out,
                 platform::IoError* error) override;
  bool CreateNameless(const std::string& folder, const platform::TargetState& like,
                      platform::File* out, platform::IoError* error) override;
  bool NameFile(const platform::File& file, const std::string& path,
                platform::IoError* error) override;
  bool CreateTruncating(const std::string& path, platform::File* out,
                        platform::IoError* error) override;
  bool Write(const platform::File& file, const void* data, size_t n,
             platform::IoError* error) override;
  bool Flush(const platform::File& file, platform::IoError* error) override;
  bool Close(platform::File* file, platform::IoError* error) override;
  bool Rename(const std::string& from, const std::string& to, platform::IoError* error) override;
  void Remove(const std::string& path) override;
  void FlushFolderOf(const std::string& path) override;
  bool CreateScratch(const std::string* folder, platform::File* out,
                     platform::IoError* error) override;
  bool WriteAt(const platform::File& file, uint64_t offset, const void* data, size_t n,
               platform::IoError* error) override;
  bool ReadAt(const platform::File& file, uint64_t offset, void* buffer, size_t n,
              platform::IoError* error) override;

 private:
  // Counts one step and says whether it is the one to fail.
  static bool Counts(std::atomic<int>& done, int failAt) { return ++done == failAt; }
  bool CreationFails(platform::IoError* error);

  const Plan plan_;
  platform::FilePrimitives& system_;
  platform::FilePrimitives* before_;
  // Steps may come from a map's writer thread.
  std::atomic<int> creates_{0}, writes_{0}, renames_{0}, reads_{0};
};

}  // namespace testsupport
