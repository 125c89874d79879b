// The dialog's opening and commands with no toolkit: a fake window and
// settings store, real tile files, a real catalogue and real maps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <memory>
#include <thread>

#include "dialog/Messages.h"
#include "dialog/ReasonText.h"
#include "platform/FileSystem.h"
#include "dialog/FakeDialog.h"
#include "dialog/TessaryCommands.h"
#include "dialog/LibraryDatum.h"
#include "dialog/resource.h"
#include "support/CatalogueSupport.h"
#include "support/Program.h"
#include "support/TileBuilder.h"

namespace {

using dialogtest::FakeSettings;
using dialogtest::FakeView;
using Strings = std::vector<std::string>;

const Strings kMapSettingsInOrder = {"Dialog/TopoFile", "Dialog/X1",     "Dialog/Y1",
                                     "Dialog/Width",    "Dialog/Height", "Dialog/Calibration"};
// The box after a save: IDS_SAVED's text, then the full path written.
std::string Saved(const std::string& path) {
  return "text " + std::string(MessageText(IDS_SAVED)) + "\n" + path;
}
// IDS_NO_MAP's text, then where the tiles of OpenReady's library (two by
// two from X 304000, Y 2786000) lie.
const std::string kNoMap = "text " + std::string(MessageText(IDS_NO_MAP)) +
                           "\n圖檔資料庫的地形圖都在 X 304000 至 310502, Y 2779498 至 2786000 公尺之內.";
const std::string kEndOk = "end " + std::to_string(IDOK);
const std::string kEndCancel = "end " + std::to_string(IDCANCEL);

std::string WriteTileAt(const std::string& folder, const std::string& name, float left, float top) {
  testsupport::TileParams params;
  params.left = left;
  params.top = top;
  return testsupport::WriteTile(folder, name, params);
}

class CommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tiles = MakeFolder("tiles");
    // Three tiles around the default rectangle.
    WriteTileAt(tiles, "M001001.stb", 304000, 2786000);
    WriteTileAt(tiles, "M002001.stb", 307251, 2786000);
    WriteTileAt(tiles, "M001002.stb", 304000, 2782749);
    out = MakeFolder("out");
  }

  std::string MakeFolder(const std::string& name) {
    std::filesystem::create_directories(dir.path() / name);
    return dir.folder() + name + "/";
  }
  std::string Database() const { return dir / "STBDB.bin"; }

  // A fresh window on the same settings and catalogue file (a restart),
  // opened.
  CTessaryCommands& Open() {
    commands.reset();
    view = FakeView();
    commands = std::make_unique<CTessaryCommands>(view, settings, Database());
    commands->OnInitDialog();
    return *commands;
  }

  // Opened, the library catalogued by the folder command, the output field
  // naming `name` in the output folder, and the logs emptied.
  CTessaryCommands& OpenReady(const std::string& name) {
    Open();
    view.answers = {tiles + "any.stb"};
    commands->OnChooseFolder();
    view.fields[IDC_TOPO_FILE] = out + name;
    view.log.clear();
    settings.writes.clear();
    return *commands;
  }

  std::string Field(int nId) const { return view.GetItemText(nId); }

  testsupport::TempDir dir;
  std::string tiles;
  std::string out;
  FakeView view;
  FakeSettings settings;
  std::unique_ptr<CTessaryCommands> commands;
};

// ---- opening ----

TEST_F(CommandsTest, FirstRunShowsTheDefaults) {
  Open();
  EXPECT_EQ(Field(IDC_STB_DIR), "");
  EXPECT_EQ(Field(IDC_TOPO_FILE), "");
  EXPECT_EQ(Field(IDC_STB_COUNT), "0");
  EXPECT_EQ(Field(IDC_DIR_LIST), "");
  EXPECT_EQ(Field(IDC_X1), "304000");
  EXPECT_EQ(Field(IDC_Y1), "2786000");
  EXPECT_EQ(Field(IDC_WIDTH), "2");
  EXPECT_EQ(Field(IDC_HEIGHT), "2");
  EXPECT_FALSE(view.IsChecked(IDC_CALIBRATION));
  EXPECT_TRUE(settings.writes.empty());
  EXPECT_TRUE(view.log.empty());
}

TEST_F(CommandsTest, RememberedValuesAreRestored) {
  settings.texts = {{"Dialog/TopoDir", "/maps/地形/"}, {"Dialog/TopoFile", "/out/a.bmp"}};
  settings.numbers = {
      {"Dialog/X1", -3000}, {"Dialog/Y1", 12}, {"Dialog/Width", 7}, {"Dialog/Height", -1},
      {"Dialog/Calibration", 1}};
  Open();
  EXPECT_EQ(Field(IDC_STB_DIR), "/maps/地形/");
  EXPECT_EQ(Field(IDC_TOPO_FILE), "/out/a.bmp");
  EXPECT_EQ(Field(IDC_X1), "-3000");
  EXPECT_EQ(Field(IDC_Y1), "12");
  EXPECT_EQ(Field(IDC_WIDTH), "7");
  EXPECT_EQ(Field(IDC_HEIGHT), "-1");
  EXPECT_TRUE(view.IsChecked(IDC_CALIBRATION));
}

TEST_F(CommandsTest, OpeningShowsTheCatalogueAndDropsVanishedFiles) {
  const std::string other = MakeFolder("other");
  const std::string kept = WriteTileAt(other, "M003001.stb", 310502, 2786000);
  testsupport::WriteBytes(Database(),
                          testsupport::DatabaseBytes(
                              2, {testsupport::MakeRecord(tiles + "M001001.stb", 304000, 2786000),
                                  testsupport::MakeRecord(out + "gone.stb", 0, 0),
                                  testsupport::MakeRecord(kept, 310502, 2786000)}));
  const std::vector<uint8_t> before = testsupport::ReadBytes(Database());
  Open();
  EXPECT_EQ(Field(IDC_STB_COUNT), "2");
  EXPECT_EQ(Field(IDC_DIR_LIST), tiles + " + " + other + " + ");
  // Only a scan writes the catalogue file.
  EXPECT_EQ(testsupport::ReadBytes(Database()), before);
}

