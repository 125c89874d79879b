// tessary-cli map, demo and autoname, run as other tools run them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/Catalogue.h"
#include "compose/Compose.h"
#include "demo/DemoLibrary.h"
#include "support/CatalogueSupport.h"
#include "support/DemoTiles.h"
#include "support/Program.h"
#include "support/TileBuilder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Outcome;
using testsupport::RunProgram;
using testsupport::TempDir;

// Each test gets a fresh folder, which is also handed to the program as the one it runs in.
class CliTest : public ::testing::Test {
 protected:
  Outcome Cli(const std::vector<std::string>& args) {
    return RunProgram(TESSARY_CLI, args, dir_.path());
  }
  TempDir dir_;
};

// The name is X in whole kilometres (three digits), W and K, then Y in kilometres (four digits), H
// and K. So 5000 12000 10 3 gives 005 10K 0012 3K, written together.
TEST_F(CliTest, AutonamePrintsTheDialogsName) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  // Only the file name of PATH is replaced; its folder is kept. The -- in the last row lets
  // -old.bmp pass as a path instead of an option.
  const Case cases[] = {
      {{"autoname", "304000", "2786000", "2", "2", "D:\\maps\\old.bmp"},
       "D:\\maps\\3042K27862K.bmp\n"},
      {{"autoname", "5000", "12000", "10", "3"}, "00510K00123K\n"},  // no PATH
      {{"autoname", "--", "304000", "2786000", "2", "2", "-old.bmp"}, "3042K27862K.bmp\n"},
  };
  for (const Case& c : cases) {
    const Outcome run = Cli(c.args);
    EXPECT_EQ(run.exit, 0) << run.err;
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
  }
}

// The operands are well formed, so a name that cannot be built is a failure (exit 1), not a usage
// error (exit 2).
TEST_F(CliTest, AutonameBeyondThePathLimitsFails) {
  const Outcome run =
      Cli({"autoname", "304000", "2786000", "2", "2", std::string(300, 'd') + "/old.bmp"});
  EXPECT_EQ(run.exit, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("too long"), std::string::npos) << run.err;
}

TEST_F(CliTest, MalformedOperandsAreUsageErrors) {
  // 2147483648 is one more than a signed 32-bit number holds. Units and exponents are refused
  // rather than read up to the first odd character, and --metres belongs to map, not to autoname.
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
    const Outcome run = Cli(args);
    EXPECT_EQ(run.exit, 2) << args.back();
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err, "");
  }
}

TEST_F(CliTest, DemoFailsWhereItCannotMakeItsFolder) {
  const std::string file = dir_ / "taken";
  testsupport::WriteBytes(file, {1, 2, 3});
  // Two ways a folder cannot be made: its name is taken by a file, or its parent is a file.
  for (const std::string& folder : {file, file + "/below"}) {
    const Outcome run = Cli({"demo", folder});
    EXPECT_EQ(run.exit, 1) << folder;
    EXPECT_NE(run.err.find(folder), std::string::npos) << run.err;
  }
  // The file in the way must keep its bytes.
  EXPECT_EQ(testsupport::ReadBytes(file), (std::vector<uint8_t>{1, 2, 3}));
}

// The four demo tiles that meet inside the default rectangle, catalogued in
// STBDB.bin as a scan and neighbour linking leave them.
class MapCommand : public CliTest {
 protected:
  // dir_ comes from the base class, so it exists before records_ is filled, and db_ is set before
  // the body writes the catalogue.
  MapCommand() : records_(testsupport::WriteDemoTiles(dir_)) { WriteCatalogue(2); }

  // Replaces the catalogue with the same records in another format version, so a test can change
  // the format without changing the tiles.
  void WriteCatalogue(int32_t version) {
    testsupport::WriteBytes(db_, testsupport::DatabaseBytes(version, records_));
  }

  // The same map composed in this process, for comparison.
  std::vector<uint8_t> Expected(int32_t x, int32_t y, int32_t w, int32_t h) {
    return testsupport::ComposedMap(records_, dir_ / "expected.bmp", x, y, w, h);
  }

  std::vector<STBRecord> records_;
  std::string db_ = dir_ / "STBDB.bin";
  std::string out_ = dir_ / "out.bmp";
};

