// tessary-cli: the core from the command line. Exit codes: 0 done, 1 the
// operation failed (reason on standard error), 2 usage error.
#pragma once

#include <string>
#include <vector>

namespace cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

struct Invocation {
  std::string db;                  // --db FILE, or empty for STBDB.bin beside the executable
  std::vector<std::string> args;   // the command's operands, in order
  std::vector<std::string> flags;  // the command's "--x" options, in order
};

// Prints "tessary-cli: <reason>" on standard error and returns kExitUsage.
int UsageError(const std::string& reason);
// Prints "tessary-cli: <reason>" on standard error and returns kExitFailed.
int Failure(const std::string& reason);
// Reads a whole decimal within 32 bits (an optional minus, digits, nothing
// else). On failure *value is untouched.
bool ParseInt32(const std::string& text, int32_t* value);
// The --db file, or STBDB.bin beside the executable.
bool DatabasePathFor(const Invocation& inv, std::string* path);

// One function per command; each checks its own operands.
int RunScan(const Invocation& inv);
int RunList(const Invocation& inv);
int RunInfo(const Invocation& inv);
int RunMap(const Invocation& inv);
int RunDemo(const Invocation& inv);
int RunAutoName(const Invocation& inv);

}  // namespace cli