// A catalogue file that does not load: the dialog starts empty and says so,
// and the first scan renames the file aside before it saves, and says where.
TEST_F(CommandsTest, RefusedCatalogueIsSaidAndSetAsideBeforeTheFirstSave) {
  const std::vector<uint8_t> refused = {3, 0, 0, 0, 0, 0, 0, 0, 32, 1, 0, 0};
  testsupport::WriteBytes(Database(), refused);
  testsupport::WriteBytes(Database() + ".unreadable", {1});
  Open();
  EXPECT_EQ(Field(IDC_STB_COUNT), "0");
  EXPECT_EQ(Field(IDC_DIR_LIST), "");
  EXPECT_EQ(view.Shown(),
            Strings{"text 圖檔資料庫無法讀取: 不是圖檔資料庫.\n" + Database() +
                    "\n目前的圖檔資料庫是空的. 第一次選擇目錄時, 原本的檔案會改名保留, 不會被覆蓋."});
  EXPECT_EQ(testsupport::ReadBytes(Database()), refused);

  view.log.clear();
  view.answers = {tiles + "any.stb"};
  commands->OnChooseFolder();
  const std::string aside = Database() + ".unreadable.2";
  EXPECT_EQ(view.Shown(), Strings{"text 原本的圖檔資料庫無法讀取, 已改名保留為:\n" + aside});
  EXPECT_EQ(testsupport::ReadBytes(aside), refused);
  EXPECT_EQ(testsupport::ReadBytes(Database()).at(0), 2);
  EXPECT_EQ(Field(IDC_STB_COUNT), "3");
}

// A version-1 catalogue is brought up to date from the remembered folder,
// under the wait cursor, and the count shown is the one after that scan.
TEST_F(CommandsTest, VersionOneCatalogueRescansTheRememberedFolder) {
  testsupport::WriteBytes(
      Database(), testsupport::DatabaseBytes(
                      1, {testsupport::MakeRecord(tiles + "M001001.stb", 304000, 2786000)}));
  settings.texts["Dialog/TopoDir"] = tiles;
  Open();
  EXPECT_EQ(Field(IDC_STB_COUNT), "3");
  EXPECT_EQ(Field(IDC_DIR_LIST), tiles + " + ");
  EXPECT_EQ(commands->Catalogue().Count(), 3);
  EXPECT_EQ(testsupport::ReadBytes(Database()).at(0), 2);  // saved as version 2
  EXPECT_TRUE(settings.writes.empty());                    // the folder is not stored again
  EXPECT_EQ(view.log.front(), "wait on");
  EXPECT_EQ(view.log.back(), "wait off");
  EXPECT_EQ(view.waitDepth, 0);
}

TEST_F(CommandsTest, VersionOneCatalogueWithoutRememberedFolderStillOpens) {
  testsupport::WriteBytes(
      Database(), testsupport::DatabaseBytes(
                      1, {testsupport::MakeRecord(tiles + "M001001.stb", 304000, 2786000)}));
  Open();
  EXPECT_EQ(Field(IDC_STB_DIR), "");
  EXPECT_EQ(Field(IDC_STB_COUNT), std::to_string(commands->Catalogue().Count()));
  EXPECT_EQ(Field(IDC_X1), "304000");
  EXPECT_EQ(view.waitDepth, 0);
}

// ---- choose folder ----

TEST_F(CommandsTest, ChooseFolderScansRemembersAndShowsTheGrowingCount) {
  Open();
  view.answers = {tiles + "any.stb"};
  commands->OnChooseFolder();

  ASSERT_EQ(view.requests.size(), 1u);
  const FileChooserRequest& r = view.requests[0];
  EXPECT_EQ(r.mode, FileChooserRequest::Mode::kOpen);
  ASSERT_EQ(r.filters.size(), 1u);
  EXPECT_EQ(r.filters[0].label, "Topo Data Files (*.stb)");
  EXPECT_EQ(r.filters[0].pattern, "*.stb");
  EXPECT_EQ(r.defaultExtension, "");
  EXPECT_EQ(r.startFolder, "");  // the empty folder field

  EXPECT_EQ(Field(IDC_STB_DIR), tiles);
  EXPECT_EQ(Field(IDC_STB_COUNT), "3");
  EXPECT_EQ(Field(IDC_DIR_LIST), tiles + " + ");
  EXPECT_EQ(settings.writes, Strings{"Dialog/TopoDir"});
  EXPECT_EQ(settings.texts["Dialog/TopoDir"], tiles);
  EXPECT_EQ(testsupport::ReadBytes(Database()).at(0), 2);
  // The count grew under the wait cursor, which is down again; no message.
  EXPECT_EQ(view.log, (Strings{"wait on", "count 1", "count 2", "count 3", "wait off"}));
}

