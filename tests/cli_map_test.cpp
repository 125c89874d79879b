// tessary-cli map, demo and autoname, run as other tools run them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TileBuilder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

struct CliResult {
  int status = -1;
  std::string out;
  std::string err;
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Quoted(const std::string& arg) {
  std::string q = "'";
  for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

class CliTest : public ::testing::Test {
 protected:
  CliResult Cli(const std::vector<std::string>& args) {
    std::string command = Quoted(TESSARY_CLI);
    for (const std::string& a : args) command += " " + Quoted(a);
    const std::string out = dir_ / "stdout", err = dir_ / "stderr";
    command += " >" + Quoted(out) + " 2>" + Quoted(err);
    CliResult run;
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = Slurp(out);
    run.err = Slurp(err);
    return run;
  }
  TempDir dir_;
};

TEST_F(CliTest, AutonamePrintsTheDialogsName) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const Case cases[] = {
      {{"autoname", "304000", "2786000", "2", "2", "D:\\maps\\old.bmp"}, "D:\\maps\\3042K27862K.bmp\n"},
      {{"autoname", "5000", "12000", "10", "3"}, "00510K00123K\n"},
      {{"autoname", "5999", "12000", "10", "3", ""}, "00510K00123K\n"},
      {{"autoname", "-5000", "12000", "-10", "3", "maps/"}, "maps/-05-10K00123K\n"},
      {{"autoname", "--", "304000", "2786000", "2", "2", "-old.bmp"}, "3042K27862K.bmp\n"},
  };
  for (const Case& c : cases) {
    const CliResult run = Cli(c.args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
  }
}

TEST_F(CliTest, AutonameBeyondThePathLimitsFails) {
  const CliResult run = Cli({"autoname", "304000", "2786000", "2", "2", std::string(300, 'd') + "/old.bmp"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("too long"), std::string::npos) << run.err;
}

TEST_F(CliTest, MalformedOperandsAreUsageErrors) {
  const std::vector<std::string> cases[] = {
      {"autoname", "304000", "2786000", "2"},
      {"autoname", "304000", "2786000", "2", "2", "a.bmp", "extra"},
      {"autoname", "304000", "2786000", "2km", "2"},
      {"autoname", "304000", "2786000", "2147483648", "2"},
      {"autoname", "3e5", "2786000", "2", "2"},
      {"autoname", "304000", "2786000", "2", "2", "--metres"},
  };
  for (const auto& args : cases) {
    const CliResult run = Cli(args);
    EXPECT_EQ(run.status, 2) << args.back();
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err, "");
  }
}

}  // namespace
