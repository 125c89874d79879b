// tessary-cli follows the conventions users know from other tools: help and
// version on request, one line on standard error for a usage error, no
// operand left unread. One table: arguments, exit status, what each stream
// shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Version.h"
#include "support/Program.h"
#include "support/TileBuilder.h"

namespace {

using testsupport::Outcome;
using testsupport::RunProgram;
using testsupport::TempDir;

bool StartsWith(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

TEST(CliConventions, ArgumentsExitsAndOutputs) {
  // Each stream either stays empty (nullptr) or begins with the text given;
  // standard error, when used, holds one line.
  const char* const kUsage = "usage: tessary-cli [--db FILE] COMMAND";
  const char* const kMapUsage = "usage: tessary-cli map X Y W H OUT.bmp";
  const char* const kError = "tessary-cli: ";
  struct Case {
    std::vector<std::string> args;
    int exit;
    const char* out;
    const char* err;
  };
  const Case cases[] = {
      {{"-h"}, 0, kUsage, nullptr},
      {{"--help"}, 0, kUsage, nullptr},
      {{"help"}, 0, kUsage, nullptr},
      {{"--db", "x.bin", "--help"}, 0, kUsage, nullptr},
      {{"help", "map"}, 0, kMapUsage, nullptr},
      {{"map", "--help"}, 0, kMapUsage, nullptr},
      {{"help", "list"}, 0, "usage: tessary-cli list [--no-header]", nullptr},
      {{"scan", "-h"}, 0, "usage: tessary-cli scan FOLDER", nullptr},
      {{"help", "frobnicate"}, 2, nullptr, "tessary-cli: unknown command frobnicate"},
      {{"help", "map", "list"}, 2, nullptr, kError},
      {{"--version"}, 0, "tessary-cli " TESSARY_VERSION "\n", nullptr},
      {{"--version", "extra"}, 2, nullptr, "tessary-cli: --version takes no operand"},
      {{"--version", "list"}, 2, nullptr, kError},
      {{"list", "--version"}, 2, nullptr, kError},
      {{}, 2, nullptr, "tessary-cli: no command"},
      {{"frobnicate"}, 2, nullptr, kError},
      {{"--bogus", "list"}, 2, nullptr, kError},
      {{"-x", "list"}, 2, nullptr, kError},
      {{"--db"}, 2, nullptr, kError},
      // Every command refuses an operand too many, and an option it lacks.
      {{"scan"}, 2, nullptr, kError},
      {{"scan", "a", "b"}, 2, nullptr, kError},
      {{"list", "extra"}, 2, nullptr, kError},
      {{"list", "--metres"}, 2, nullptr, kError},
      {{"info", "a.stb", "b.stb"}, 2, nullptr, kError},
      {{"dump", "a.stb"}, 2, nullptr, "tessary-cli: dump needs a TILE.stb and a FOLDER"},
      {{"dump", "a.stb", "out", "extra"}, 2, nullptr, kError},
      {{"dump", "a.stb", "out", "--quiet"}, 2, nullptr, kError},
      {{"dump", "a.stb", ""}, 2, nullptr, kError},
      {{"map", "1", "2", "3", "4", "o.bmp", "extra"}, 2, nullptr, kError},
      {{"map", "1", "2", "3", "4", "o.bmp", "--no-header"}, 2, nullptr, kError},
      {{"demo", "a", "b"}, 2, nullptr, kError},
      {{"autoname", "1", "2", "3", "4", "p.bmp", "extra"}, 2, nullptr, kError},
      {{"autoname", "1", "2", "3", "4", "--quiet"}, 2, nullptr, kError},
      {{"convert", "--help"}, 0, "usage: tessary-cli convert [--from S]", nullptr},
      {{"list", "--zone", "121"}, 2, nullptr, "tessary-cli: list takes no option --zone"},
      {{"map", "--datum"}, 2, nullptr, "tessary-cli: --datum needs a value"},
      // A minus before a digit is a number, not an option.
      {{"autoname", "-5000", "2786000", "2", "2"}, 0, "-052K27862K\n", nullptr},
      // A catalogue that is not there is an error naming its path.
      {{"--db", "none.bin", "list"}, 1, nullptr, "tessary-cli: no catalogue at none.bin"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const Outcome o = RunProgram(TESSARY_CLI, c.args, dir.path());
    std::string shown;
    for (const std::string& a : c.args) shown += "[" + a + "] ";
    EXPECT_EQ(o.exit, c.exit) << shown << o.err;
    if (c.out) {
      EXPECT_TRUE(StartsWith(o.out, c.out)) << shown << o.out;
    } else {
      EXPECT_EQ(o.out, "") << shown;
    }
    if (c.err) {
      EXPECT_TRUE(StartsWith(o.err, c.err)) << shown << o.err;
      EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << shown << o.err;
    } else {
      EXPECT_EQ(o.err, "") << shown;
    }
  }
  // The whole usage ends with the exit statuses.
  EXPECT_NE(RunProgram(TESSARY_CLI, {"-h"}, dir.path()).out.find("Exit status"), std::string::npos);
}

}  // namespace