// The files a scan passed over, with their reasons, in one box of at most
// twenty lines; a catalogue that could not be saved, with its reason.
TEST_F(CommandsTest, ChooseFolderSaysWhatWasPassedOverAndWhatWasNotSaved) {
  const std::string bad = MakeFolder("bad");
  WriteTileAt(bad, "M009009.stb", 0, 0);
  for (int i = 0; i < 23; ++i) {
    testsupport::WriteBytes(bad + "M0100" + (i < 10 ? "0" : "") + std::to_string(i) + ".stb", {1});
  }
  Open();
  view.answers = {bad + "any.stb"};
  commands->OnChooseFolder();
  const Strings shown = view.Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].rfind("text 以下檔案沒有加入圖檔資料庫:\n" + bad +
                               "M010000.stb: 不是 STB 地形圖檔 (短於 524400 位元組).\n",
                           0),
            0u)
      << shown[0];
  EXPECT_EQ(std::count(shown[0].begin(), shown[0].end(), '\n'), 21);
  EXPECT_EQ(shown[0].substr(shown[0].rfind('\n') + 1), "還有 3 個檔案.");
  EXPECT_EQ(Field(IDC_STB_COUNT), "1");

  // A catalogue whose folder has gone cannot be saved: said, with the reason.
  commands.reset();
  view = FakeView();
  const std::string lost = dir / "gone/STBDB.bin";
  commands = std::make_unique<CTessaryCommands>(view, settings, lost);
  commands->OnInitDialog();
  view.answers = {tiles + "any.stb"};
  commands->OnChooseFolder();
  EXPECT_EQ(view.Shown(), Strings{"text 圖檔資料庫沒有存檔: 目錄不存在.\n" + lost});
}

TEST_F(CommandsTest, ChooseFolderStartsInTheShownFolderCutToAPath) {
  Open();
  std::string longFolder = "/";
  for (int i = 0; i < 300; ++i) longFolder += "圖";  // 3 bytes each
  view.fields[IDC_STB_DIR] = longFolder;
  commands->OnChooseFolder();  // no answer: cancelled
  ASSERT_EQ(view.requests.size(), 1u);
  const std::string& start = view.requests[0].startFolder;
  EXPECT_EQ(start.size(), 1u + 86 * 3);  // whole characters within 259 bytes
  EXPECT_EQ(longFolder.compare(0, start.size(), start), 0);
  EXPECT_EQ(Field(IDC_STB_DIR), longFolder);  // cancelled: unchanged
}

TEST_F(CommandsTest, ChooseFolderWithoutTilesSaysSoAndChangesOnlyTheFolderField) {
  OpenReady("unused.bmp");
  const std::string empty = MakeFolder("empty");
  view.answers = {empty + "x.stb"};
  commands->OnChooseFolder();
  EXPECT_EQ(view.requests.back().startFolder, tiles);
  EXPECT_EQ(Field(IDC_STB_DIR), empty);
  EXPECT_EQ(Field(IDC_STB_COUNT), "3");
  EXPECT_EQ(Field(IDC_DIR_LIST), tiles + " + ");
  EXPECT_EQ(view.Shown(), Strings{"text 沒有加入任何地形圖檔: 目錄裡沒有 .stb 地形圖檔.\n" + empty});
  EXPECT_TRUE(settings.writes.empty());
  EXPECT_EQ(settings.texts["Dialog/TopoDir"], tiles);
}

TEST_F(CommandsTest, ChooseFolderBeyondThePathLimitsIsRefused) {
  // 83 three-byte characters and "/" make 250 bytes of directory.
  std::string base = "/";
  for (int i = 0; i < 83; ++i) base += "圖";
  const struct {
    std::string folder;
    bool fits;
  } cases[] = {{base + "/abcd/", false}, {base + "/abc/", true}};
  for (const auto& c : cases) {
    Open();
    view.answers = {c.folder + "x.stb"};
    commands->OnChooseFolder();
    EXPECT_EQ(Field(IDC_STB_DIR), c.fits ? c.folder : "") << c.folder.size();
  }
}

TEST_F(CommandsTest, CancelledFolderChooserChangesNothing) {
  Open();
  view.answers = {std::nullopt};
  commands->OnChooseFolder();
  EXPECT_EQ(Field(IDC_STB_DIR), "");
  EXPECT_EQ(Field(IDC_STB_COUNT), "0");
  EXPECT_TRUE(settings.writes.empty());
  EXPECT_FALSE(std::filesystem::exists(Database()));
}

// ---- choose file ----

// The save chooser offers a bitmap and a printed sheet, starting with the
// type the field names already.
TEST_F(CommandsTest, ChooseFileOffersEveryKindOfMapAndTakesThePath) {
  const struct {
    const char* current;
    size_t selected;
    const char* extension;
  } cases[] = {
      {"/maps/old.bmp", 0, "bmp"},
      {"", 0, "bmp"},
      {"/maps/old.Pdf", 1, "pdf"},
      {"/maps/old.png", 2, "png"},
      {"/maps/garmin.KMZ", 3, "kmz"},
      {"/maps/old.jpg", 0, "bmp"},
  };
  for (const auto& c : cases) {
    Open();
    view.fields[IDC_TOPO_FILE] = c.current;
    view.answers = {"/maps/new.pdf"};
    commands->OnChooseFile();
    ASSERT_EQ(view.requests.size(), 1u);
    const FileChooserRequest& r = view.requests[0];
    EXPECT_EQ(r.mode, FileChooserRequest::Mode::kSave);
    ASSERT_EQ(r.filters.size(), 4u);
    EXPECT_EQ(r.filters[0].label, "Windows Bitmap Files (*.bmp)");
    EXPECT_EQ(r.filters[0].pattern, "*.bmp");
    EXPECT_EQ(r.filters[1].label, "PDF Files (*.pdf)");
    EXPECT_EQ(r.filters[1].pattern, "*.pdf");
    EXPECT_EQ(r.filters[2].label, "PNG Files (*.png)");
    EXPECT_EQ(r.filters[2].pattern, "*.png");
    EXPECT_EQ(r.filters[3].label, "Garmin Custom Maps (*.kmz)");
    EXPECT_EQ(r.filters[3].pattern, "*.kmz");
    EXPECT_EQ(r.selectedFilter, c.selected) << c.current;
    EXPECT_EQ(r.defaultExtension, c.extension) << c.current;
    EXPECT_EQ(r.startFolder, c.current);
    EXPECT_EQ(Field(IDC_TOPO_FILE), "/maps/new.pdf");
    EXPECT_TRUE(settings.writes.empty());  // only a save remembers it
  }
}

