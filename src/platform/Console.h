// The program's own arguments and standard streams, as Unicode end to end:
// arguments arrive as UTF-8 and text goes out as UTF-8, whatever the system's
// code page.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class Stream { kOut, kErr };

// The arguments, the program's name first, as UTF-8. On Windows they are
// read from the wide command line, so a Chinese path typed in a console
// arrives whole; argc and argv are used elsewhere. On failure *out is
// untouched.
bool CommandLineArguments(int argc, char** argv, std::vector<std::string>* out);

// Whether the stream is a terminal (a console window on Windows), where
// progress that rewrites its line may be shown.
bool IsTerminal(Stream stream);

// Writes the text whole. A Windows console gets it as characters (text that
// is not UTF-8 is taken in the system's ANSI code page); anywhere else the
// bytes go out unchanged. False when not all of it was written.
bool WriteText(Stream stream, std::string_view text);

// The value of the process's environment variable, as UTF-8. False, *value
// untouched, when it is not set.
bool EnvironmentVariable(const char* name, std::string* value);

}  // namespace platform
