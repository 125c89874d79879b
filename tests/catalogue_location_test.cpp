// Where a copy keeps its catalogue: beside a portable copy's executable, per
// user for an installed one, and what --db names in every copy.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/Location.h"
#include "platform/FileSystem.h"
#include "support/CatalogueSupport.h"
#include "support/Program.h"
#include "support/TileBuilder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Outcome;
using testsupport::RunProgram;
using testsupport::TempDir;

TEST(CatalogueLocation, PortableBesideTheExecutableInstalledPerUser) {
  struct Case {
    const char* exeFolder;
    bool portable;
    const char* userData;
    const char* path;
  };
  // A portable row ignores the user data folder and puts the file straight in the executable's
  // folder; an installed row ignores the executable's folder. The last row's user data folder
  // already ends in a separator, so it checks that joining adds no second one: "/data/" gives
  // "/data/Ostrel/...".
  const Case cases[] = {
#if defined(_WIN32)
    {"D:\\Tessary\\", true, "C:\\Users\\u\\AppData\\Local", "D:\\Tessary\\STBDB.bin"},
    {"C:\\Program Files\\Tessary\\", false, "C:\\Users\\u\\AppData\\Local",
     "C:\\Users\\u\\AppData\\Local\\Ostrel\\Vantry\\STBDB.bin"},
    {"C:\\Program Files\\Tessary\\", false, "E:\\", "E:\\Ostrel\\Vantry\\STBDB.bin"},
#else
    {"/opt/tessary/", true, "/home/u/.local/share", "/opt/tessary/STBDB.bin"},
    {"/usr/bin/", false, "/home/u/.local/share", "/home/u/.local/share/Ostrel/Vantry/STBDB.bin"},
    {"/usr/bin/", false, "/data/", "/data/Ostrel/Vantry/STBDB.bin"},
#endif
  };
  for (const Case& c : cases) {
    // Folders and the portable flag come in as arguments, so both kinds of copy are checked here
    // without running a program or touching the disk.
    const CatalogueLocation location = CatalogueLocationFor(c.exeFolder, c.portable, c.userData);
    EXPECT_EQ(location.path, c.path) << c.exeFolder << " " << c.userData;
    EXPECT_EQ(location.portable, c.portable);
  }
}

#if !defined(_WIN32)
// The user's data, settings and cache folders as desktops agree on them: the XDG
// variable when it is absolute, else the folder under $HOME.
TEST(CatalogueLocation, UserFoldersFollowTheXdgBaseDirectories) {
  // Ties a variable to the function that reads it and to the suffix expected under HOME when the
  // variable is not usable.
  struct Base {
    const char* variable;
    bool (*find)(std::string*);
    const char* underHome;
  };
  const Base bases[] = {{"XDG_DATA_HOME", platform::UserDataFolder, "/.local/share"},
                        {"XDG_CONFIG_HOME", platform::UserConfigFolder, "/.config"},
                        {"XDG_CACHE_HOME", platform::UserCacheFolder, "/.cache"}};
  struct Case {
    const char* xdg;  // nullptr: unset
    const char* home;
    const char* folder;  // nullptr: the folder under home; "" no folder
  };
  // With "relative/base" and HOME "/home/u", the data folder must be "/home/u/.local/share": a
  // relative value counts as unset, and so does an empty one. The last two rows leave neither an
  // absolute variable nor an absolute HOME, so no folder may be found.
  const Case cases[] = {
      {"/xdg/base", "/home/u", "/xdg/base"},
      {nullptr, "/home/u", nullptr},
      {nullptr, "/home/u/", nullptr},
      {nullptr, "/", nullptr},
      {"", "/home/u", nullptr},
      {"relative/base", "/home/u", nullptr},
      {nullptr, "", ""},
      {nullptr, "home/u", ""},
  };
  // The text is copied because setenv may invalidate what getenv returned. Afterwards the pointer
  // serves only to tell an unset variable from an empty one.
  const char* savedHome = std::getenv("HOME");
  const std::string home = savedHome ? savedHome : "";
  for (const Base& base : bases) {
    const char* savedXdg = std::getenv(base.variable);
    const std::string xdg = savedXdg ? savedXdg : "";
    for (const Case& c : cases) {
      if (c.xdg) {
        setenv(base.variable, c.xdg, 1);
      } else {
        unsetenv(base.variable);
      }
      setenv("HOME", c.home, 1);
      std::string homeText = c.home;
      // "/home/u/" loses its slash so the suffix, which starts with one, is not doubled. A lone
      // "/" is kept here and turned into "" below, giving "/.local/share".
      if (homeText.size() > 1 && homeText.back() == '/') homeText.pop_back();
      const std::string expected =
          c.folder ? c.folder : (homeText == "/" ? "" : homeText) + base.underHome;
      // A marker value: when no folder is found, the function must return false and leave the
      // caller's string as it was.
      std::string folder = "untouched";
      const bool found = base.find(&folder);
      const std::string shown =
          std::string(base.variable) + "=" + (c.xdg ? c.xdg : "(unset)") + " HOME=" + c.home;
      // EXPECT rather than ASSERT, so a failure still reaches the lines that restore the
      // environment.
      EXPECT_EQ(found, !expected.empty()) << shown;
      EXPECT_EQ(folder, expected.empty() ? "untouched" : expected) << shown;
    }
    // Restored before the next variable's turn; one that was unset is unset again, not left empty.
    savedXdg ? setenv(base.variable, xdg.c_str(), 1) : unsetenv(base.variable);
  }
  savedHome ? setenv("HOME", home.c_str(), 1) : unsetenv("HOME");
}
#endif

