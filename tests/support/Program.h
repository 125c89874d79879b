// Running a built program as other tools run it, for the command-line tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

struct Outcome {
  int exit = -1;  // the exit status, or 128 + the signal that ended it
  std::string out;
  std::string err;
};

// Runs the program with the arguments in the folder `cwd`, with no input,
// capturing both output streams. The environment is this process's, with
// each "NAME=value" of `env` added or replacing the variable of that name.
Outcome RunProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::filesystem::path& cwd, const std::vector<std::string>& env = {});

// Whether a run of RunProgram in `cwd` has so far written `text` to its
// standard error. While the program runs, its two streams are captured in
// files of that folder whose names begin with ".out" and ".err"; a test that
// must act once the program has said something, rather than after a guessed
// time, watches them. The folder should serve that one run only.
inline bool ErrorSoFarHas(const std::filesystem::path& cwd, std::string_view text) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(cwd, ec)) {
    if (entry.path().filename().string().rfind(".err", 0) != 0) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (said.find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace testsupport
