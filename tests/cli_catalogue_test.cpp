// tessary-cli scan, list and info, run as a separate program.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Path.h"
#include "support/CatalogueSupport.h"
#include "support/Program.h"
#include "support/TileBuilder.h"

namespace {

using testsupport::MakeRecord;
using testsupport::Outcome;
using testsupport::RunProgram;
using testsupport::TempDir;
using testsupport::WriteSparseTile;
namespace fs = std::filesystem;

// Runs the command-line program as a child process against a scratch folder and checks what a user
// or script could see: exit status, the exact text of both output streams, and the bytes of the
// catalogue file afterwards. A test lays out tile files or writes a catalogue by hand, calls the
// program through one of the two helpers, then compares. State passes from one call to the next
// through the catalogue on disk alone, so the order of calls within a test matters: a scan must
// come before the list or forget that relies on it. Most failure cases also check that the
// catalogue was neither created nor altered.
class CliCatalogue : public ::testing::Test {
 protected:
  // Takes the arguments by value because it puts the --db pair in front of them, ahead of the
  // command name. The program runs with the scratch folder as its working directory, so an operand
  // such as "tiles" resolves there.
  Outcome Cli(std::vector<std::string> args) {
    args.insert(args.begin(), {"--db", db()});
    return RunProgram(TESSARY_CLI, args, root_.path());
  }
  // Passes the arguments exactly as given. The usage table needs this: its empty list and its lone
  // "--db" would become different cases with a --db pair in front.
  Outcome CliWithoutDb(const std::vector<std::string>& args) {
    return RunProgram(TESSARY_CLI, args, root_.path());
  }
  // Gives the path without creating the file, so a test can start with no catalogue and check that
  // none appears.
  std::string db() const { return root_ / "STBDB.bin"; }
  // May be called again in the same test, since create_directories accepts a folder that exists.
  // The result is absolute and ends in the native separator, so a file name can be appended
  // directly and the sum compared with the path the program prints.
  std::string Tiles() {
    fs::create_directories(root_.path() / "tiles");
    return root_.folder() + "tiles" + platform::kNativeSeparator;
  }
  // GoogleTest builds a new fixture object for each test, so this member is constructed afresh
  // each time.
  TempDir root_;
};

TEST_F(CliCatalogue, ScanPrintsTheCountAndListPrintsEachRecord) {
  const std::string tiles = Tiles();
  WriteSparseTile(tiles, "M001001.stb", 302749.5f, 2787000.0f);
  WriteSparseTile(tiles, "M002001.stb", 0.1f, 1e10f);
  // Two bytes are far below the 524400 a tile needs, so this file supplies the "1 file passed
  // over" in both scans.
  testsupport::WriteBytes(tiles + "broken.stb", {1, 2});

  Outcome scan = Cli({"scan", "tiles"});  // relative: made absolute
  EXPECT_EQ(scan.exit, 0) << scan.err;
  EXPECT_EQ(scan.out, "2 tiles catalogued (2 new), 1 file passed over\n");
  EXPECT_EQ(scan.err,
            "tessary-cli: passed over " + tiles + "broken.stb: short (under 524400 bytes)\n")
      << "progress goes only to a terminal";

  const Outcome list = Cli({"list"});
  EXPECT_EQ(list.exit, 0) << list.err;
  // Record 0 has a right neighbour, so its right edge is that tile's left, 0.1, and not 302749.5 +
  // 3251. Nothing lies below it, so its bottom is 2787000 - 3251 = 2783749. Record 1 has no
  // neighbours: its right is 0.1 + 3251 = 3251.1. Its bottom shows float rounding: 1e10 - 3251 =
  // 9999996749, but floats of that size are 1024 apart, and the nearest is 9999996928.
  EXPECT_EQ(list.out,
            "index\tpath\tleft\ttop\tright\tbottom\tright_index\tbelow_index\tselected\n"
            "0\t" +
                tiles + "M001001.stb\t302749.5\t2787000\t0.1\t2783749\t1\t-\t0\n" + "1\t" + tiles +
                "M002001.stb\t0.1\t1e+10\t3251.1\t9999996928\t-\t-\t0\n");

  // The same folder, now given as an absolute path, must match the records made from the relative
  // one; otherwise the tiles would count as new.
  scan = Cli({"scan", "--quiet", tiles});
  EXPECT_EQ(scan.exit, 0) << scan.err;
  EXPECT_EQ(scan.out, "2 tiles catalogued (0 new), 1 file passed over\n");
  EXPECT_EQ(scan.err, "") << "--quiet silences the files passed over";
  EXPECT_EQ(Cli({"list"}).out, list.out) << "a rescan changes nothing";
}

#if !defined(_WIN32)
// A '\' inside a file name: POSIX only; tests/windows has the Windows forms.
TEST_F(CliCatalogue, FolderSeparators) {
  // '\' ends a folder like '/': nothing is added after it. The system takes
  // a '\' as part of a name, so the folder "tiles\" holds the names that
  // begin with "tiles\" in the working folder.
  WriteSparseTile(root_.path(), "tiles\\M001001.stb", 1.0f, 2.0f);
  Outcome scan = Cli({"scan", "tiles\\"});
  EXPECT_EQ(scan.exit, 0) << scan.err;
  // With no neighbours the edges come from the tile size: 1 + 3251 = 3252 and 2 - 3251 = -3249.
  EXPECT_EQ(Cli({"list", "--no-header"}).out,
            "0\t" + root_.folder() + "tiles\\M001001.stb\t1\t2\t3252\t-3249\t-\t-\t0\n");

  const std::string tiles = Tiles();
  WriteSparseTile(tiles, "M005005.stb", 1.0f, 2.0f);
  // The folder already ends in '/', so this operand ends in two, and both must survive in the
  // listed path.
  scan = Cli({"scan", tiles + "/"});
  EXPECT_EQ(scan.exit, 0) << scan.err;
  EXPECT_NE(Cli({"list"}).out.find(tiles + "/M005005.stb\t"), std::string::npos)
      << "the given '/' ends the folder; none is added";
}
#endif

TEST_F(CliCatalogue, ScanFailures) {
  // Called for its side effect: the first case needs the folder to exist and be empty.
  Tiles();
  testsupport::WriteBytes(root_ / "file", {1});
  // Each folder that gives nothing to scan says why, with no count line.
  const std::pair<const char*, const char*> cases[] = {
      {"tiles", "no *.stb file in it"},
      {"missing", "no such folder"},
      {"file", "not a folder"},
  };
  for (const auto& [folder, why] : cases) {
    const Outcome none = Cli({"scan", folder});
    EXPECT_EQ(none.exit, 1) << folder;
    EXPECT_EQ(none.out, "") << folder;
    EXPECT_EQ(none.err, "tessary-cli: cannot scan " + root_.folder() + folder +
                            platform::kNativeSeparator + ": " + why +
                            "; the catalogue is unchanged\n");
    // Checked inside the loop so that a failed scan that leaves a catalogue behind is tied to its
    // own case.
    EXPECT_FALSE(fs::exists(db()));
  }

  WriteSparseTile(root_.folder() + "tiles", "M001001.stb", 1.0f, 2.0f);
  // The scan itself works and the failure comes at the save, so the count line still reaches
  // standard output. The exit status of 1 is what tells a script that nothing was stored.
  const Outcome unsaved =
      RunProgram(TESSARY_CLI, {"--db", root_ / "no/such/STBDB.bin", "scan", "tiles"}, root_.path());
  EXPECT_EQ(unsaved.exit, 1);
  EXPECT_EQ(unsaved.out, "1 tile catalogued (1 new), 0 files passed over\n");
  EXPECT_NE(unsaved.err.find("could not be saved to " + root_ / "no/such/STBDB.bin" +
                             ": its folder does not exist"),
            std::string::npos)
      << unsaved.err;

  // A --db file that is not a catalogue (a note, a tile) is never written
  // over: the scan stops before it starts, and says why.
  const std::vector<uint8_t> note = {'n', 'o', 't', 'e'};
  const std::vector<uint8_t> tile = testsupport::BuildTileBytes({});
  for (const auto& bytes : {note, tile}) {
    testsupport::WriteBytes(db(), bytes);
    const Outcome refused = Cli({"scan", "tiles"});
    EXPECT_EQ(refused.exit, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find(db() + " cannot be read as a catalogue: not a catalogue"),
              std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("it was left as it is"), std::string::npos) << refused.err;
    // The message alone does not prove the refusal; the file must still hold the same bytes.
    EXPECT_EQ(testsupport::ReadBytes(db()), bytes);
  }
}

TEST_F(CliCatalogue, UsageErrors) {
  struct Case {
    std::vector<std::string> args;
    int exit;
  };
  const Case cases[] = {
      {{"scan"}, 2},
      {{"scan", ""}, 2},
      {{"scan", "a", "b"}, 2},
      {{"scan", "--x", "a"}, 2},
      {{"list", "extra"}, 2},
      {{"forget"}, 2},
      {{"forget", ""}, 2},
      {{"forget", "a", "b"}, 2},
      {{"forget", "--x", "a"}, 2},
      {{"info"}, 2},
      {{"--bogus", "list"}, 2},
      {{"frobnicate"}, 2},
      {{}, 2},
      {{"--db"}, 2},
      {{"--help"}, 0},
      {{"--version"}, 0},
  };
  for (const Case& c : cases) {
    const Outcome o = CliWithoutDb(c.args);
    // Brackets make an empty argument visible in a failure message: {"scan", ""} shows as "[scan]
    // [] ".
    std::string shown;
    for (const std::string& a : c.args) shown += "[" + a + "] ";
    EXPECT_EQ(o.exit, c.exit) << shown << o.err;
    if (c.exit == 2) {
      EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << shown << o.err;
      EXPECT_EQ(o.out, "") << shown;
    }
  }
  // After "--" a name that looks like an option is an operand.
  fs::create_directories(root_.path() / "--odd");
  WriteSparseTile(root_.path() / "--odd", "M001001.stb", 1.0f, 2.0f);
  // The full command line is --db, its file, "--", scan, "--odd", so the marker stands even before
  // the command name and still covers the operand after it.
  EXPECT_EQ(Cli({"--", "scan", "--odd"}).exit, 0);
}

TEST_F(CliCatalogue, ListReadsButNeverWrites) {
  const Outcome missing = Cli({"list"});
  EXPECT_EQ(missing.exit, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find("no catalogue at " + db()), std::string::npos) << missing.err;
  EXPECT_FALSE(fs::exists(db()));

  // A version-1 catalogue whose second record's file has gone: listed as the
  // dialog sees it (validated), and left on disk exactly as it was.
  const std::string tiles = Tiles();
  WriteSparseTile(tiles, "M001001.stb", 1.0f, 2.0f);
  STBRecord unterminated = MakeRecord("");
  // Fills the whole path field, so a reader that looks for a terminator would run past it. The
  // listing must stop at the field's end, after 260 characters.
  std::memset(unterminated.szPath, 'M', sizeof unterminated.szPath);  // no folder, no terminator
  unterminated.fLeft = 5.0f;
  const std::vector<STBRecord> records = {MakeRecord(tiles + "M001001.stb", 1.0f, 2.0f),
                                          MakeRecord(root_.folder() + "gone/M1.stb"), unterminated};
  const std::vector<uint8_t> bytes = testsupport::DatabaseBytes(1, records);
  testsupport::WriteBytes(db(), bytes);

  const Outcome list = Cli({"list", "--no-header"});
  EXPECT_EQ(list.exit, 0) << list.err;
  // The record whose file has gone is dropped and the third moves up to index 1. Right and bottom
  // stay 0, where a scan would have given 3252 and -3249.
  EXPECT_EQ(list.out, "0\t" + tiles + "M001001.stb\t1\t2\t0\t0\t-\t-\t0\n1\t" +
                          std::string(260, 'M') + "\t5\t0\t0\t0\t-\t-\t0\n");
  EXPECT_EQ(testsupport::ReadBytes(db()), bytes);

  testsupport::WriteBytes(db(), {9, 9, 9});
  const Outcome refused = Cli({"list", "--no-header"});
  EXPECT_EQ(refused.exit, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_NE(refused.err.find("cannot be read as a catalogue"), std::string::npos);
}

TEST_F(CliCatalogue, ForgetUndoesAScanAndSaysHowMany) {
  const std::string tiles = Tiles();
  // The two tiles in "old" sit right of and below this one, exactly 3251 away. Its edges are
  // therefore the same with or without them, and the links turning to "-" is what shows they went.
  WriteSparseTile(tiles, "M001001.stb", 0.0f, 3251.0f);
  fs::create_directories(root_.path() / "old");
  WriteSparseTile(root_.path() / "old", "M002001.stb", 3251.0f, 3251.0f);
  WriteSparseTile(root_.path() / "old", "M001002.stb", 0.0f, 0.0f);
  ASSERT_EQ(Cli({"scan", "tiles"}).exit, 0);
  ASSERT_EQ(Cli({"scan", "old"}).exit, 0);

  // Named as scan was given it: relative, without its separator.
  const Outcome forget = Cli({"forget", "old"});
  EXPECT_EQ(forget.exit, 0) << forget.err;
  EXPECT_EQ(forget.out, "2 tiles forgotten, 1 kept\n");
  EXPECT_EQ(forget.err, "");
  EXPECT_EQ(Cli({"list", "--no-header"}).out,
            "0\t" + tiles + "M001001.stb\t0\t3251\t3251\t0\t-\t-\t0\n")
      << "the neighbours that went are no longer linked";

  const std::vector<uint8_t> before = testsupport::ReadBytes(db());
  // Forgetting a folder with no records left is a success with a count of zero, and the file stays
  // byte for byte the same.
  const Outcome again = Cli({"forget", "old"});
  EXPECT_EQ(again.exit, 0) << again.err;
  EXPECT_EQ(again.out, "0 tiles forgotten, 1 kept\n");
  EXPECT_EQ(testsupport::ReadBytes(db()), before);
}

TEST_F(CliCatalogue, ForgetFailsWithTheReasonAndLeavesTheFile) {
  const Outcome missing = Cli({"forget", "tiles"});
  EXPECT_EQ(missing.exit, 1);
  EXPECT_EQ(missing.err, "tessary-cli: no catalogue at " + db() + ", so nothing to forget\n");
  EXPECT_FALSE(fs::exists(db()));

  // Six bytes, so the file ends inside the 12-byte header.
  const std::vector<uint8_t> text = {'n', 'o', 't', 'e', 's', '\n'};
  testsupport::WriteBytes(db(), text);
  const Outcome refused = Cli({"forget", "tiles"});
  EXPECT_EQ(refused.exit, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, "tessary-cli: " + db() +
                             ": not a catalogue (cut inside its 12-byte header); left as it is\n");
  EXPECT_EQ(testsupport::ReadBytes(db()), text);

  const std::vector<uint8_t> one =
      testsupport::DatabaseBytes(2, {MakeRecord(Tiles() + "M001001.stb")});
  testsupport::WriteBytes(db(), one);
  fs::permissions(db(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  const Outcome unsaved = Cli({"forget", "tiles"});
  // Write permission goes back before the checks, because Windows does not delete a read-only
  // file.
  fs::permissions(db(), fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(unsaved.exit, 1);
  EXPECT_EQ(unsaved.out, "");
  EXPECT_EQ(unsaved.err, "tessary-cli: nothing forgotten: the catalogue " + db() +
                             " could not be saved (read-only; left as it is)\n");
  EXPECT_EQ(testsupport::ReadBytes(db()), one);
}

TEST_F(CliCatalogue, InfoPrintsTheHeadOrWhyTheTileIsRefused) {
  testsupport::TileParams params;
  params.left = 302749.0f;
  params.top = -0.5f;
  const std::string good = testsupport::WriteTile(root_.path(), "M001001.stb", params);
  const Outcome info = Cli({"info", good});
  EXPECT_EQ(info.exit, 0) << info.err;
  // Cuts the output at the palette so the head can be compared exactly. biSizeImage follows from
  // the other fields: 128 * 128 pixels at 4 bits each is 8192 bytes.
  EXPECT_EQ(info.out.substr(0, info.out.find("palette")),
            "origin X\t302749\norigin Y\t-0.5\nbiSize\t40\nbiWidth\t128\nbiHeight\t128\n"
            "biPlanes\t1\nbiBitCount\t4\nbiCompression\t0\nbiSizeImage\t8192\n"
            "biXPelsPerMeter\t3780\nbiYPelsPerMeter\t3780\nbiClrUsed\t16\nbiClrImportant\t0\n");
  EXPECT_NE(info.out.find("palette\t00ff00 "), std::string::npos) << info.out;

  struct Case {
    const char* name;
    // Alters one field of otherwise default parameters, so the refusal can be put down to that
    // field. A lengthDelta of -1 gives a file of 524399 bytes, and -524400 gives an empty one.
    std::function<void(testsupport::TileParams&)> change;
    const char* reason;
  };
  const Case cases[] = {
      {"short.stb", [](testsupport::TileParams& s) { s.lengthDelta = -1; },
       ": short (under 524400"},
      {"long.stb", [](testsupport::TileParams& s) { s.lengthDelta = 1; }, ": long (over 524400"},
      {"empty.stb", [](testsupport::TileParams& s) { s.lengthDelta = -524400; }, ": short (empty)"},
      {"v4.stb", [](testsupport::TileParams& s) { s.biSize = 108; }, "info header size is not 40"},
      {"wide.stb", [](testsupport::TileParams& s) { s.biWidth = 256; }, "width is not 128"},
      {"topdown.stb", [](testsupport::TileParams& s) { s.biHeight = -128; }, "height is not 128"},
  };
  for (const Case& c : cases) {
    testsupport::TileParams bad;
    c.change(bad);
    const std::string path = testsupport::WriteTile(root_.path(), c.name, bad);
    const Outcome o = Cli({"info", path});
    EXPECT_EQ(o.exit, 1) << c.name;
    EXPECT_EQ(o.out, "") << c.name;
    EXPECT_NE(o.err.find(c.reason), std::string::npos) << c.name << ": " << o.err;
  }
  EXPECT_NE(Cli({"info", "absent.stb"}).err.find("absent.stb: unreadable"), std::string::npos);
  // A folder with a tile's name exists but cannot be read as a file, so it must give the same
  // reason as an absent one.
  fs::create_directory(root_.path() / "dir.stb");
  EXPECT_NE(Cli({"info", "dir.stb"}).err.find("dir.stb: unreadable"), std::string::npos);
}

}  // namespace