TEST_F(CommandsTest, ChooseFileRefusesAPathBeyondTheLimitAndCancelKeepsTheField) {
  Open();
  view.fields[IDC_TOPO_FILE] = "/maps/old.bmp";
  view.answers = {"/" + std::string(255, 'a') + ".bmp", std::nullopt};
  commands->OnChooseFile();
  EXPECT_EQ(Field(IDC_TOPO_FILE), "/maps/old.bmp");
  commands->OnChooseFile();
  EXPECT_EQ(Field(IDC_TOPO_FILE), "/maps/old.bmp");
}

// ---- auto name ----

TEST_F(CommandsTest, AutoNameBuildsTheNameFromTheRectangle) {
  const struct {
    const char* path;
    const char* x;
    const char* y;
    const char* w;
    const char* h;
    const char* named;
  } cases[] = {
      // The name's rule has its table in auto_name_test; here, that the
      // fields reach it, as the dialog reads them (text without a number is 0).
      {"/m/a.bmp", "5999", "12999", "10", "3", "/m/00510K00123K.bmp"},
      {"/m/a.bmp", "304000", "2786000", "wide", "2", "/m/3040K27862K.bmp"},
      {"/m/sheet.PDF", "304000", "2786000", "2", "2", "/m/3042K27862K.PDF"},  // a sheet stays one
  };
  for (const auto& c : cases) {
    Open();
    view.fields[IDC_TOPO_FILE] = c.path;
    view.fields[IDC_X1] = c.x;
    view.fields[IDC_Y1] = c.y;
    view.fields[IDC_WIDTH] = c.w;
    view.fields[IDC_HEIGHT] = c.h;
    commands->OnAutoName();
    EXPECT_EQ(Field(IDC_TOPO_FILE), c.named) << c.path;
    EXPECT_TRUE(settings.writes.empty());
    EXPECT_TRUE(view.log.empty());
  }
}

TEST_F(CommandsTest, AutoNameBeyondThePathLimitsLeavesTheFieldAndSavesNothing) {
  // Which paths pass is auto_name_test's table; here, what a refusal does.
  const std::string path = "/" + std::string(254, 'd') + "/a.bmp";  // a folder of 256 bytes
  OpenReady("unused.bmp");
  view.fields[IDC_TOPO_FILE] = path;
  commands->OnAutoName();
  EXPECT_EQ(Field(IDC_TOPO_FILE), path);
  // Auto name and save is refused as a whole: nothing saved under the old name.
  commands->OnAutoNameSave();
  EXPECT_EQ(Field(IDC_TOPO_FILE), path);
  EXPECT_TRUE(settings.writes.empty());
  EXPECT_TRUE(view.log.empty());
}

// ---- save, auto name and save, save and exit, cancel ----

TEST_F(CommandsTest, SaveWritesTheMapThenTheFiveSettingsInOrderAndSaysSo) {
  OpenReady("map.bmp");
  view.fields[IDC_X1] = " 305000";
  commands->OnSave();
  EXPECT_TRUE(std::filesystem::exists(out + "map.bmp"));
  EXPECT_EQ(settings.writes, kMapSettingsInOrder);
  EXPECT_EQ(view.Shown(), Strings{Saved(out + "map.bmp")});

  // The next start shows what was saved; the size stays in kilometres.
  Open();
  EXPECT_EQ(Field(IDC_TOPO_FILE), out + "map.bmp");
  EXPECT_EQ(Field(IDC_X1), "305000");
  EXPECT_EQ(Field(IDC_WIDTH), "2");
}

// The check box adds OziExplorer's calibration beside a bitmap or PNG, and
// a Garmin custom map needs the library's datum like the calibration does.
TEST_F(CommandsTest, TheCalibrationBoxAndTheGarminMapFollowTheLibrarysDatum) {
  OpenReady("map.png");
  view.SetChecked(IDC_CALIBRATION, true);
  commands->OnSave();  // no datum yet: nothing is written
  EXPECT_FALSE(std::filesystem::exists(out + "map.png"));
  ASSERT_EQ(view.Shown().size(), 1u);
  EXPECT_NE(view.Shown()[0].find("大地基準"), std::string::npos) << view.Shown()[0];

  ASSERT_TRUE(commands->SetDatum(LibraryDatum{true, geo::Datum::kTwd97}));
  view.log.clear();
  commands->OnSave();
  EXPECT_TRUE(std::filesystem::exists(out + "map.png"));
  EXPECT_TRUE(std::filesystem::exists(out + "map.map"));
  EXPECT_EQ(settings.numbers["Dialog/Calibration"], 1);

  view.fields[IDC_TOPO_FILE] = out + "garmin.kmz";
  view.log.clear();
  commands->OnSave();
  EXPECT_TRUE(std::filesystem::exists(out + "garmin.kmz"));
  EXPECT_FALSE(std::filesystem::exists(out + "garmin.map"));  // the box is for images
  EXPECT_EQ(view.Shown(), Strings{Saved(out + "garmin.kmz")});
}

TEST_F(CommandsTest, AFailedSettingsWriteStillReportsTheSavedMap) {
  OpenReady("map.bmp");
  settings.failWrites = true;
  commands->OnSave();
  EXPECT_EQ(settings.writes, kMapSettingsInOrder);
  EXPECT_EQ(view.Shown(), Strings{Saved(out + "map.bmp")});
}

