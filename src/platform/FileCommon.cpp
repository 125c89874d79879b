// The rules of FileReplacement and ScratchFile, the same on every system,
// over the primitives of platform/FilePrimitives.h; ReplaceFile on top of it.
#include <atomic>

#include "platform/File.h"
#include "platform/FileInternals.h"
#include "platform/FilePrimitives.h"
#include "platform/Leftovers.h"

namespace platform {
namespace {

std::atomic<FilePrimitives*> g_files{nullptr};
std::atomic<unsigned> g_tempCounter{0};

// A failed write, flush, close or rename.
Reason WriteReason(IoError error) {
  return error == IoError::kFull ? Reason::kDiskFull : Reason::kWriteFailed;
}

}  // namespace

FilePrimitives& CurrentFilePrimitives() {
  FilePrimitives* files = g_files.load();
  return files ? *files : SystemFilePrimitives();
}

FilePrimitives* UseFilePrimitives(FilePrimitives* files) { return g_files.exchange(files); }

namespace detail {

Reason CreationReason(IoError error) {
  switch (error) {
    case IoError::kMissing:
      return Reason::kFolderMissing;
    case IoError::kDenied:
      return Reason::kFolderNotWritable;
    case IoError::kFull:
      return Reason::kDiskFull;
    case IoError::kNotRegular:
      return Reason::kNotRegularFile;
    case IoError::kOther:
    case IoError::kExists:
      break;
  }
  return Reason::kWriteFailed;
}

}  // namespace detail

bool FileReplacement::Fail(Reason reason) {
  reason_ = reason;
  return false;
}

bool FileReplacement::Begin(const char* path, Flush flush) {
  Abandon();
  reason_ = Reason::kNone;
  flush_ = flush;
  files_ = &CurrentFilePrimitives();
  if (!path || !*path) return Fail(Reason::kWriteFailed);
  TargetState target;
  IoError error = IoError::kOther;
  if (!files_->Probe(path, &target, &error)) {
    return Fail(error == IoError::kDenied ? Reason::kFolderNotWritable : Reason::kWriteFailed);
  }
  // Renaming over a folder, device, pipe or socket would put a regular file
  // in its place. A read-only mark is the user's "do not change": it is
  // refused, never forced, although an administrator could write anyway.
  if (target.exists && !target.regular) return Fail(Reason::kNotRegularFile);
  if (target.exists && target.readOnly) return Fail(Reason::kReadOnly);

  const std::string folder = detail::SystemFolderOf(target.path);
  std::string temp;
  File file;
  // Where the file system makes files without a name, nothing of ours is
  // in the folder until the content is whole, whatever ends the process.
  nameless_ = files_->CreateNameless(folder, target, &file, &error);
  bool created = nameless_;
  for (int attempt = 0; attempt < 100 && !created; ++attempt) {
    temp = TempName(folder);
    // Held before it exists: an interrupt from now on removes it.
    held_ = detail::HoldForRemoval(temp);
    created = files_->CreateNew(temp, target, &file, &error);
    if (!created) Release();
    if (!created && error != IoError::kExists) break;
  }
  if (!created) {
    temp.clear();
    // Writing in place gives up the promise that a failure leaves the
    // earlier file whole, so it is the way only where no other can work: the
    // folder refuses a new file while the file itself is there to be
    // rewritten (a folder the user may not change, holding a file the user
    // may). A missing folder, a full disk or an I/O error would stop the
    // write in place as well, after it had emptied the file; and a file that
    // is not there would have to be made in the folder that just refused.
    if (error != IoError::kDenied || !target.exists) return Fail(detail::CreationReason(error));
    if (!files_->CreateTruncating(target.path, &file, &error)) {
      return Fail(error == IoError::kDenied ? Reason::kPermissionDenied : WriteReason(error));
    }
  }
  file_ = std::move(file);
  folder_ = folder;
  target_ = std::move(target.path);
  temp_ = std::move(temp);
  ok_ = true;
  return true;
}

std::string FileReplacement::TempName(const std::string& folder) {
  return folder + ".tessary-" + std::to_string(detail::ProcessId()) + "-" +
         std::to_string(g_tempCounter.fetch_add(1)) + ".tmp";
}

void FileReplacement::Release() {
  detail::ReleaseRemoval(held_);
  held_ = -1;
}

bool FileReplacement::NameNameless(IoError* error) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temp = TempName(folder_);
    held_ = detail::HoldForRemoval(temp);
    if (files_->NameFile(file_, temp, error)) {
      temp_ = std::move(temp);
      return true;
    }
    Release();
    if (*error != IoError::kExists) break;
  }
  return false;
}

bool FileReplacement::Write(const void* data, size_t n) {
  if (!ok_ || !file_.IsOpen()) return false;
  IoError error = IoError::kOther;
  ok_ = files_->Write(file_, data, n, &error);
  return ok_ || Fail(WriteReason(error));
}

bool FileReplacement::Commit() {
  if (!file_.IsOpen()) return false;
  bool ok = ok_;
  ok_ = false;
  IoError error = IoError::kOther;
  // The data reaches the disk before the rename can make it the file's.
  if (ok && flush_ == Flush::kToDisk && !files_->Flush(file_, &error)) {
    ok = Fail(WriteReason(error));
  }
  // A nameless file is named beside the target and at once renamed over
  // it: no system links a file over an existing one, and only between the
  // two steps could a killed process leave the name behind. The name is
  // made while the file is open, its only handle, so the close comes after;
  // only local file systems make nameless files, and they report a full
  // disk or an I/O error at the write, not at the close.
  bool placed = false;
  if (ok && nameless_) {
    if (!NameNameless(&error) || !files_->Rename(temp_, target_, &error)) {
      ok = Fail(WriteReason(error));
    } else {
      placed = true;
      temp_.clear();
    }
  }
  if (!files_->Close(&file_, &error) && ok) ok = Fail(WriteReason(error));
  if (ok && !placed && !temp_.empty() && !files_->Rename(temp_, target_, &error)) {
    ok = Fail(WriteReason(error));
  }
  if (!ok) {
    Abandon();
    return false;
  }
  temp_.clear();
  Release();
  nameless_ = false;
  if (flush_ == Flush::kToDisk) files_->FlushFolderOf(target_);
  return true;
}

void FileReplacement::Abandon() {
  file_ = File();
  if (!temp_.empty()) files_->Remove(temp_);
  temp_.clear();
  Release();
  nameless_ = false;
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
  files_ = &CurrentFilePrimitives();
  const std::string folder = detail::SystemFolderOf(nearPath ? nearPath : "");
  IoError error = IoError::kOther;
  if (!files_->CreateScratch(&folder, &file_, &error) &&
      !files_->CreateScratch(nullptr, &file_, &error)) {
    return Fail(error == IoError::kFull ? Reason::kDiskFull : Reason::kFolderNotWritable);
  }
  ok_ = true;
  return true;
}

bool ScratchFile::Append(const void* data, size_t n) {
  if (!ok_) return false;
  IoError error = IoError::kOther;
  if (!files_->WriteAt(file_, length_, data, n, &error)) return Fail(WriteReason(error));
  length_ += n;
  return true;
}

bool ScratchFile::ReadAt(uint64_t offset, void* buffer, size_t n) {
  if (!ok_) return false;
  IoError error = IoError::kOther;
  if (offset > length_ || n > length_ - offset ||
      !files_->ReadAt(file_, offset, buffer, n, &error)) {
    return Fail(Reason::kWriteFailed);
  }
  return true;
}

}  // namespace platform
