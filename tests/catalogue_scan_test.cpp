#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "catalogue/Catalogue.h"
#include "platform/Path.h"
#include "support/CatalogueSupport.h"
#include "support/TileBuilder.h"

namespace {

using testsupport::MakeRecord;
using testsupport::RecordingHost;
using testsupport::Records;
using testsupport::SetRecords;
using testsupport::TempDir;
using testsupport::WriteSparseTile;
namespace fs = std::filesystem;

std::vector<std::string> Paths(const CTileCatalogue& catalogue) {
  std::vector<std::string> paths;
  for (const STBRecord& r : Records(catalogue)) paths.emplace_back(RecordPath(r));
  return paths;
}

// The catalogue as SaveDatabase writes it.
std::vector<uint8_t> Saved(const std::vector<STBRecord>& records) {
  return testsupport::DatabaseBytes(2, records);
}

class ScanDirectory : public ::testing::Test {
 protected:
  std::string Folder(const std::string& name) {
    fs::create_directories(root_.path() / name);
    return root_.folder() + name + "/";
  }
  std::string db() const { return root_ / "STBDB.bin"; }

  TempDir root_;
  RecordingHost host_;
};

// The report's passed-over files as pairs, to compare with a table.
std::vector<std::pair<std::string, Reason>> PassedOver(const ScanReport& report) {
  std::vector<std::pair<std::string, Reason>> pairs;
  for (const PassedOverFile& file : report.passedOver) pairs.emplace_back(file.path, file.reason);
  return pairs;
}

TEST_F(ScanDirectory, FirstScanAppendsInSortedOrderLinksAndSaves) {
  const std::string tiles = Folder("tiles");
  WriteSparseTile(tiles, "M002001.stb", 3251.0f, 6502.0f);
  WriteSparseTile(tiles, "m001002.STB", 0.0f, 3251.0f);
  WriteSparseTile(tiles, "M001001.stb", 0.0f, 6502.0f);

  CTileCatalogue catalogue(&host_, db());
  ScanReport report;
  ASSERT_EQ(catalogue.ScanDirectory(tiles.c_str(), &report), 1);
  EXPECT_EQ(report.saveReason, Reason::kNone);
  EXPECT_EQ(report.added, 3);
  EXPECT_EQ(Paths(catalogue),
            (std::vector<std::string>{tiles + "M001001.stb", tiles + "m001002.STB",
                                      tiles + "M002001.stb"}));
  const std::vector<STBRecord> r = Records(catalogue);
  EXPECT_EQ(r[0].fLeft, 0.0f);
  EXPECT_EQ(r[0].fTop, 6502.0f);
  EXPECT_EQ(r[0].nRightIndex, 2);
  EXPECT_EQ(r[0].fRight, 3251.0f);
  EXPECT_EQ(r[0].nBelowIndex, 0) << "m001002 is lower case, so not a neighbour";
  EXPECT_EQ(r[1].fTop, 3251.0f);
  EXPECT_EQ(host_.events,
            (std::vector<std::string>{"busy", "count 1", "count 2", "count 3", "idle"}));
  EXPECT_EQ(testsupport::ReadBytes(db()), Saved(r));
}

TEST_F(ScanDirectory, RescanAddsNothingAndLeavesTheArrayAlone) {
  const std::string tiles = Folder("tiles");
  WriteSparseTile(tiles, "M001001.stb", 0.0f, 6502.0f);
  WriteSparseTile(tiles, "M002001.stb", 3251.0f, 6502.0f);
  CTileCatalogue catalogue(&host_, db());
  ASSERT_EQ(catalogue.ScanDirectory(tiles.c_str()), 1);
  const std::vector<STBRecord> before = Records(catalogue);
  const STBRecord* array = catalogue.Records().data();
  fs::remove(db());
  host_.events.clear();

  ASSERT_EQ(catalogue.ScanDirectory(tiles.c_str()), 1);
  EXPECT_EQ(catalogue.Records().data(), array) << "nothing new, so the records did not move";
  EXPECT_EQ(testsupport::FirstDifference(Records(catalogue), before), "");
  EXPECT_EQ(host_.events, (std::vector<std::string>{"busy", "idle"}));
  EXPECT_EQ(testsupport::ReadBytes(db()), Saved(before)) << "rewritten after relinking";
}

TEST_F(ScanDirectory, MovedFilesTakeTheNewPathWithoutBeingOpened) {
  const std::string old = Folder("old");
  WriteSparseTile(old, "M001001.stb", 10.0f, 20.0f);
  WriteSparseTile(old, "M001002.stb", 30.0f, 40.0f);
  CTileCatalogue catalogue(&host_, db());
  ASSERT_EQ(catalogue.ScanDirectory(old.c_str()), 1);
  const std::vector<STBRecord> before = Records(catalogue);

  // The files in the new folder are no tiles at all: a file that were opened
  // would be refused, so keeping the records shows that none was.
  const std::string moved = Folder("new");
  testsupport::WriteBytes(moved + "M001001.stb", {1, 2, 3});
  testsupport::WriteBytes(moved + "m001002.stb", {});
  ASSERT_EQ(catalogue.ScanDirectory(moved.c_str()), 1);
  EXPECT_EQ(Paths(catalogue),
            (std::vector<std::string>{moved + "M001001.stb", moved + "m001002.stb"}));
  const std::vector<STBRecord> after = Records(catalogue);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(after[i].fLeft, before[i].fLeft);
    EXPECT_EQ(after[i].fTop, before[i].fTop);
  }