TEST_F(CommandsTest, AutoNameAndSaveSavesUnderTheNewName) {
  OpenReady("old.bmp");
  commands->OnAutoNameSave();
  const std::string named = out + "3042K27862K.bmp";
  EXPECT_EQ(Field(IDC_TOPO_FILE), named);
  EXPECT_TRUE(std::filesystem::exists(named));
  EXPECT_FALSE(std::filesystem::exists(out + "old.bmp"));
  EXPECT_EQ(settings.writes, kMapSettingsInOrder);
  EXPECT_EQ(settings.texts["Dialog/TopoFile"], named);
  EXPECT_EQ(view.Shown(), Strings{Saved(named)});
}

// A name ending in .pdf, in any case, prints a sheet: byte for byte the one
// tessary-cli prints with the options that section "Print" names, or with
// the defaults where a stored value is not one a sheet takes. The save
// reports and remembers as for a bitmap.
TEST_F(CommandsTest, APdfNamePrintsTheSheetTheSettingsDescribe) {
  const struct {
    const char* name;
    const char* paper;  // null: not stored
    const char* orientation;
    int32_t scale;  // 0: not stored
    const char* datum;
    Strings cliOptions;
    int32_t magneticLines = 0;  // 0: not stored
  } cases[] = {
      {"map.pdf", nullptr, nullptr, 0, nullptr, {}},
      {"Map.PDF", "A3", "landscape", 50000, "TWD97",
       {"--paper", "a3", "--orientation", "landscape", "--scale", "50000", "--datum", "twd97"}},
      {"map.pdf", "A5", "sideways", 4999, "wgs84", {}},  // none valid: the defaults
      {"map.pdf", "letter", nullptr, 100001, "twd67", {"--paper", "letter", "--datum", "twd67"}},
      {"map.pdf", nullptr, nullptr, 0, "twd97", {"--datum", "twd97", "--magnetic-lines"}, 1},
      {"map.pdf", nullptr, nullptr, 0, "twd97", {"--datum", "twd97"}, 2},  // not 0 or 1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + (c.paper ? c.paper : "-"));
    settings.texts.clear();
    settings.numbers.clear();
    if (c.paper) settings.texts["Print/Paper"] = c.paper;
    if (c.orientation) settings.texts["Print/Orientation"] = c.orientation;
    if (c.scale) settings.numbers["Print/Scale"] = c.scale;
    if (c.datum) settings.texts["Print/Datum"] = c.datum;
    if (c.magneticLines) settings.numbers["Print/MagneticLines"] = c.magneticLines;
    OpenReady(c.name);
    const std::string path = out + c.name;
    std::filesystem::remove(path);
    commands->OnSave();
    EXPECT_EQ(view.Shown(), Strings{Saved(path)});
    EXPECT_EQ(settings.writes, kMapSettingsInOrder);

    const std::string reference = out + "reference.pdf";
    Strings args = {"--db", Database(), "map", "304000", "2786000", "2", "2", reference};
    args.insert(args.end(), c.cliOptions.begin(), c.cliOptions.end());
    ASSERT_EQ(testsupport::RunProgram(TESSARY_CLI, args, dir.path()).exit, 0);
    const std::vector<uint8_t> sheet = testsupport::ReadBytes(path);
    ASSERT_GT(sheet.size(), 5u);
    EXPECT_EQ(std::string(sheet.begin(), sheet.begin() + 5), "%PDF-");
    EXPECT_EQ(sheet, testsupport::ReadBytes(reference));
  }
}

// What the print cannot draw without the library's datum is refused by the
// same rules as on the command line, and nothing is written.
TEST_F(CommandsTest, APrintThatNeedsTheDatumIsRefusedWithoutIt) {
  const struct {
    const char* grid;
    int32_t magneticLines;
    const char* says;
  } cases[] = {
      {"both", 0, "另一個大地基準的方格需要先指定圖庫的大地基準"},
      {"km", 1, "磁北線需要先指定圖庫的大地基準"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.grid);
    settings.texts.clear();
    settings.numbers.clear();
    settings.texts["Print/Grid"] = c.grid;
    settings.numbers["Print/MagneticLines"] = c.magneticLines;
    OpenReady("refused.pdf");
    const std::string path = out + "refused.pdf";
    commands->OnSave();
    const Strings shown = view.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find(std::string("地圖沒有存檔: ") + c.says), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find("\n" + path), std::string::npos) << shown[0];
    EXPECT_FALSE(std::filesystem::exists(path));
  }
}

// A track that runs beyond the rectangle is cut at a print's frame, and the
// saved box says so; a bitmap draws no track and says nothing of it.
TEST_F(CommandsTest, ATrackBeyondThePrintIsSaidAfterTheSave) {
  geo::Track track;
  track.lines = {{{304500, 2785500}, {320000, 2785500}}};  // far east of the 2 km map
  for (const char* name : {"cut.pdf", "cut.bmp"}) {
    SCOPED_TRACE(name);
    OpenReady(name);
    commands->SetTrack(track, "walk.gpx");
    commands->OnSave();
    const bool print = std::string(name).ends_with(".pdf");
    EXPECT_EQ(view.Shown(),
              Strings{Saved(out + name) +
                      (print ? "\n\nGPS 航跡超出地圖的範圍, 圖紙上的航跡在圖框處截斷." : "")});
  }
}

