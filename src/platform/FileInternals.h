// Inside the platform layer only: what the shared rules (FileCommon.cpp) ask
// of each system's half besides the primitives, and the one mapping of a
// system's error codes that every part of that half uses.
#pragma once

#include <string>

#include "platform/FilePrimitives.h"
#include "platform/Reason.h"

namespace platform::detail {

// The system's latest error (errno, GetLastError) as an IoError. Each half
// defines it once; every file, lock and folder call of that half reads its
// errors through it.
IoError LastIoError();

// Why a new file could not be made at a path, as Reason: kFolderMissing,
// kFolderNotWritable, kDiskFull, kNotRegularFile or kWriteFailed.
Reason CreationReason(IoError error);

// The folder text of path as the system reads it, up to and including the
// last separator; empty for a bare name.
std::string SystemFolderOf(const std::string& path);

// The running process's number, which keeps temporary names of two copies
// of the tool apart.
unsigned long ProcessId();

}  // namespace platform::detail