  // Back in the first folder under other letter case: the path is rewritten
  // again, since the folder differs; a name that differs only in case from
  // the recorded path counts as known and keeps the recorded spelling.
  ASSERT_EQ(catalogue.ScanDirectory(old.c_str()), 1);
  EXPECT_EQ(Paths(catalogue), (std::vector<std::string>{old + "M001001.stb", old + "M001002.stb"}));
  fs::rename(old + "M001002.stb", old + "m001002.STB");
  ASSERT_EQ(catalogue.ScanDirectory(old.c_str()), 1);
  EXPECT_EQ(Paths(catalogue)[1], old + "M001002.stb");
}

TEST_F(ScanDirectory, BadEntriesArePassedOverAndNamedWithTheirReasons) {
  const std::string tiles = Folder("tiles");
  WriteSparseTile(tiles, "M001001.stb", 0.0f, 0.0f);
  WriteSparseTile(tiles, "\xe5\x9c\xb0\xe5\x9c\x96.stb", 5.0f, 6.0f);  // non-ASCII name
  testsupport::WriteBytes(tiles + "M001002.stb", std::vector<uint8_t>(524399));
  testsupport::TileParams topDown;
  topDown.biHeight = -128;
  testsupport::WriteTile(tiles, "M001003.stb", topDown);
  fs::create_directory(tiles + "M001004.stb");
#if !defined(_WIN32)
  fs::create_symlink("M001005.stb", tiles + "M001005.stb");  // a link to itself
  fs::create_symlink("nowhere", tiles + "M001006.stb");
#endif
  testsupport::WriteBytes(tiles + "M001007.stb", {});
  testsupport::WriteBytes(tiles + "M001008.stb", std::vector<uint8_t>(524401));
  testsupport::TileParams wide;
  wide.biWidth = 256;
  testsupport::WriteTile(tiles, "M001009.stb", wide);

  CTileCatalogue catalogue(&host_, db());
  ScanReport report;
  ASSERT_EQ(catalogue.ScanDirectory(tiles.c_str(), &report), 1);
  EXPECT_EQ(Paths(catalogue), (std::vector<std::string>{tiles + "M001001.stb",
                                                        tiles + "\xe5\x9c\xb0\xe5\x9c\x96.stb"}));
  EXPECT_EQ(testsupport::ReadBytes(db()), Saved(Records(catalogue)));
  // Each in the order listed, named by the rule that refused it.
  std::vector<std::pair<std::string, Reason>> passed = {
      {tiles + "M001002.stb", Reason::kTileTooShort},
      {tiles + "M001003.stb", Reason::kTileHeight},
      {tiles + "M001004.stb", Reason::kFileUnreadable},
  };
#if !defined(_WIN32)
  passed.emplace_back(tiles + "M001005.stb", Reason::kFileUnreadable);
  passed.emplace_back(tiles + "M001006.stb", Reason::kFileUnreadable);
#endif
  passed.emplace_back(tiles + "M001007.stb", Reason::kFileEmpty);
  passed.emplace_back(tiles + "M001008.stb", Reason::kTileTooLong);
  passed.emplace_back(tiles + "M001009.stb", Reason::kTileWidth);
  EXPECT_EQ(PassedOver(report), passed);
}

