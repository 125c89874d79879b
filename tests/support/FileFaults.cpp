/*
 * Forwards file steps to the system's primitives until a counter reaches the number the plan
 * names; that step then fails without the system being called. Creations, writes, renames and
 * positioned reads have a counter apiece, shared by the methods that do that kind of step, while
 * probing, flushing, closing and removing pass through uncounted. The destructor hands back what
 * was in use at construction, so nested objects must end in reverse order.
 */
#include "support/FileFaults.h"

namespace testsupport {

using platform::IoError;

FileFaults::FileFaults(const Plan& plan)
    : plan_(plan),
      system_(platform::SystemFilePrimitives()),
      before_(platform::UseFilePrimitives(this)) {}

FileFaults::~FileFaults() { platform::UseFilePrimitives(before_); }

// With failCreate at 2, creation 1 passes, 2 fails, and 3 passes unless laterCreatesFail is set.
// *error is written only on failure.
bool FileFaults::CreationFails(IoError* error) {
  const int n = ++creates_;
  if (plan_.failCreate == 0 || n < plan_.failCreate) return false;
  if (n > plan_.failCreate && !plan_.laterCreatesFail) return false;
  *error = plan_.createError;
  return true;
}

bool FileFaults::Probe(const std::string& path, platform::TargetState* out, IoError* error) {
  return system_.Probe(path, out, error);
}

bool FileFaults::CreateNew(const std::string& path, const platform::TargetState& like,
                           platform::File* out, IoError* error) {
  // The count comes first, so a creation that the system itself then refuses has still used up its
  // number.
  return !CreationFails(error) && system_.CreateNew(path, like, out, error);
}

bool FileFaults::CreateNameless(const std::string& folder, const platform::TargetState& like,
                                platform::File* out, IoError* error) {
  // Fails as the creation it stands for would, without counting it: the
  // named temporary tried next is that creation.
  if (!plan_.nameless) {
    *error = IoError::kOther;
    return false;
  }
  // Only looks ahead: with failCreate at 1, creates_ stays 0 here, so the CreateNew that follows
  // becomes number 1 and fails too.
  const int next = creates_ + 1;
  if (plan_.failCreate != 0 &&
      (next == plan_.failCreate || (next > plan_.failCreate && plan_.laterCreatesFail))) {
    *error = plan_.createError;
    return false;
  }
  if (!system_.CreateNameless(folder, like, out, error)) return false;
  // Counted only once the file exists, since after a refusal the named creation does the counting.
  ++creates_;
  return true;
}

bool FileFaults::NameFile(const platform::File& file, const std::string& path, IoError* error) {
  // Shares renames_ with Rename, so failRename at 1 hits whichever of the two comes first.
  if (Counts(renames_, plan_.failRename)) {
    *error = IoError::kOther;
    return false;
  }
  return system_.NameFile(file, path, error);
}

bool FileFaults::CreateTruncating(const std::string& path, platform::File* out, IoError* error) {
  return !CreationFails(error) && system_.CreateTruncating(path, out, error);
}

bool FileFaults::Write(const platform::File& file, const void* data, size_t n, IoError* error) {
  if (Counts(writes_, plan_.failWrite)) {
    *error = IoError::kFull;
    return false;
  }
  return system_.Write(file, data, n, error);
}

bool FileFaults::Flush(const platform::File& file, IoError* error) {
  return system_.Flush(file, error);
}

bool FileFaults::Close(platform::File* file, IoError* error) { return system_.Close(file, error); }

bool FileFaults::Rename(const std::string& from, const std::string& to, IoError* error) {
  if (Counts(renames_, plan_.failRename)) {
    *error = IoError::kOther;
    return false;
  }
  return system_.Rename(from, to, error);
}

void FileFaults::Remove(const std::string& path) { system_.Remove(path); }

void FileFaults::FlushFolderOf(const std::string& path) { system_.FlushFolderOf(path); }

bool FileFaults::CreateScratch(const std::string* folder, platform::File* out, IoError* error) {
  return !CreationFails(error) && system_.CreateScratch(folder, out, error);
}

bool FileFaults::WriteAt(const platform::File& file, uint64_t offset, const void* data, size_t n,
                         IoError* error) {
  // Shares writes_ with Write: after two calls there, the first one here is number 3.
  if (Counts(writes_, plan_.failWrite)) {
    *error = IoError::kFull;
    return false;
  }
  return system_.WriteAt(file, offset, data, n, error);
}

bool FileFaults::ReadAt(const platform::File& file, uint64_t offset, void* buffer, size_t n,
                        IoError* error) {
  if (Counts(reads_, plan_.failRead)) {
    *error = IoError::kOther;  // a sector that does not read
    return false;
  }
  return system_.ReadAt(file, offset, buffer, n, error);
}

}  // namespace testsupport