TEST_F(MapCommand, ComposesTheRectangleInKilometresOrMetres) {
  // Taken before any run, to show at the end that three maps left the catalogue as it was.
  const std::vector<uint8_t> catalogue = testsupport::ReadBytes(db_);
  const std::vector<uint8_t> expected = Expected(304000, 2786000, 2000, 2000);
  // 629 pixels at two a byte need 315 bytes, padded to 316 because bitmap rows are multiples of 4.
  // Before the 629 rows come the 14-byte file header and 104 bytes of info header and palette (40
  // + 16 × 4).
  ASSERT_EQ(expected.size(), 14u + 104 + 316 * 629);

  Outcome run = Cli({"--db", db_, "map", "304000", "2786000", "2", "2", out_});
  ASSERT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, out_ + ": 629 × 629 px, 4-bit, 194 KiB\n");  // 198882 bytes
  EXPECT_EQ(testsupport::ReadBytes(out_), expected);

  // Without this the next comparison could pass on the file the first run left.
  fs::remove(out_);
  run = Cli({"--db", db_, "map", "--metres", "304000", "2786000", "2000", "2000", out_});
  ASSERT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(testsupport::ReadBytes(out_), expected);

  // Options are accepted both before and after the operands, and --quiet also drops the line that
  // reports the written file.
  run = Cli({"--db", db_, "map", "--quiet", "305000", "2785500", "700", "1500", out_, "--metres"});
  ASSERT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(testsupport::ReadBytes(out_), Expected(305000, 2785500, 700, 1500));
  EXPECT_EQ(testsupport::ReadBytes(db_), catalogue) << "map never writes the catalogue";
}

// What a newcomer runs: the demo library into a new folder, a scan of it,
// and the default map, which is the map of the same tiles made in process.
TEST_F(MapCommand, DemoScanAndMapGiveTheDefaultMap) {
  const std::string folder = dir_ / "new/demo";
  const Outcome run = Cli({"demo", folder});
  ASSERT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(run.err, "");

  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), 65u);
  EXPECT_EQ(names.front(), "M090140.stb");
  EXPECT_EQ(names[9], "M091141.stb");
  EXPECT_EQ(names[63], "M097147.stb");
  EXPECT_EQ(names.back(), "walk.gpx");  // the examples' track
  names.pop_back();

  // Every one of the 16 colours is used somewhere in the library.
  bool pairs[256] = {};
  for (const std::string& name : names) {
    const std::vector<uint8_t> bytes = testsupport::ReadBytes(fs::path(folder) / name);
    ASSERT_EQ(bytes.size(), 524400u) << name;
    for (size_t i = 112; i < bytes.size(); ++i) pairs[bytes[i]] = true;
  }
  for (int colour = 0; colour < 16; ++colour) {
    bool used = false;
    for (int other = 0; other < 16; ++other)
      used = used || pairs[colour << 4 | other] || pairs[other << 4 | colour];
    EXPECT_TRUE(used) << "colour " << colour;
  }

  Outcome scan = Cli({"--db", db_, "scan", folder});
  ASSERT_EQ(scan.exit, 0) << scan.err;
  EXPECT_EQ(scan.out, "64 tiles catalogued (60 new), 0 files passed over\n");
  const Outcome map = Cli({"--db", db_, "map", "304000", "2786000", "2", "2", out_});
  ASSERT_EQ(map.exit, 0) << map.err;
  EXPECT_EQ(testsupport::ReadBytes(out_), Expected(304000, 2786000, 2000, 2000));
}

// An older catalogue gives the same map and is not rewritten in the newer format on the way.
TEST_F(MapCommand, AVersionOneCatalogueIsUsedAsLoaded) {
  WriteCatalogue(1);
  const std::vector<uint8_t> catalogue = testsupport::ReadBytes(db_);
  const Outcome run = Cli({"--db", db_, "map", "304000", "2786000", "2", "2", out_});
  ASSERT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(testsupport::ReadBytes(out_), Expected(304000, 2786000, 2000, 2000));
  EXPECT_EQ(testsupport::ReadBytes(db_), catalogue);
}