TEST_F(ScanDirectory, OnlyBadFilesStillSaveAnEmptyCatalogue) {
  const std::string tiles = Folder("tiles");
  testsupport::WriteBytes(tiles + "a.stb", {1});
  testsupport::WriteBytes(tiles + "b.stb", {2});
  CTileCatalogue catalogue(&host_, db());
  ASSERT_EQ(catalogue.ScanDirectory(tiles.c_str()), 1);
  EXPECT_EQ(catalogue.Count(), 0);
  EXPECT_EQ(testsupport::ReadBytes(db()), Saved({}));
}

// A folder that gives nothing to scan says why, and changes nothing.
TEST_F(ScanDirectory, NothingListedChangesNothingAndSaysWhy) {
  const std::string empty = Folder("empty");
  testsupport::WriteBytes(empty + "readme.txt", {1});
  const std::string tooLong = root_.folder() + std::string(250, 'x') + "/";
  std::vector<std::pair<std::string, Reason>> folders = {
      {empty, Reason::kScanNoTileFiles},
      {root_.folder() + "missing/", Reason::kScanFolderMissing},
      {empty + "readme.txt/", Reason::kScanNotAFolder},
      {tooLong, Reason::kPathTooLong},
  };
#if !defined(_WIN32)
  const std::string loop = root_.folder() + "loop";
  fs::create_symlink("loop", loop);
  folders.emplace_back(loop + "/", Reason::kScanFolderMissing);  // it leads nowhere
#endif

  CTileCatalogue catalogue(&host_, db());
  SetRecords(catalogue, {MakeRecord("/kept/M001001.stb", 1.0f, 2.0f)});
  const std::vector<STBRecord> before = Records(catalogue);
  for (const auto& [folder, reason] : folders) {
    SCOPED_TRACE(folder);
    host_.events.clear();
    ScanReport report;
    EXPECT_EQ(catalogue.ScanDirectory(folder.c_str(), &report), 0);
    EXPECT_EQ(report.reason, reason);
    EXPECT_EQ(host_.events, (std::vector<std::string>{"busy", "idle"}));
    EXPECT_EQ(testsupport::FirstDifference(Records(catalogue), before), "");
    EXPECT_FALSE(fs::exists(db()));
  }
}

TEST_F(ScanDirectory, TheFolderScannedLastTakesASharedName) {
  const std::string a = Folder("a"), b = Folder("b");
  WriteSparseTile(a, "M001001.stb", 1.0f, 1.0f);
  WriteSparseTile(b, "M001001.stb", 2.0f, 2.0f);
  CTileCatalogue catalogue(&host_, db());
  ASSERT_EQ(catalogue.ScanDirectory(a.c_str()), 1);
  ASSERT_EQ(catalogue.ScanDirectory(b.c_str()), 1);
  EXPECT_EQ(Paths(catalogue), std::vector<std::string>{b + "M001001.stb"});
  EXPECT_EQ(Records(catalogue)[0].fLeft, 1.0f) << "the record moved; its file was not read";
}

TEST_F(ScanDirectory, AFullPathThatWouldNotFitIsPassedOver) {
  // folder + "*.stb" stays within 259 bytes, so the folder is listed; only
  // names that make a full path of 260 bytes or more are passed over.
  const std::string deep = root_.folder() + std::string(249 - root_.folder().size(), 'd') + "/";
  ASSERT_EQ(deep.size(), 250u);
  fs::create_directory(deep);
  WriteSparseTile(deep, "abcde.stb", 1.0f, 1.0f);    // 259 bytes: fits
  WriteSparseTile(deep, "abcdef.stb", 2.0f, 2.0f);   // 260 bytes: passed over
  WriteSparseTile(deep, "M001001.stb", 3.0f, 3.0f);  // 261 bytes, and known elsewhere

  CTileCatalogue catalogue(&host_, db());
  SetRecords(catalogue, {MakeRecord("/elsewhere/M001001.stb", 9.0f, 9.0f)});
  ScanReport report;
  ASSERT_EQ(catalogue.ScanDirectory(deep.c_str(), &report), 1);
  EXPECT_EQ(Paths(catalogue),
            (std::vector<std::string>{"/elsewhere/M001001.stb", deep + "abcde.stb"}))
      << "the known record keeps a path that fits";
  const std::vector<std::pair<std::string, Reason>> passed = {
      {deep + "abcdef.stb", Reason::kPathTooLong}, {deep + "M001001.stb", Reason::kPathTooLong}};
  EXPECT_EQ(PassedOver(report), passed);
}

