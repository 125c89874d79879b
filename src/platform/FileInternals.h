// Inside the platform layer only: what the shared part of File (FileCommon.cpp)
// asks of each system's half, and the test plan's fault seam.
#pragma once

#include <cstddef>
#include <string>

#include "platform/File.h"

namespace platform::detail {

enum class Fault { kCreate, kWrite, kRename };

// Counts one step of that kind and says whether the plan
// (platform::testing::SetFaultPlan) fails it.
bool InjectedFault(Fault kind);

// Writes all n bytes, looping over short writes. False on any error.
bool WriteAll(const File& file, const void* data, size_t n);
// Writes (reads) all n bytes at offset, leaving the file's position where it
// was, looping over short transfers. False on any error; a read also when
// the file ends first.
bool WriteAllAt(const File& file, uint64_t offset, const void* data, size_t n);
bool ReadAllAt(const File& file, uint64_t offset, void* buffer, size_t n);
// Creates a nameless read-write file in folder (empty: the current one), or
// the system's temporary folder when folder is null (ScratchFile).
File CreateScratch(const std::string* folder);
// The folder part of path, up to and including its last separator.
std::string FolderOf(const std::string& path);
// Sends the file's data to the disk. False on any error.
bool FlushFile(const File& file);
// Sends the folder entry that names path to the disk, where the system needs
// that asked for; its failure is not reported, since the file is in place.
void FlushFolderOf(const std::string& path);
// The reason for the system's latest write, flush, close or rename error:
// kDiskFull for a full disk or quota, else kWriteFailed.
Reason LastWriteReason();
// Puts the file temp in target's place in one step, replacing target.
bool RenameOver(const std::string& temp, const std::string& target);
// Removes the file; its failure is not reported.
void RemoveFile(const std::string& path);

}  // namespace platform::detail
