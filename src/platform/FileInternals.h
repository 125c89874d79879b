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
// Puts the file temp in target's place in one step, replacing target.
bool RenameOver(const std::string& temp, const std::string& target);
// Removes the file; its failure is not reported.
void RemoveFile(const std::string& path);

}  // namespace platform::detail