#if !defined(_WIN32)
// A '\' inside a file name: POSIX only.
// Here a file name may hold a backslash, which the path splitter takes for a
// separator. "x\\M001001.stb" is known by its full path when room is made,
// but the record it matched moves to "M001001.stb" first; the name is then
// new with no room made for it, and waits for the next scan.
TEST_F(ScanDirectory, ANameThatBecomesNewAfterAMoveWaitsForTheNextScan) {
  const std::string tiles = Folder("tiles");
  WriteSparseTile(tiles, "M001001.stb", 1.0f, 1.0f);
  WriteSparseTile(tiles, "x\\M001001.stb", 2.0f, 2.0f);
  CTileCatalogue catalogue(&host_, db());
  SetRecords(catalogue, {MakeRecord(tiles + "x\\M001001.stb", 2.0f, 2.0f)});
  ASSERT_EQ(catalogue.ScanDirectory(tiles.c_str()), 1);
  EXPECT_EQ(Paths(catalogue), std::vector<std::string>{tiles + "M001001.stb"});
  ASSERT_EQ(catalogue.ScanDirectory(tiles.c_str()), 1);
  EXPECT_EQ(Paths(catalogue),
            (std::vector<std::string>{tiles + "M001001.stb", tiles + "x\\M001001.stb"}));
}
#endif

TEST_F(ScanDirectory, AnEmptyFolderTextScansTheCurrentFolder) {
  const std::string tiles = Folder("tiles");
  WriteSparseTile(tiles, "M001001.stb", 1.0f, 1.0f);
  const fs::path before = fs::current_path();
  fs::current_path(tiles);
  CTileCatalogue catalogue(&host_, db());
  const int result = catalogue.ScanDirectory("");
  fs::current_path(before);
  ASSERT_EQ(result, 1);
  EXPECT_EQ(Paths(catalogue), std::vector<std::string>{"M001001.stb"});
}

TEST_F(ScanDirectory, AFailedSaveStillReturnsOneWithTheMergeDone) {
  const std::string tiles = Folder("tiles");
  WriteSparseTile(tiles, "M001001.stb", 1.0f, 1.0f);
  CTileCatalogue catalogue(&host_, root_ / "missing/STBDB.bin");
  ScanReport report;
  ASSERT_EQ(catalogue.ScanDirectory(tiles.c_str(), &report), 1);
  EXPECT_EQ(report.saveReason, Reason::kFolderMissing);
  ASSERT_EQ(catalogue.Count(), 1);
  EXPECT_EQ(Records(catalogue)[0].fRight, 3252.0f) << "linked all the same";
}

