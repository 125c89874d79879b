// What File does alike on every system: the steps of FileReplacement after
// Begin, ReplaceFile on top of it, and the fault plan that tests set.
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

bool FileReplacement::Write(const void* data, size_t n) {
  if (!ok_ || !file_.IsOpen()) return false;
  ok_ = !detail::InjectedFault(detail::Fault::kWrite) && detail::WriteAll(file_, data, n);
  return ok_;
}

bool FileReplacement::Commit() {
  if (!file_.IsOpen()) return false;
  const bool closed = file_.Close();
  bool ok = ok_ && closed;
  ok_ = false;
  if (ok && !temp_.empty()) {
    ok = !detail::InjectedFault(detail::Fault::kRename) && detail::RenameOver(temp_, target_);
  }
  if (!ok) {
    Abandon();
    return false;
  }
  temp_.clear();
  return true;
}

void FileReplacement::Abandon() {
  file_ = File();
  if (!temp_.empty()) detail::RemoveFile(temp_);
  temp_.clear();
  ok_ = false;
}

bool ReplaceFile(const char* path, std::span<const ConstBytes> parts) {
  FileReplacement replacement;
  if (!replacement.Begin(path)) return false;
  for (const ConstBytes& part : parts) {
    if (!replacement.Write(part.data, part.size)) return false;
  }
  return replacement.Commit();
}

namespace testing {

void SetFaultPlan(const FaultPlan& plan) { g_faults = FaultState{plan, 0, 0, 0}; }
void ClearFaultPlan() { g_faults = FaultState{}; }

}  // namespace testing
}  // namespace platform