// Tiles that could not be read, and the share of the map they leave empty,
// follow the saved text; save and exit says the same before it ends.
TEST_F(CommandsTest, SavedBoxNamesSkippedTilesAndTheEmptyShare) {
  for (int button : {IDC_SAVE, IDOK}) {
    OpenReady("holes.bmp");
    view.fields[IDC_WIDTH] = "4";  // into the tile east of the first
    testsupport::WriteBytes(tiles + "M002001.stb", {1});
    ASSERT_TRUE(commands->OnCommand(button));
    const Strings shown = view.Shown();
    ASSERT_GE(shown.size(), 1u);
    EXPECT_EQ(shown[0], Saved(out + "holes.bmp") + "\n\n無法讀取, 略過的地形圖檔:\n" + tiles +
                            "M002001.stb: 不是 STB 地形圖檔 (短於 524400 位元組).\n\n地圖有 18.7% "
                            "沒有地形圖檔涵蓋, 以第一個顏色填滿.");
    if (button == IDOK) {
      EXPECT_EQ(shown, (Strings{shown[0], kEndOk}));
    }
    WriteTileAt(tiles, "M002001.stb", 307251, 2786000);
  }
}

// A second edition of a tile, 830 m east and 200 m north, in another folder:
// choosing that folder names it, and the saved box says which folders the
// map combined and on how much of it.
TEST_F(CommandsTest, OverlappingFoldersAreSaidAfterChoosingAndAfterSaving) {
  OpenReady("both.bmp");
  const std::string copy = MakeFolder("copy");
  const std::string shifted = WriteTileAt(copy, "N001001.stb", 304830, 2786200);
  view.answers = {copy + "any.stb"};
  commands->OnChooseFolder();
  EXPECT_EQ(view.Shown(),
            Strings{"text 以下新加入的地形圖檔與其他目錄的圖檔重疊, 產生的地圖會把兩者合併:\n" +
                    shifted});
  view.log.clear();
  ASSERT_TRUE(commands->OnCommand(IDC_SAVE));
  const Strings shown = view.Shown();
  ASSERT_EQ(shown.size(), 1u);
  const std::string said = "\n\n地圖有 ";
  const size_t at = shown[0].find(said);
  ASSERT_NE(at, std::string::npos) << shown[0];
  // The 629 px square map from the first tile's corner: the copy covers
  // its columns from 830 m × 1024 / 3251 = 261 on, every row of it.
  EXPECT_NEAR(std::strtod(shown[0].c_str() + at + said.size(), nullptr), 58.5, 0.1) << shown[0];
  EXPECT_NE(shown[0].find("% 由不同目錄的地形圖檔重疊組成, 兩者的像素合併在一起. 這些目錄是:\n" +
                          tiles + "\n" + copy),
            std::string::npos)
      << shown[0];
}

// An empty output name: save and save-and-exit ask for a name; auto name and
// save names the map itself. A name without a folder, typed or automatic,
// goes into the user's documents folder, never the working folder.
TEST_F(CommandsTest, AnEmptyOrBareNameGoesToTheDocumentsFolder) {
#if !defined(_WIN32)
  const std::string documents = MakeFolder("documents");
  ::setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
#endif
  std::string folder;
  ASSERT_TRUE(platform::UserDocumentsFolder(&folder));
  const std::string inDocuments = platform::JoinPath(folder, "3042K27862K.bmp");
  const std::string bare = platform::JoinPath(folder, "bare.bmp");
  const struct {
    const char* typed;
    int button;
    Strings shown;
    std::string written;  // "" for none
  } cases[] = {
      {"", IDC_SAVE, {std::string("text ") + kNameTheMapFirst}, ""},
      {"", IDOK, {std::string("text ") + kNameTheMapFirst}, ""},
      {"", IDC_AUTO_NAME_SAVE, {Saved(inDocuments)}, inDocuments},
      {"bare.bmp", IDC_SAVE, {Saved(bare)}, bare},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    OpenReady("");
    view.fields[IDC_TOPO_FILE] = c.typed;
    ASSERT_TRUE(commands->OnCommand(c.button));
    EXPECT_EQ(view.Shown(), c.shown);
    if (!c.written.empty()) {
      EXPECT_TRUE(std::filesystem::exists(c.written));
      EXPECT_EQ(Field(IDC_TOPO_FILE), c.written);
      EXPECT_EQ(settings.texts["Dialog/TopoFile"], c.written);
      std::filesystem::remove(c.written);
    } else {
      EXPECT_TRUE(settings.writes.empty());
    }
  }
  EXPECT_FALSE(std::filesystem::exists("3042K27862K"));
  EXPECT_FALSE(std::filesystem::exists("3042K27862K.bmp"));
#if !defined(_WIN32)
  ::unsetenv("XDG_DOCUMENTS_DIR");
#endif
}

TEST_F(CommandsTest, SaveAndExitEndsWithOkAndWritesTheSameSettingsWithoutAMessage) {
  OpenReady("exit.bmp");
  commands->OnOK();
  EXPECT_TRUE(std::filesystem::exists(out + "exit.bmp"));
  EXPECT_EQ(settings.writes, kMapSettingsInOrder);
  EXPECT_EQ(view.Shown(), Strings{kEndOk});
}

TEST_F(CommandsTest, CancelEndsWithoutWritingAnything) {
  OpenReady("cancel.bmp");
  commands->OnCancel();
  EXPECT_EQ(view.Shown(), Strings{kEndCancel});
  EXPECT_FALSE(std::filesystem::exists(out + "cancel.bmp"));
  EXPECT_TRUE(settings.writes.empty());
}

