// The Windows half of platform/Console.h: the wide command line in, and
// characters to a console or UTF-8 bytes to anything else out.
#include "platform/Console.h"

#include <windows.h>
// shellapi.h needs windows.h before it.
#include <shellapi.h>

#include <algorithm>
#include <climits>

#include "platform/win32/WideText.h"

namespace platform {
namespace {

HANDLE Handle(Stream stream) {
  return ::GetStdHandle(stream == Stream::kOut ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  // GetConsoleMode succeeds only on console handles, so a file or a pipe gives false. The handle
  // is null when the process has no such standard stream.
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode);
}

}  // namespace

bool CommandLineArguments(int, char**, std::vector<std::string>* out) {
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (!wide) return false;
  std::vector<std::string> args;
  bool ok = true;
  for (int i = 0; i < count && ok; ++i) {
    std::string arg;
    // A failure ends the loop through ok instead of returning at once, because the array from
    // CommandLineToArgvW must still be freed.
    ok = win32::Narrow(wide[i], &arg);
    args.push_back(std::move(arg));
  }
  ::LocalFree(wide);
  if (!ok) return false;
  *out = std::move(args);
  return true;
}

bool IsTerminal(Stream stream) { return IsConsole(Handle(stream)); }

bool WriteText(Stream stream, std::string_view text) {
  HANDLE handle = Handle(stream);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  if (IsConsole(handle)) {
    std::wstring wide;
    if (!win32::Widen(text, &wide)) return false;
    std::wstring_view rest = wide;
    while (!rest.empty()) {
      DWORD done = 0;
      const auto chunk = static_cast<DWORD>(std::min<size_t>(rest.size(), 16384));
      // A call that succeeds without writing anything also ends the attempt; rest would otherwise
      // never shrink.
      if (!::WriteConsoleW(handle, rest.data(), chunk, &done, nullptr) || done == 0) return false;
      rest.remove_prefix(done);
    }
    return true;
  }
  while (!text.empty()) {
    DWORD done = 0;
    // WriteFile counts in a DWORD, so a longer text goes out in pieces instead of having its size
    // cut off.
    const auto chunk = static_cast<DWORD>(std::min<size_t>(text.size(), INT_MAX));
    if (!::WriteFile(handle, text.data(), chunk, &done, nullptr) || done == 0) return false;
    text.remove_prefix(done);
  }
  return true;
}

bool EnvironmentVariable(const char* name, std::string* value) {
  std::wstring wideName;
  if (!win32::Widen(name, &wideName)) return false;
  std::wstring wide(64, L'\0');
  for (;;) {
    ::SetLastError(ERROR_SUCCESS);
    // Repeats until the value fits. With 100 characters the first call returns 101, the buffer
    // grows to 101, and the second call returns 100, which is below the size. A loop also copes
    // with a value that grows between two calls.
    const DWORD n = ::GetEnvironmentVariableW(wideName.c_str(), wide.data(),
                                              static_cast<DWORD>(wide.size()));
    // An empty variable gives 0 as well, so only the error code tells that the name is unset. It
    // is cleared before the call so that an older error is not mistaken for this one.
    if (n == 0 && ::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return false;
    if (n < wide.size()) {
      wide.resize(n);
      break;
    }
    wide.resize(n);  // n is the size needed, terminator included
  }
  return win32::Narrow(wide, value);
}

}  // namespace platform