// A file at the catalogue's path that does not load as a catalogue is never
// written over: a scan leaves it and saves nothing, unless its owner asked
// for it to be renamed aside first, to the first free ".unreadable" name.
TEST_F(ScanDirectory, AFileThatIsNotACatalogueIsNeverWrittenOver) {
  const std::string tiles = Folder("tiles");
  WriteSparseTile(tiles, "M001001.stb", 1.0f, 1.0f);
  const std::string text = "my notes, not a catalogue";
  const std::vector<uint8_t> notes(text.begin(), text.end());
  const struct {
    const char* what;
    bool setAside;
    std::vector<std::string> taken;  // names beside it that are already there
    Reason saveReason;
    std::string movedTo;  // "" when nothing moved
  } cases[] = {
      {"left alone", false, {}, Reason::kCatalogueInTheWay, ""},
      {"set aside", true, {}, Reason::kNone, "STBDB.bin.unreadable"},
      {"set aside, the first name taken", true, {"STBDB.bin.unreadable"}, Reason::kNone,
       "STBDB.bin.unreadable.2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir place;
    const std::string database = place / "STBDB.bin";
    testsupport::WriteBytes(database, notes);
    for (const std::string& name : c.taken) testsupport::WriteBytes(place / name, {1});
    CTileCatalogue catalogue(nullptr, database);
    Reason why = Reason::kNone;
    ASSERT_EQ(catalogue.LoadDatabase(database.c_str(), nullptr, &why), 0);
    EXPECT_EQ(why, Reason::kCatalogueVersion);
    EXPECT_TRUE(catalogue.UnreadableFileInTheWay());
    catalogue.SetAsideOnSave(c.setAside);
    ScanReport report;
    ASSERT_EQ(catalogue.ScanDirectory(tiles.c_str(), &report), 1);
    EXPECT_EQ(report.saveReason, c.saveReason);
    if (c.movedTo.empty()) {
      EXPECT_EQ(testsupport::ReadBytes(database), notes);
      EXPECT_TRUE(report.setAside.empty());
    } else {
      EXPECT_EQ(report.setAside, place / c.movedTo);
      EXPECT_EQ(testsupport::ReadBytes(place / c.movedTo), notes);
      EXPECT_EQ(testsupport::ReadBytes(database), Saved(Records(catalogue)));
      EXPECT_FALSE(catalogue.UnreadableFileInTheWay());
    }
  }
  // No file at all is nothing in the way: the first scan saves.
  TempDir fresh;
  CTileCatalogue catalogue(nullptr, fresh / "STBDB.bin");
  Reason why = Reason::kNone;
  EXPECT_EQ(catalogue.LoadDatabase((fresh / "STBDB.bin").c_str(), nullptr, &why), 0);
  EXPECT_EQ(why, Reason::kCatalogueMissing);
  EXPECT_FALSE(catalogue.UnreadableFileInTheWay());
}

// Folders of tiles whose names crowd a small grid, in both letter cases and
// with bad files among them, scanned in turn into random catalogues that
// already know some of the names (in the same folder, in another or in no
// folder, under other case, more than once). Every scan must equal the plain
// quadratic merge: result, records, what the host was shown, the saved file.
TEST_F(ScanDirectory, MatchesTheQuadraticMergeOnShuffledCatalogues) {
  std::mt19937 random(11);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const auto tileName = [&]() {
    char name[32];
    // A '\\' inside a name is an ordinary byte to the file system but a
    // separator to the path splitter, so such a record can equal a listed
    // full path without its file name equalling the listed name.
    // Windows takes every '\\' for a separator, so there the names stay plain.
    const bool backslash = pick(6) == 0 && platform::kNativeSeparator == '/';
    std::snprintf(name, sizeof name, "%s%c%03d%03d.%s", backslash ? "x\\" : "",
                  pick(4) == 0 ? 'm' : 'M', pick(4), pick(4), pick(5) == 0 ? "STB" : "stb");
    return std::string(name);
  };
  const std::vector<std::string> folders = {Folder("one"), Folder("Two"), Folder("three"),
                                            root_.folder() + "gone/"};
  for (size_t f = 0; f < 3; ++f) {
    for (int k = 0; k < 14; ++k) {
      const std::string name = tileName();
      if (pick(8) == 0) {
        testsupport::WriteBytes(folders[f] + name, {7});
      } else {
        WriteSparseTile(folders[f], name, static_cast<float>(pick(9000)),
                        static_cast<float>(pick(9000)));
      }
    }
  }

  for (int round = 0; round < 40; ++round) {
    std::vector<STBRecord> records(static_cast<size_t>(pick(25)));
    for (STBRecord& r : records) {
      std::string folder = folders[static_cast<size_t>(pick(4))];
      if (pick(6) == 0) std::transform(folder.begin(), folder.end(), folder.begin(), ::toupper);
      r = MakeRecord(pick(15) == 0 ? "" : folder + tileName(), static_cast<float>(pick(100)),
                     static_cast<float>(pick(100)));
      if (pick(5) == 0) r.nRightIndex = 1 + pick(3);
    }
    for (size_t i = 0; i + 1 < records.size(); ++i) {
      if (pick(6) == 0) records[i + 1] = records[i];  // a duplicate
    }
    std::shuffle(records.begin(), records.end(), random);

    RecordingHost oursHost, refHost;
    const std::string oursDb = root_ / "ours.bin", refDb = root_ / "ref.bin";
    CTileCatalogue ours(&oursHost, oursDb), reference(&refHost, refDb);
    if (!records.empty() || pick(2) == 0) {
      SetRecords(ours, records);
      SetRecords(reference, records);
    }
    for (int scan = 0; scan < 3; ++scan) {
      const std::string& folder = folders[static_cast<size_t>(pick(4))];
      SCOPED_TRACE("round " + std::to_string(round) + ", scan of " + folder);
      fs::remove(oursDb);
      fs::remove(refDb);
      bool refSaved = false;
      ScanReport report;
      ASSERT_EQ(ours.ScanDirectory(folder.c_str(), &report),
                testsupport::ReferenceScanDirectory(reference, folder.c_str(), &refSaved));
      ASSERT_EQ(testsupport::FirstDifference(Records(ours), Records(reference)), "");
      ASSERT_EQ(oursHost.events, refHost.events);
      ASSERT_EQ(fs::exists(oursDb), fs::exists(refDb));
      if (fs::exists(oursDb)) {
        ASSERT_EQ(testsupport::ReadBytes(oursDb), testsupport::ReadBytes(refDb));
        ASSERT_EQ(report.saveReason == Reason::kNone, refSaved);
      }
    }
  }
}

// Folders of hundreds of names, enough that the heads are read by several
// threads: a first scan, then a folder that holds some of the same
// names and many new ones. Both must equal the plain quadratic merge in every
// record, in what the host was shown, in the saved file and in the files
// passed over, named in the order listed.
TEST_F(ScanDirectory, HundredsOfNamesMatchTheQuadraticMergeWithTheirBadFilesInOrder) {
  std::mt19937 random(29);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const auto fill = [&](const std::string& folder, int column, int row) {
    char name[32];
    std::snprintf(name, sizeof name, "%c%03d%03d.%s", pick(5) == 0 ? 'm' : 'M', column, row,
                  pick(4) == 0 ? "STB" : "stb");
    const std::string path = folder + name;
    switch (pick(16)) {
      case 0:
        testsupport::WriteBytes(path, {7});
        break;
      case 1:
        fs::create_directory(path);
        break;
      case 2:
        testsupport::WriteBytes(path, {});
        break;
      case 3:
        WriteSparseTile(folder, name, 0, 0);
        fs::resize_file(path, 524401);
        break;
      default:
        WriteSparseTile(folder, name, 3251.0f * static_cast<float>(column) + pick(3),
                        -3251.0f * static_cast<float>(row) - pick(3));
    }
    return std::string(name);
  };
  const std::string big = Folder("big"), copy = Folder("copy");
  std::vector<std::pair<int, int>> cells;
  for (int c = 0; c < 25; ++c) {
    for (int r = 0; r < 25; ++r) cells.emplace_back(c, r);
  }
  std::shuffle(cells.begin(), cells.end(), random);
  std::vector<std::string> names;
  for (int k = 0; k < 500; ++k) names.push_back(fill(big, cells[k].first, cells[k].second));
  // The copy: 100 of those names (the catalogue's records of them move
  // there, corners unread), and 400 of ground the first folder has not.
  for (int k = 0; k < 100; ++k) WriteSparseTile(copy, names[static_cast<size_t>(pick(500))], 0, 0);
  for (int c = 0; c < 25; ++c) {
    for (int r = 25; r < 41; ++r) fill(copy, c, r);
  }

  RecordingHost oursHost, refHost;
  const std::string oursDb = root_ / "ours.bin", refDb = root_ / "ref.bin";
  CTileCatalogue ours(&oursHost, oursDb), reference(&refHost, refDb);
  for (const std::string& folder : {big, copy}) {
    SCOPED_TRACE("scan of " + folder);
    bool refSaved = false;
    std::vector<PassedOverFile> refPassed;
    ScanReport report;
    ASSERT_EQ(ours.ScanDirectory(folder.c_str(), &report),
              testsupport::ReferenceScanDirectory(reference, folder.c_str(), &refSaved, &refPassed));
    ASSERT_EQ(testsupport::FirstDifference(Records(ours), Records(reference)), "");
    EXPECT_EQ(oursHost.events, refHost.events);
    EXPECT_TRUE(refSaved);
    EXPECT_EQ(report.saveReason, Reason::kNone);
    EXPECT_EQ(testsupport::ReadBytes(oursDb), testsupport::ReadBytes(refDb));
    std::vector<std::pair<std::string, Reason>> expected;
    for (const PassedOverFile& file : refPassed) expected.emplace_back(file.path, file.reason);
    EXPECT_EQ(PassedOver(report), expected);
    EXPECT_GT(expected.size(), 10u);
  }
  EXPECT_GT(ours.Count(), 600);
}

}  // namespace
