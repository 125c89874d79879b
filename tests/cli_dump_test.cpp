// tessary-cli dump, run as a separate program: a tile's pictures into a
// folder, a damaged tile shown and named, and refusals that leave nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Path.h"
#include "support/Program.h"
#include "support/TileBuilder.h"

namespace {

using testsupport::Outcome;
using testsupport::RunProgram;
using testsupport::TempDir;
namespace fs = std::filesystem;

class CliDump : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::TileParams params;
    testsupport::WriteTile(root_.path(), "M123045.stb", params);
    params.lengthDelta = -200000;
    testsupport::WriteTile(root_.path(), "cut.stb", params);
  }
  Outcome Cli(const std::vector<std::string>& args) {
    return RunProgram(TESSARY_CLI, args, root_.path());
  }
  TempDir root_;
};

TEST_F(CliDump, WritesSixtyFiveBitmapsIntoAFolderItMakes) {
  const Outcome o = Cli({"dump", "M123045.stb", "pictures"});
  EXPECT_EQ(o.exit, 0) << o.err;
  EXPECT_EQ(o.out, "65 files written to pictures\n");
  EXPECT_EQ(o.err, "");
  const std::vector<std::string> names = testsupport::FileNames(root_.path() / "pictures");
  ASSERT_EQ(names.size(), 65u);
  EXPECT_EQ(fs::file_size(root_.path() / "pictures" / "Topo_64.bmp"), 14u + 104 + 8192);
  EXPECT_EQ(fs::file_size(root_.path() / "pictures" / "Topo.bmp"), 14u + 104 + 524288);

  // Into a folder that is there, again: the files are replaced.
  const Outcome again = Cli({"dump", "M123045.stb", "pictures"});
  EXPECT_EQ(again.exit, 0) << again.err;
  EXPECT_EQ(testsupport::FileNames(root_.path() / "pictures"), names);
}

TEST_F(CliDump, ShowsADamagedTileAndSaysSo) {
  const Outcome o = Cli({"dump", "cut.stb", "cut"});
  EXPECT_EQ(o.exit, 0) << o.err;
  EXPECT_EQ(o.out, "65 files written to cut\n");
  EXPECT_EQ(o.err,
            "tessary-cli: cut.stb: short (under 524400 bytes): its 324400 bytes shown, the "
            "missing pixels in colour 0\n");
}

// Whatever is refused is refused before anything is made or written.
TEST_F(CliDump, RefusesWithTheReasonAndLeavesNothing) {
  testsupport::WriteBytes(root_.path() / "notes.stb", std::vector<uint8_t>(600, 'x'));
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"dump", "notes.stb", "out"},
       "tessary-cli: notes.stb: not a tile (info header size is not 40); nothing written\n"},
      {{"dump", "none.stb", "out"},
       "tessary-cli: none.stb: unreadable (missing, no access, or a read error); nothing "
       "written\n"},
      {{"dump", "M123045.stb", "notes.stb"},
       "tessary-cli: notes.stb: not a folder; nothing written\n"},
      {{"dump", "M123045.stb", std::string("no") + platform::kNativeSeparator + "out"},
       "tessary-cli: cannot make no" + std::string(1, platform::kNativeSeparator) +
           "out: its folder does not exist; nothing written\n"},
  };
  // What the program left in the folder; names starting with a dot are the
  // test's own (where it captures the program's output on Windows).
  const auto left = [this] {
    std::vector<std::string> names = testsupport::FileNames(root_.path());
    std::erase_if(names, [](const std::string& name) { return name[0] == '.'; });
    return names;
  };
  const std::vector<std::string> before = left();
  for (const Case& c : cases) {
    const Outcome o = Cli(c.args);
    EXPECT_EQ(o.exit, 1) << c.err;
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, c.err);
    EXPECT_EQ(left(), before) << c.err;
  }
}

}  // namespace
