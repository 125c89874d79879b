// Dropping a folder's records: which records count as under the folder, the
// links of those left, and the file, which is changed whole or not at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/Forget.h"
#include "support/CatalogueSupport.h"
#include "support/TileBuilder.h"

namespace {

using testsupport::MakeRecord;
using testsupport::TempDir;

std::vector<std::string> Paths(const CTileCatalogue& catalogue) {
  std::vector<std::string> paths;
  for (const STBRecord& r : testsupport::Records(catalogue)) paths.emplace_back(RecordPath(r));
  return paths;
}

TEST(ForgetFolder, DropsTheFolderAndItsSubfoldersComparedWithCase) {
  const std::vector<std::string> all = {
      "/t/a/M001001.stb", "/t/ab/M001001.stb",     "/t/a/sub/M002001.stb", "/t/A/M003001.stb",
      "/t/M004001.stb",   "/t/a\\M005001.stb",     "/t/a/M006001.stb",
  };
  struct Case {
    const char* folder;
    std::vector<std::string> kept;
  };
  const Case cases[] = {
      // The folder and its subfolder go; a sibling whose name begins alike,
      // another case and the parent stay. A '\' ends a folder text too.
      {"/t/a/", {"/t/ab/M001001.stb", "/t/A/M003001.stb", "/t/M004001.stb", "/t/a\\M005001.stb"}},
      {"/t/a\\", {"/t/a/M001001.stb", "/t/ab/M001001.stb", "/t/a/sub/M002001.stb",
                  "/t/A/M003001.stb", "/t/M004001.stb", "/t/a/M006001.stb"}},
      {"/t/", {}},
      {"/elsewhere/", all},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    CTileCatalogue catalogue(nullptr, "");
    std::vector<STBRecord> records;
    for (const std::string& path : all) records.push_back(MakeRecord(path));
    testsupport::SetRecords(catalogue, records);
    EXPECT_EQ(catalogue.ForgetFolder(c.folder), static_cast<int32_t>(all.size() - c.kept.size()));
    EXPECT_EQ(Paths(catalogue), c.kept);
  }
}

TEST(ForgetFolder, LinksWhatIsLeftAfresh) {
  // M001001's east neighbour (index 1, at an odd corner) is forgotten and
  // its south neighbour moves from index 2 to index 1. Linking keeps an
  // index it finds set, so the old east index would survive, now naming the
  // south tile, with the gone tile's edge.
  CTileCatalogue catalogue(nullptr, "");
  testsupport::SetRecords(catalogue, {MakeRecord("/t/M001001.stb", 0.0f, 3251.0f),
                                      MakeRecord("/old/M002001.stb", 3300.0f, 3251.0f),
                                      MakeRecord("/t/M001002.stb", 0.0f, 0.0f)});
  catalogue.LinkNeighbours();
  ASSERT_EQ(catalogue.Records()[0].nRightIndex, 1);
  ASSERT_EQ(catalogue.Records()[0].nBelowIndex, 2);

  EXPECT_EQ(catalogue.ForgetFolder("/old/"), 1);
  CTileCatalogue fresh(nullptr, "");
  testsupport::SetRecords(fresh, {MakeRecord("/t/M001001.stb", 0.0f, 3251.0f),
                                  MakeRecord("/t/M001002.stb", 0.0f, 0.0f)});
  fresh.LinkNeighbours();
  EXPECT_EQ(testsupport::FirstDifference(testsupport::Records(catalogue),
                                         testsupport::Records(fresh)),
            "");
}

TEST(ForgetFolderInFile, SavesOnlyAChangeAndNeverWritesOverWhatIsNoCatalogue) {
  TempDir dir;
  const std::string db = dir / "STBDB.bin";
  const std::vector<uint8_t> two = testsupport::DatabaseBytes(
      1, {MakeRecord("/t/a/M001001.stb", 1.0f, 2.0f), MakeRecord("/t/b/M002001.stb")});
  testsupport::WriteBytes(db, two);

  ForgetOutcome nothing = ForgetFolderInFile(db, "/t/c/");
  EXPECT_EQ(nothing.step, ForgetOutcome::Step::kDone);
  EXPECT_EQ(nothing.forgotten, 0);
  EXPECT_EQ(nothing.kept, 2);
  EXPECT_EQ(testsupport::ReadBytes(db), two) << "nothing dropped, nothing written";

  const ForgetOutcome one = ForgetFolderInFile(db, "/t/b/");
  EXPECT_EQ(one.step, ForgetOutcome::Step::kDone);
  EXPECT_EQ(one.forgotten, 1);
  EXPECT_EQ(one.kept, 1);
  CTileCatalogue saved(nullptr, db);
  ASSERT_EQ(saved.LoadDatabase(db.c_str(), nullptr), 1);
  EXPECT_EQ(Paths(saved), std::vector<std::string>{"/t/a/M001001.stb"});

  // A catalogue that cannot be replaced stays as it was.
  testsupport::WriteBytes(db, two);
  namespace fs = std::filesystem;
  fs::permissions(db, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  const ForgetOutcome unsaved = ForgetFolderInFile(db, "/t/b/");
  EXPECT_EQ(unsaved.step, ForgetOutcome::Step::kSave);
  EXPECT_EQ(unsaved.reason, Reason::kReadOnly);
  EXPECT_EQ(testsupport::ReadBytes(db), two);
  fs::permissions(db, fs::perms::owner_write, fs::perm_options::add);

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    Reason reason;
  };
  const Case refused[] = {
      {"a tile's first bytes", {40, 0, 0, 0, 128, 0, 0, 0, 128, 0, 0, 0, 1, 0}, Reason::kCatalogueVersion},
      {"a short text", {'h', 'i', '\n'}, Reason::kCatalogueTooShort},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    testsupport::WriteBytes(db, c.bytes);
    const ForgetOutcome o = ForgetFolderInFile(db, "/t/a/");
    EXPECT_EQ(o.step, ForgetOutcome::Step::kLoad);
    EXPECT_EQ(o.reason, c.reason);
    EXPECT_EQ(testsupport::ReadBytes(db), c.bytes);
  }
  const ForgetOutcome missing = ForgetFolderInFile(dir / "none.bin", "/t/a/");
  EXPECT_EQ(missing.step, ForgetOutcome::Step::kLoad);
  EXPECT_EQ(missing.reason, Reason::kCatalogueMissing);
  EXPECT_FALSE(std::filesystem::exists(dir / "none.bin"));
}

}  // namespace