// Copies of tessary-cli scan a folder with and without the marker and --db,
// and say in --help which file they use.
class CopiesOfTheTool : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_.path() / "tiles");
    tiles_ = root_.folder() + "tiles/";
    testsupport::WriteSparseTile(tiles_, "M001001.stb", 1.0f, 2.0f);
  }
  // A copy of the tool in its own folder, portable when marked.
  fs::path Copy(const std::string& name, bool portable) {
    // Use a name once per test: copy_file without an overwrite option fails when the target
    // exists.
    const fs::path bin = root_.path() / name;
    fs::create_directories(bin);
    const fs::path program = bin / fs::path(TESSARY_CLI).filename();
    fs::copy_file(TESSARY_CLI, program);
    // The marker file beside the program is all that sets a portable copy apart from an installed
    // one here.
    if (portable) testsupport::WriteBytes((bin / kPortableMarker).string(), {'x'});
    return program;
  }
  // The user's data folder is one of the test's own.
  Outcome Run(const fs::path& program, const std::vector<std::string>& args) {
#if defined(_WIN32)
    const std::string variable = "LOCALAPPDATA=";
#else
    const std::string variable = "XDG_DATA_HOME=";
#endif
    return RunProgram(program.string(), args, root_.path(), {variable + data()});
  }
  // Nothing in the fixture creates this folder, so finding it after a run means the tool did.
  std::string data() const { return (root_.path() / "data").string(); }
  std::string perUser() const {
    return (root_.path() / "data" / "Ostrel" / "Vantry" / "STBDB.bin").string();
  }

  TempDir root_;
  std::string tiles_;
};

TEST_F(CopiesOfTheTool, APortableCopyKeepsItsCatalogueBesideItself) {
  const fs::path tool = Copy("portable", true);
  const std::string beside = (tool.parent_path() / "STBDB.bin").string();
  ASSERT_EQ(Run(tool, {"scan", tiles_}).exit, 0);
  EXPECT_TRUE(fs::exists(beside));
  // Checks the whole data folder, not just the catalogue, so a portable copy may leave nothing
  // there.
  EXPECT_FALSE(fs::exists(data()));
  EXPECT_NE(Run(tool, {"--help"}).out.find(beside + " (portable copy"), std::string::npos);
}

TEST_F(CopiesOfTheTool, AnInstalledCopyKeepsItPerUserEvenInAWritableFolder) {
  const fs::path tool = Copy("installed", false);
  ASSERT_EQ(Run(tool, {"scan", tiles_}).exit, 0);
  EXPECT_TRUE(fs::exists(perUser()));
  EXPECT_FALSE(fs::exists(tool.parent_path() / "STBDB.bin"));
  EXPECT_NE(Run(tool, {"--help"}).out.find(perUser() + " (installed copy"), std::string::npos);
  // Run without --db, so the row must come from the per-user file the scan saved. It starts with
  // index 0 and a tab.
  const Outcome list = Run(tool, {"list", "--no-header"});
  EXPECT_EQ(list.out.substr(0, 2), "0\t") << list.err;
}

TEST_F(CopiesOfTheTool, DbOverridesInEveryCopy) {
  for (const bool portable : {true, false}) {
    // Separate folders and databases keep the second round from passing on files left by the
    // first.
    const fs::path tool = Copy(portable ? "p" : "i", portable);
    const std::string db = (root_.path() / (portable ? "p.bin" : "i.bin")).string();
    ASSERT_EQ(Run(tool, {"--db", db, "scan", tiles_}).exit, 0);
    EXPECT_TRUE(fs::exists(db));
    EXPECT_FALSE(fs::exists(tool.parent_path() / "STBDB.bin"));
    EXPECT_NE(Run(tool, {"--db", db, "--help"}).out.find(db + " (--db)"), std::string::npos);
  }
  // One check after the loop covers both copies, as they share the same data folder.
  EXPECT_FALSE(fs::exists(perUser()));
}

}  // namespace