// A map that cannot be made leaves the settings as they were, save and exit
// stays open, and one box says why: IDS_NO_MAP when no tile could be used,
// else the reason in the commands' own words.
TEST_F(CommandsTest, FailedMapLeavesTheSettingsUntouchedAndSaysWhy) {
  const std::string kTooLarge = "text 地圖沒有存檔: 圖幅的寬或高太大, 最多 2147483 公里.";
  const struct {
    int field;
    const char* text;
    int button;
    std::string shown;
  } cases[] = {
      // Letters read as 0: a map of no area, said as such.
      {IDC_WIDTH, "wide", IDC_SAVE, "text 地圖沒有存檔: 圖幅的寬和高必須大於 0 公里."},
      {IDC_HEIGHT, "0", IDOK, "text 地圖沒有存檔: 圖幅的寬和高必須大於 0 公里."},
      {IDC_WIDTH, "-2", IDC_SAVE, "text 地圖沒有存檔: 圖幅的寬和高必須大於 0 公里."},
      {IDC_X1, "400000", IDC_SAVE, kNoMap},  // off the tiles: IDS_NO_MAP and where they are
      {IDC_X1, "400000", IDOK, kNoMap},
      // 2147484 km is more metres than 32 bits hold: refused, never wrapped.
      {IDC_WIDTH, "2147484", IDC_SAVE, kTooLarge},
      {IDC_WIDTH, "-2147484", IDOK, kTooLarge},
      {IDC_HEIGHT, "3000000", IDC_AUTO_NAME_SAVE, kTooLarge},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    OpenReady("fail.bmp");
    view.fields[c.field] = c.text;
    ASSERT_TRUE(commands->OnCommand(c.button));
    EXPECT_FALSE(std::filesystem::exists(out + "fail.bmp"));
    EXPECT_TRUE(settings.writes.empty());
    EXPECT_EQ(view.Shown(), Strings{c.shown});
    EXPECT_EQ(Field(c.field), c.text);  // the field keeps what was typed
  }
}

// A map beyond its kind's size limit is asked about first: No writes
// nothing and says no more, Yes writes it and says so.
TEST_F(CommandsTest, ARunawaySizeIsAskedAboutFirst) {
  settings.numbers["Print/Scale"] = 5000;  // 11 km at 1:5000: 130 sheets of A4
  const std::string question =
      "ask 這張地圖會有 130 張圖紙, 超過平常的上限 100 張圖紙. 仍要存檔嗎?";
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    OpenReady("big.pdf");
    view.fields[IDC_WIDTH] = view.fields[IDC_HEIGHT] = "11";
    view.yesNo = {yes};
    ASSERT_TRUE(commands->OnCommand(IDC_SAVE));
    EXPECT_EQ(std::filesystem::exists(out + "big.pdf"), yes);
    const Strings saidAfter = yes ? Strings{question, view.Shown().back()} : Strings{question};
    EXPECT_EQ(view.Shown(), saidAfter);
    EXPECT_EQ(settings.writes.empty(), !yes);
  }
  EXPECT_EQ(view.Shown().back().rfind("text " + std::string(MessageText(IDS_SAVED)), 0), 0u);
}

