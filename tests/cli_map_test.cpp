// tessary-cli map, demo and autoname, run as other tools run them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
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
      {"demo"},
      {"demo", "a", "b"},
      {"demo", "--force", "a"},
  };
  for (const auto& args : cases) {
    const CliResult run = Cli(args);
    EXPECT_EQ(run.status, 2) << args.back();
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err, "");
  }
}

TEST_F(CliTest, DemoWritesTheWholeLibraryIntoANewFolder) {
  const std::string folder = dir_ / "new/demo";
  const CliResult run = Cli({"demo", folder});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");

  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), 64u);
  EXPECT_EQ(names.front(), "M090140.stb");
  EXPECT_EQ(names[9], "M091141.stb");
  EXPECT_EQ(names.back(), "M097147.stb");

  // Every one of the 16 colours is used somewhere in the library.
  bool pairs[256] = {};
  for (const std::string& name : names) {
    const std::vector<uint8_t> bytes = testsupport::ReadBytes(fs::path(folder) / name);
    ASSERT_EQ(bytes.size(), 524400u) << name;
    for (size_t i = 112; i < bytes.size(); ++i) pairs[bytes[i]] = true;
  }
  for (int colour = 0; colour < 16; ++colour) {
    bool used = false;
    for (int other = 0; other < 16; ++other) used = used || pairs[colour << 4 | other] || pairs[other << 4 | colour];
    EXPECT_TRUE(used) << "colour " << colour;
  }
}

TEST_F(CliTest, DemoFailsWhereItCannotMakeItsFolder) {
  const std::string file = dir_ / "taken";
  testsupport::WriteBytes(file, {1, 2, 3});
  for (const std::string& folder : {file, file + "/below"}) {
    const CliResult run = Cli({"demo", folder});
    EXPECT_EQ(run.status, 1) << folder;
    EXPECT_NE(run.err.find(folder), std::string::npos) << run.err;
  }
  EXPECT_EQ(testsupport::ReadBytes(file), (std::vector<uint8_t>{1, 2, 3}));
}

}  // namespace
