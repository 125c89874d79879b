// Running a built program as other tools run it, for the command-line tests.
#pragma once

#include <filesystem>
#include <string>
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

}  // namespace testsupport