// Where the map cannot go, or is too large for a bitmap, the box names the
// reason, and the path where it matters. Which output gives which reason,
// and what stays there, is compose_test's table.
TEST_F(CommandsTest, AFailedWriteNamesItsReasonAndThePath) {
  const std::string missing = out + "missing/map.bmp";
  const struct {
    std::string path;
    const char* km;
    int button;
    std::string shown;
  } cases[] = {
      {missing, "2", IDC_SAVE, "text 地圖沒有存檔: 目錄不存在.\n" + missing},
      {missing, "2", IDOK, "text 地圖沒有存檔: 目錄不存在.\n" + missing},
      {out + "big.bmp", "700", IDC_SAVE,
       "text 地圖沒有存檔: 超過 BMP 檔的大小限制. 寬 700.0 公里 時, 高最多 123.6 公里."},
      {Database(), "2", IDC_SAVE, "text 地圖沒有存檔: 這是使用中的圖檔資料庫, 未覆蓋.\n" + Database()},
      {tiles + "M001001.stb", "2", IDOK,
       "text 地圖沒有存檔: 這是地形圖檔, 未覆蓋.\n" + tiles + "M001001.stb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    OpenReady("unused.bmp");
    view.fields[IDC_TOPO_FILE] = c.path;
    view.fields[IDC_WIDTH] = view.fields[IDC_HEIGHT] = c.km;
    ASSERT_TRUE(commands->OnCommand(c.button));
    EXPECT_EQ(view.Shown(), Strings{c.shown});
    EXPECT_TRUE(settings.writes.empty());
  }
  EXPECT_FALSE(std::filesystem::exists(out + "missing"));
}

TEST_F(CommandsTest, NegativeNumberSurvivesARestart) {
  const std::string west = MakeFolder("west");
  WriteTileAt(west, "M000001.stb", -4000, 2786000);
  Open();
  view.answers = {west + "M000001.stb"};
  commands->OnChooseFolder();
  view.fields[IDC_TOPO_FILE] = out + "west.bmp";
  view.fields[IDC_X1] = "-3000";
  view.fields[IDC_WIDTH] = "1";
  commands->OnSave();
  EXPECT_EQ(view.Shown(), Strings{Saved(out + "west.bmp")});
  Open();
  EXPECT_EQ(Field(IDC_X1), "-3000");
}

// ---- the message map and help ----

TEST_F(CommandsTest, EachButtonRunsItsCommand) {
  const struct {
    int nId;
    const char* effect;  // what the fake window saw first
  } cases[] = {
      {IDC_BROWSE_DIR, "chooser 0"}, {IDC_BROWSE_FILE, "chooser 1"}, {IDC_AUTO_NAME, "field"},
      {IDC_SAVE, "saved"},           {IDC_AUTO_NAME_SAVE, "saved"},  {IDOK, "end 1"},
      {IDCANCEL, "end 2"},           {IDC_MAP_WINDOW, "map window"},
  };
  for (const auto& c : cases) {
    OpenReady("button.bmp");
    view.requests.clear();
    ASSERT_TRUE(commands->OnCommand(c.nId));
    const std::string effect = c.effect;
    if (effect.rfind("chooser", 0) == 0) {
      ASSERT_EQ(view.requests.size(), 1u);
      EXPECT_EQ(static_cast<int>(view.requests[0].mode), effect.back() - '0');
    } else if (effect == "field") {
      EXPECT_EQ(Field(IDC_TOPO_FILE), out + "3042K27862K.bmp");
    } else if (effect == "saved") {
      ASSERT_EQ(view.Shown().size(), 1u);
      EXPECT_EQ(view.Shown()[0].rfind(Saved(out), 0), 0u) << view.Shown()[0];
    } else {
      EXPECT_EQ(view.Shown(), Strings{effect});
    }
  }
  EXPECT_FALSE(commands->OnCommand(IDC_STB_COUNT));
  EXPECT_FALSE(commands->OnCommand(0));
}

TEST_F(CommandsTest, HelpShowsTheHelpTextAndTheCatalogueInUse) {
  Open();
  commands->OnHelp();
  ASSERT_EQ(view.helps.size(), 1u);
  EXPECT_EQ(view.helps[0].rfind(kHelpText, 0), 0u);
  EXPECT_NE(view.helps[0].find("存檔並結束"), std::string::npos);
  const std::string tail = "圖檔資料庫: " + Database();
  EXPECT_EQ(view.helps[0].substr(view.helps[0].size() - tail.size()), tail);
}

// ---- sharing the catalogue with tessary-cli ----

// Records on disk, whatever the window holds in memory.
int32_t CountOnDisk(const std::string& db) {
  CTileCatalogue catalogue(nullptr, db);
  int old = 0;
  return catalogue.LoadDatabase(db.c_str(), &old) ? catalogue.Count() : -1;
}

TEST_F(CommandsTest, ChooseFolderMergesIntoWhatAnotherProgramWroteMeanwhile) {
  Open();
  const std::string more = MakeFolder("more");
  testsupport::WriteSparseTile(more, "M009009.stb", 0, 0);
  testsupport::WriteSparseTile(more, "M010009.stb", 3251, 0);
  const auto cli = testsupport::RunProgram(TESSARY_CLI, {"--db", Database(), "scan", more}, dir.path());
  ASSERT_EQ(cli.exit, 0) << cli.err;

  view.answers = {tiles + "any.stb"};
  commands->OnChooseFolder();
  EXPECT_EQ(Field(IDC_STB_COUNT), "5") << "the other program's two and this folder's three";
  EXPECT_EQ(CountOnDisk(Database()), 5);
  const std::string chain = Field(IDC_DIR_LIST);
  EXPECT_NE(chain.find(tiles + " + "), std::string::npos) << chain;
  EXPECT_EQ(chain.size(), chain.rfind(" + ") + 3);
  EXPECT_NE(chain.find(" + "), chain.rfind(" + ")) << "two folders: " << chain;
}

// The dialog and tessary-cli scanning new folders at the same moment, round
// after round: the file ends with every folder's tiles.
TEST_F(CommandsTest, TheDialogAndTheCommandLineScanningAtOnceLoseNothing) {
#if defined(_WIN32)
  constexpr int kRounds = 2;  // each start of a program costs a second under Wine
#else
  constexpr int kRounds = 6;
#endif
  constexpr int kTiles = 3;
  Open();
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::string folders[2];
    for (int side = 0; side < 2; ++side) {
      char leaf[32];
      std::snprintf(leaf, sizeof leaf, "r%ds%d", round, side);
      folders[side] = MakeFolder(leaf);
      for (int t = 0; t < kTiles; ++t) {
        char name[32];
        std::snprintf(name, sizeof name, "M%03d%03d.stb", 100 + t, 100 + 2 * round + side);
        testsupport::WriteSparseTile(folders[side], name, 3251.0f * static_cast<float>(t),
                                     -3251.0f * static_cast<float>(2 * round + side));
      }
    }
    testsupport::Outcome cli;
    std::thread other([&] {
      cli = testsupport::RunProgram(TESSARY_CLI, {"--db", Database(), "scan", folders[1]},
                                    dir.path());
    });
    view.answers = {folders[0] + "any.stb"};
    commands->OnChooseFolder();
    other.join();
    ASSERT_EQ(cli.exit, 0) << cli.err;
    EXPECT_EQ(CountOnDisk(Database()), 2 * kTiles * (round + 1));
  }
}

// What the saved box adds to IDS_SAVED's text, from the report alone.
TEST(SavedText, AddsTheSharesAndWhatMostDevicesLeaveOut) {
  const std::string saved = std::string(MessageText(IDS_SAVED)) + "\n/m/x";
  const auto report = [](uint64_t uncovered, OutputSize size) {
    MapReport r;
    r.width = 1000;
    r.height = 1000;
    r.uncoveredPixels = uncovered;
    r.size = size;
    return r;
  };
  const struct {
    MapReport report;
    std::string text;
  } cases[] = {
      {report(0, {}), saved},
      {report(999, {}), saved + "\n\n地圖有 不到 0.1% 沒有地形圖檔涵蓋, 以第一個顏色填滿."},
      {report(375000, {}), saved + "\n\n地圖有 37.5% 沒有地形圖檔涵蓋, 以第一個顏色填滿."},
      {report(0, {OutputSize::Unit::kImages, 100, 500, 100}), saved},
      {[&] {
         MapReport cut = report(0, {});
         cut.trackCut = true;
         return cut;
       }(),
       saved + "\n\nGPS 航跡超出地圖的範圍, 圖紙上的航跡在圖框處截斷."},
      {report(0, {OutputSize::Unit::kImages, 110, 500, 100}),
       saved + "\n\n地圖有 110 張影像, 大多數 Garmin 機型只顯示其中 100 張 (少數機型 500 張)."},
  };
  for (const auto& c : cases) EXPECT_EQ(SavedText(c.report, "/m/x"), c.text);
}

}  // namespace
