// The Windows half of support/Program.h: CreateProcessW with the arguments
// quoted as CommandLineToArgvW reads them back, output into files.
#include <windows.h>

#include <atomic>
#include <initializer_list>
#include <mutex>

#include "support/Program.h"
#include "support/TileBuilder.h"

namespace testsupport {
namespace {

std::wstring Wide(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

// One argument as the C runtime and CommandLineToArgvW split it again:
// quoted, with backslashes doubled only where a quote follows them.
void AppendQuoted(const std::wstring& arg, std::wstring* line) {
  if (!line->empty()) *line += L' ';
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    *line += arg;
    return;
  }
  *line += L'"';
  size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    line->append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    *line += c;
  }
  line->append(2 * backslashes, L'\\');
  *line += L'"';
}

// Opened not inheritable: only the start that needs it lets a child inherit
// it, so that programs started at the same time by other threads do not
// keep each other's output files open.
HANDLE OpenForChild(const std::filesystem::path& path, DWORD access, DWORD disposition) {
  return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

void SetInherited(std::initializer_list<HANDLE> handles, bool inherited) {
  for (HANDLE h : handles) SetHandleInformation(h, HANDLE_FLAG_INHERIT, inherited ? 1 : 0);
}

std::string TextOf(const std::filesystem::path& path) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// This process's environment with each "NAME=value" of env added or
// replacing the variable of that name (names compare without case, as
// Windows compares them), as a block for CreateProcessW.
std::wstring EnvironmentBlock(const std::vector<std::string>& env) {
  std::vector<std::wstring> given;
  for (const std::string& e : env) given.push_back(Wide(e));
  const auto sameName = [](const std::wstring& entry, const std::wstring& other) {
    const size_t n = entry.find(L'=', 1);  // "=C:=C:\x" names a drive's folder
    return n != std::wstring::npos && other.size() > n && other[n] == L'=' &&
           CompareStringOrdinal(entry.c_str(), static_cast<int>(n), other.c_str(),
                                static_cast<int>(n), TRUE) == CSTR_EQUAL;
  };
  std::wstring block;
  wchar_t* strings = GetEnvironmentStringsW();
  for (const wchar_t* e = strings; e && *e; e += wcslen(e) + 1) {
    const std::wstring entry(e);
    bool replaced = false;
    for (const std::wstring& g : given) replaced = replaced || sameName(entry, g);
    if (!replaced) block.append(entry).push_back(L'\0');
  }
  if (strings) FreeEnvironmentStringsW(strings);
  for (const std::wstring& g : given) block.append(g).push_back(L'\0');
  block.push_back(L'\0');
  return block;
}

}  // namespace

Outcome RunProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::filesystem::path& cwd, const std::vector<std::string>& env) {
  // Fresh names for every run: the system may still be closing the files of
  // the run before, and re-creating a name whose deletion is pending fails.
  static std::atomic<unsigned> runs{0};
  const std::string run = std::to_string(runs.fetch_add(1));
  const std::filesystem::path outPath = cwd / (".out" + run), errPath = cwd / (".err" + run);
  std::wstring line;
  AppendQuoted(Wide(program), &line);
  for (const std::string& a : args) AppendQuoted(Wide(a), &line);

  HANDLE in = OpenForChild(L"NUL", GENERIC_READ, OPEN_EXISTING);
  HANDLE out = OpenForChild(outPath, GENERIC_WRITE, CREATE_ALWAYS);
  HANDLE err = OpenForChild(errPath, GENERIC_WRITE, CREATE_ALWAYS);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  Outcome outcome;
  const std::wstring application = Wide(program);
  std::wstring environment = EnvironmentBlock(env);
  // One start at a time, so that a child inherits its own three handles
  // and no other thread's; the runs themselves still overlap.
  static std::mutex starting;
  std::unique_lock<std::mutex> oneStart(starting);
  SetInherited({in, out, err}, true);
  const bool started = CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, TRUE,
                                      CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT,
                                      environment.data(), cwd.c_str(), &startup, &process);
  SetInherited({in, out, err}, false);
  oneStart.unlock();
  if (started) {
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(process.hProcess, &code)) outcome.exit = static_cast<int>(code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  for (HANDLE h : {in, out, err}) {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  outcome.out = TextOf(outPath);
  outcome.err = TextOf(errPath);
  std::error_code ec;
  std::filesystem::remove(outPath, ec);
  std::filesystem::remove(errPath, ec);
  return outcome;
}

}  // namespace testsupport
