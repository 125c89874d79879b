// What File does alike on every system: the steps of FileReplacement after
// Begin, ReplaceFile on top of it, ScratchFile, and the fault plan that
// tests set.
#include "platform/File.h"
#include "platform/FileInternals.h"

namespace platform {
namespace {

struct FaultState {
  testing::FaultPlan plan;
  int creates = 0;
  int writes = 0;
  int renames = 0;
};
FaultState g_faults;

}  // namespace

namespace detail {

bool InjectedFault(Fault kind) {
  int* counter = &g_faults.creates;
  int failAt = g_faults.plan.failCreate;
  if (kind == Fault::kWrite) {
    counter = &g_faults.writes;
    failAt = g_faults.plan.failWrite;
  } else if (kind == Fault::kRename) {
    counter = &g_faults.renames;
    failAt = g_faults.plan.failRename;
  }
  ++*counter;
  return failAt != 0 && *counter == failAt;
}

}  // namespace detail

bool FileReplacement::Fail(Reason reason) {
  reason_ = reason;
  return false;
}

bool FileReplacement::Write(const void* data, size_t n) {
  if (!ok_ || !file_.IsOpen()) return false;
  if (detail::InjectedFault(detail::Fault::kWrite)) {
    ok_ = false;
    return Fail(Reason::kDiskFull);
  }
  ok_ = detail::WriteAll(file_, data, n);
  return ok_ || Fail(detail::LastWriteReason());
}

bool FileReplacement::Commit() {
  if (!file_.IsOpen()) return false;
  const bool wasOk = ok_;
  ok_ = false;
  // The data reaches the disk before the rename can make it the file's.
  if (wasOk && flush_ == Flush::kToDisk && !detail::FlushFile(file_)) {
    reason_ = detail::LastWriteReason();
    Abandon();
    return false;
  }
  // A delayed write error (a network file system, a full disk) may surface
  // only at the close.
  if (!file_.Close() && wasOk) reason_ = detail::LastWriteReason();
  bool ok = wasOk && reason_ == Reason::kNone;
  if (ok && !temp_.empty()) {
    if (detail::InjectedFault(detail::Fault::kRename)) {
      reason_ = Reason::kWriteFailed;
    } else if (!detail::RenameOver(temp_, target_)) {
      reason_ = detail::LastWriteReason();
    }
    ok = reason_ == Reason::kNone;
  }
  if (!ok) {
    Abandon();
    return false;
  }
  temp_.clear();
  if (flush_ == Flush::kToDisk) detail::FlushFolderOf(target_);
  return true;
}

void FileReplacement::Abandon() {
  file_ = File();
  if (!temp_.empty()) detail::RemoveFile(temp_);
  temp_.clear();
  ok_ = false;
}

bool ReplaceFile(const char* path, std::span<const ConstBytes> parts, Flush flush, Reason* reason) {
  FileReplacement replacement;
  bool ok = replacement.Begin(path, flush);
  for (size_t i = 0; ok && i < parts.size(); ++i) ok = replacement.Write(parts[i].data, parts[i].size);
  ok = ok && replacement.Commit();
  if (!ok && reason) *reason = replacement.LastReason();
  return ok;
}

bool ScratchFile::Fail(Reason reason) {
  ok_ = false;
  if (reason_ == Reason::kNone) reason_ = reason;
  return false;
}

bool ScratchFile::Create(const char* nearPath) {
  file_ = File();
  length_ = 0;
  reason_ = Reason::kNone;
  const std::string folder = detail::FolderOf(nearPath);
  file_ = detail::CreateScratch(&folder);
  if (!file_.IsOpen()) file_ = detail::CreateScratch(nullptr);
  if (!file_.IsOpen()) return Fail(Reason::kFolderNotWritable);
  ok_ = true;
  return true;
}

bool ScratchFile::Append(const void* data, size_t n) {
  if (!ok_) return false;
  if (detail::InjectedFault(detail::Fault::kWrite)) return Fail(Reason::kDiskFull);
  if (!detail::WriteAllAt(file_, length_, data, n)) return Fail(detail::LastWriteReason());
  length_ += n;
  return true;
}

bool ScratchFile::ReadAt(uint64_t offset, void* buffer, size_t n) {
  if (!ok_) return false;
  if (offset > length_ || n > length_ - offset || !detail::ReadAllAt(file_, offset, buffer, n)) {
    return Fail(Reason::kWriteFailed);
  }
  return true;
}

namespace testing {

void SetFaultPlan(const FaultPlan& plan) { g_faults = FaultState{plan, 0, 0, 0}; }
void ClearFaultPlan() { g_faults = FaultState{}; }

}  // namespace testing
}  // namespace platform