// Every map that cannot be made says which case it is, in English, and
// writes nothing; neither the catalogue nor a tile is ever replaced.
TEST_F(MapCommand, EachMapNotMadeSaysWhy) {
  const std::string missing = dir_ / "none.bin", empty = dir_ / "empty.bin",
                    notes = dir_ / "notes.bin", broken = dir_ / "broken.bin";
  testsupport::WriteBytes(empty, testsupport::DatabaseBytes(2, {}));
  testsupport::WriteBytes(notes, {'n', 'o', 't', 'e', 's'});
  // Its four tiles are there, and none is a tile any more.
  std::vector<STBRecord> damaged = records_;
  for (STBRecord& r : damaged) {
    std::strcat(r.szPath, ".damaged");
    testsupport::WriteBytes(r.szPath, {1, 2, 3});
  }
  testsupport::WriteBytes(broken, testsupport::DatabaseBytes(2, damaged));
  const std::string tile = records_[0].szPath;
  const struct {
    std::vector<std::string> args;
    std::string said;
    std::string out;
  } cases[] = {
      {{"--db", db_, "map", "304000", "2786000", "-2", "2"}, "W and H must be greater than 0", out_},
      {{"--db", db_, "map", "304000", "2786000", "2", "0"}, "W and H must be greater than 0", out_},
      {{"--db", db_, "map", "400000", "2786000", "2", "2"},
       "no catalogued tile covers the rectangle; check the coordinates", out_},
      // Followed by where the four tiles lie.
      {{"--db", db_, "map", "400000", "2786000", "2", "2"},
       "; the catalogue's tiles lie within X " + std::to_string(demo::ColumnLeft(93)) + " to " +
           std::to_string(demo::ColumnLeft(95)) + ", Y " + std::to_string(demo::RowTop(145)) +
           " to " + std::to_string(demo::RowTop(143)) + " m\n",
       out_},
      {{"--db", db_, "map", "--", "-304000", "-2786000", "2", "2"}, "no catalogued tile", out_},
      {{"--db", db_, "map", "0", "0", "2147483", "2147483"}, "no catalogued tile", out_},
      // 47247 pixels square: over 1 GiB.
      {{"--db", db_, "map", "304000", "2786000", "150", "150"},
       " would be 1.04 GiB, more than the 1 GiB a map is written without asking; add --force to "
       "write it",
       out_},
      {{"--db", missing, "map", "304000", "2786000", "2", "2"},
       "no catalogue at " + missing + " (scan a folder into it first)", out_},
      {{"--db", empty, "map", "304000", "2786000", "2", "2"},
       "the catalogue " + empty + " lists no tile (scan a folder into it first)", out_},
      {{"--db", notes, "map", "304000", "2786000", "2", "2"},
       notes + " cannot be read as a catalogue: not a catalogue", out_},
      {{"--db", broken, "map", "304000", "2786000", "2", "2"},
       "none of the 4 catalogued tiles the rectangle meets could be read", out_},
      {{"--db", db_, "map", "304000", "2786000", "2", "2"},
       "will not write the map over " + db_ + ": it is the catalogue in use", db_},
      {{"--db", db_, "map", "304000", "2786000", "2", "2"},
       "will not write the map over " + tile + ": it is a tile of the library", tile},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    const bool existed = fs::exists(c.out);
    const std::vector<uint8_t> before = existed ? testsupport::ReadBytes(c.out) : std::vector<uint8_t>{};
    std::vector<std::string> args = c.args;
    args.push_back(c.out);
    const Outcome run = Cli(args);
    EXPECT_EQ(run.exit, 1);
    EXPECT_EQ(run.err.rfind("tessary-cli: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(fs::exists(c.out), existed);
    if (existed) {
      EXPECT_EQ(testsupport::ReadBytes(c.out), before);
    }
  }
  EXPECT_FALSE(fs::exists(missing)) << "map never writes the catalogue";
  EXPECT_EQ(testsupport::ReadBytes(notes), (std::vector<uint8_t>{'n', 'o', 't', 'e', 's'}));
}

TEST_F(MapCommand, RefusesWhatNoBitmapCanHold) {
  // Each refusal names the size that would pass for this request.
  const struct {
    const char* w;
    const char* h;
    std::string limit;
  } cases[] = {
      // 2098 km is 2098000 m, past the widest map (2097151 m).
      {"2098", "2", "2000 m high, it may be at most 2097 km (2097151 m) wide"},
      {"300", "300", "300 km (300000 m) wide, it may be at most 288 km (288599 m) high"},
      {"3000", "3000", "no map may be more than 2097 km (2097151 m) wide or high"},
  };
  for (const auto& c : cases) {
    const Outcome run = Cli({"--db", db_, "map", "304000", "2786000", c.w, c.h, out_});
    EXPECT_EQ(run.exit, 1);
    EXPECT_NE(run.err.find("beyond the size limits of a bitmap; " + c.limit), std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(out_));
  }
  // The widest map there is still passes.
  const Outcome run =
      Cli({"--db", db_, "map", "--metres", "304000", "2786000", "2097151", "4", out_});
  EXPECT_EQ(run.exit, 0) << run.err;
  // 2097151 m is 660560 pixels, or 330280 bytes a row, and 4 m of height is a single row.
  EXPECT_EQ(fs::file_size(out_), 14u + 104 + 330280);
}

TEST_F(MapCommand, WorldFileOptionWritesTheGeoreferenceBesideTheMap) {
  Outcome run = Cli({"--db", db_, "map", "304000", "2786000", "2", "2", out_, "--world-file"});
  ASSERT_EQ(run.exit, 0) << run.err;
  // The world file takes the map's name with the extension bpw and is reported on the same line.
  EXPECT_EQ(run.out,
            out_ + ": 629 × 629 px, 4-bit, 194 KiB; world file " + dir_ / "out.bpw" + "\n");
  // Asking for the world file must not change a byte of the bitmap.
  EXPECT_EQ(testsupport::ReadBytes(out_), Expected(304000, 2786000, 2000, 2000));
  const auto world = testsupport::ReadBytes(dir_ / "out.bpw");
  // In order: pixel width, two rotation terms, pixel height, then the centre of the north-west
  // pixel. The height is negative because rows run south. That centre lies 3.111328125 m east of X
  // and the same distance south of Y.
  EXPECT_EQ(std::string(world.begin(), world.end()),
            "3.1748046875\n0\n0\n-3.1748046875\n304003.111328125\n2785996.888671875\n");

  // With --world-file the failure names both files, since neither can be written.
  const std::string out = dir_ / "no such folder/out.bmp";
  run = Cli({"--db", db_, "map", "304000", "2786000", "2", "2", out, "--world-file"});
  EXPECT_EQ(run.exit, 1);
  EXPECT_NE(run.err.find("cannot write " + out + " or " + dir_ / "no such folder/out.bpw"),
            std::string::npos)
      << run.err;
}

// An output that is not written says why and stays as it was. Each reason
// and what it keeps has its table in compose_test; this is the command's
// wiring: its message and exit status.
TEST_F(MapCommand, AnOutputThatCannotBeWrittenSaysWhyAndStays) {
  const std::string locked = dir_ / "locked.bmp";
  testsupport::WriteBytes(locked, {1, 2, 3});
  // This replaces all permission bits, so the owner loses the right to write as well.
  fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read);
  const Outcome run = Cli({"--db", db_, "map", "304000", "2786000", "2", "2", locked});
  EXPECT_EQ(run.exit, 1);
  EXPECT_NE(run.err.find("cannot write " + locked + ": read-only"), std::string::npos) << run.err;
  EXPECT_EQ(testsupport::ReadBytes(locked), (std::vector<uint8_t>{1, 2, 3}));
}

// A catalogued tile that does not load is named with its reason, and the
// share of the map left colour 0 is told; the map is still written, exit 0.
// --quiet keeps standard error empty.
TEST_F(MapCommand, NamesSkippedTilesAndTheUncoveredShare) {
  // The file is removed but its record stays in the catalogue, so map still expects the tile.
  const std::string gone = records_[1].szPath;
  fs::remove(gone);
  const Outcome run = Cli({"--db", db_, "map", "304000", "2786000", "2", "2", out_});
  ASSERT_EQ(run.exit, 0) << run.err;
  EXPECT_NE(run.err.find("skipped " + gone + ": unreadable"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("% of the map has no tile; those pixels have colour 0\n"),
            std::string::npos)
      << run.err;
  // Standard output carries only what was written.
  EXPECT_EQ(run.out.rfind(out_ + ": 629 \u00d7 629 px", 0), 0u) << run.out;

  const Outcome quiet = Cli({"--db", db_, "map", "--quiet", "304000", "2786000", "2", "2", out_});
  ASSERT_EQ(quiet.exit, 0) << quiet.err;
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(quiet.out, "");
}

// A second edition of a tile, 830 m east and 200 m north as a copy on the
// other datum would lie: its scan names it, and a map over both says which
// folders it combined and on how much of it.
TEST_F(CliTest, OverlappingFoldersAreSaidByTheScanAndTheMap) {
  fs::create_directories(dir_.path() / "a");
  fs::create_directories(dir_.path() / "b");
  testsupport::TileParams shifted;
  shifted.left += 830;
  shifted.top += 200;
  testsupport::WriteTile(dir_.path() / "a", "M001001.stb", {});
  // Another name: a file of a known name in another folder counts as moved.
  const std::string copy = testsupport::WriteTile(dir_.path() / "b", "N001001.stb", shifted);
  const std::string db = dir_ / "STBDB.bin";
  // Each folder as the system writes it, so that its names come back so.
  Outcome run = Cli({"--db", db, "scan", dir_.folder() + "a" + platform::kNativeSeparator});
  ASSERT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(run.err, "");
  run = Cli({"--db", db, "scan", dir_.folder() + "b" + platform::kNativeSeparator});
  ASSERT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(run.err,
            "tessary-cli: 1 new tile lies over tiles of another folder; a map there combines both:\n"
            "  " + copy + "\n");

  // 4 km from the first tile's corner: 1259 px square. The copy covers
  // columns 261 or 262 on and rows up to 961 or 962 of the first's 1024:
  // about 762 × 961 px, 46 % of the map.
  run = Cli({"--db", db, "map", "304000", "2786000", "4", "4", dir_ / "m.bmp"});
  ASSERT_EQ(run.exit, 0) << run.err;
  const std::string said = "tessary-cli: tiles of 2 folders overlap on ";
  const size_t at = run.err.find(said);
  ASSERT_NE(at, std::string::npos) << run.err;
  EXPECT_NEAR(std::strtod(run.err.c_str() + at + said.size(), nullptr), 46.2, 0.2) << run.err;
  EXPECT_NE(run.err.find(" of the map, their pixels combined there: " + dir_.folder() + "a" +
                         platform::kNativeSeparator + " " + dir_.folder() + "b" +
                         platform::kNativeSeparator + "\n"),
            std::string::npos)
      << run.err;
  // West of the copy only the first tile: nothing to say.
  run = Cli({"--db", db, "map", "--metres", "304000", "2786000", "500", "4000", dir_ / "m.bmp"});
  ASSERT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(run.err.find("folders overlap"), std::string::npos) << run.err;
}

TEST_F(MapCommand, MalformedOperandsAreUsageErrors) {
  // The rows give no --db because the operands are to be refused whatever the catalogue holds.
  // 2147484 km is 2147484000 m, just past the 32-bit limit of 2147483647; 2147483 km would still
  // fit.
  const std::vector<std::string> cases[] = {
      {"map", "304000", "2786000", "2", "2"},
      {"map", "304000", "2786000", "2", "2", out_, out_ + "2"},
      {"map", "304000", "2786000", "2.5", "2", out_},
      {"map", "304000", "2786000", "2", "0x2", out_},
      {"map", "304000", "2786000", "2", "2", out_, "--feet"},
      {"map", "3040000000", "2786000", "2", "2", out_},
      // Kilometres whose metres do not fit 32 bits are refused, not wrapped.
      {"map", "304000", "2786000", "2147484", "2", out_},
      {"map", "304000", "2786000", "2", "-2147484", out_},
  };
  for (const auto& args : cases) {
    const Outcome run = Cli(args);
    // Arguments 3 and 4 label a failure, so every row needs at least five entries.
    EXPECT_EQ(run.exit, 2) << args[3] << " " << args[4];
    EXPECT_NE(run.err, "");
    EXPECT_FALSE(fs::exists(dir_ / out_));
  }
  // A fraction of a kilometre points to --metres.
  const Outcome fraction = Cli({"map", "304000", "2786000", "2.5", "2", out_});
  // Compared whole, because the advice to use --metres is the point of this message.
  EXPECT_EQ(fraction.err,
            "tessary-cli: map: W must be whole kilometres, not '2.5': give W and H in metres with "
            "--metres (try --help)\n");
}

}  // namespace
