// The POSIX half of platform/Console.h: arguments and output are bytes already.
#include "platform/Console.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {
namespace {

int Descriptor(Stream stream) { return stream == Stream::kOut ? STDOUT_FILENO : STDERR_FILENO; }

}  // namespace

bool CommandLineArguments(int argc, char** argv, std::vector<std::string>* out) {
  // Copies the strings, so the result does not depend on argv afterwards.
  std::vector<std::string> args(argv, argv + argc);
  *out = std::move(args);
  return true;
}

bool IsTerminal(Stream stream) { return ::isatty(Descriptor(stream)) == 1; }

bool WriteText(Stream stream, std::string_view text) {
  while (!text.empty()) {
    const ssize_t done = ::write(Descriptor(stream), text.data(), text.size());
    // A signal came before any byte was written, so the same bytes are tried again.
    if (done < 0 && errno == EINTR) continue;
    // Zero counts as failure too: text would not shrink and the loop might never end.
    if (done <= 0) return false;
    text.remove_prefix(static_cast<size_t>(done));
  }
  return true;
}

bool EnvironmentVariable(const char* name, std::string* value) {
  const char* text = std::getenv(name);
  // Only an unset variable gives false; one set to nothing gives true and an empty value.
  if (!text) return false;
  *value = text;
  return true;
}

}  // namespace platform
