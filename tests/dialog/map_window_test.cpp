// What the map window shares with the dialog, with no toolkit: the datum per
// catalogued folder, the print choices, the rectangle kept in step, the GPS
// point field, the track, and the PDF the dialog then saves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "dialog/FakeDialog.h"
#include "dialog/GeoText.h"
#include "dialog/LibraryDatum.h"
#include "dialog/MapWindowCommands.h"
#include "dialog/PrintSettings.h"
#include "print/PrintFile.h"
#include "dialog/TessaryCommands.h"
#include "dialog/resource.h"
#include "platform/Text.h"
#include "support/Program.h"
#include "support/TileBuilder.h"

namespace {

using dialogtest::FakeSettings;
using dialogtest::FakeView;
using Strings = std::vector<std::string>;

// The link a map window attaches, logging what the dialog told it.
struct FakeLink final : IMapWindowLink {
  void FieldsChanged() override { told.push_back("fields"); }
  void CatalogueChanged() override { told.push_back("catalogue"); }
  Strings told;
};

// Nine decimals of a degree are about a tenth of a millimetre on the ground, so text read back can
// be checked against the grid to a centimetre. Latitude comes first and a single space divides the
// two, which the callers rely on to split them. The check is an EXPECT because an ASSERT cannot be
// used in a function that returns a value.
std::string LatLonText(double x, double y, geo::Datum datum) {
  geo::LatLon ll{};
  EXPECT_TRUE(geo::ToLatLon({x, y}, datum, geo::kZone121, &ll).ok());
  char text[80];
  std::snprintf(text, sizeof text, "%.9f %.9f", ll.latitude, ll.longitude);
  return text;
}

// Each test gets its own temporary folder, fake view and fake settings. SetUp only writes tiles,
// so a test has to call Open before it touches commands or window.
class MapWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir.path() / "tiles");
    std::filesystem::create_directories(dir.path() / "more");
    tiles = dir.folder() + "tiles/";
    more = dir.folder() + "more/";
    testsupport::TileParams params;
    params.left = 304000, params.top = 2786000;
    testsupport::WriteTile(tiles, "M001001.stb", params);
    // The second tile starts where the first ends, 304000 + 3251 = 307251, in a folder of its own.
    // A test that opens only the first folder therefore has no map east of 307251.
    params.left = 307251;
    testsupport::WriteTile(more, "M002001.stb", params);
  }

  // Opened on the catalogue of the given folders, logs emptied.
  void Open(const Strings& folders) {
    // The window was built from the old commands object, so it goes before that object is
    // replaced. Settings and STBDB.bin are kept, which is why a second Open in one test acts as a
    // restart.
    window.reset();
    commands = std::make_unique<CTessaryCommands>(view, settings, dir / "STBDB.bin");
    commands->OnInitDialog();
    for (const std::string& folder : folders) {
      // The file chooser is answered with a file that was not written. The folder part of the path
      // is what ends up catalogued.
      view.answers = {folder + "any.stb"};
      commands->OnChooseFolder();
    }
    window = std::make_unique<CMapWindowCommands>(*commands, settings);
    // Opening may itself log and write, so both logs are emptied last and a test sees only what
    // its own steps caused.
    view.log.clear();
    settings.writes.clear();
  }

  // A folder and its datum are two settings tied together by the same number, counted from 1.
  void StoreDatum(int n, const std::string& folder, const std::string& datum) {
    settings.texts["Datum/Folder" + std::to_string(n)] = folder;
    settings.texts["Datum/Datum" + std::to_string(n)] = datum;
  }

  std::string WriteGpx(const std::string& name, const std::string& body) {
    const std::string path = dir / name;
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n" +
        body + "</gpx>\n";
    testsupport::WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
    return path;
  }
  // A track over two points of the grid of `datum`.
  std::string WalkGpx(geo::Datum datum) {
    // The waypoint is the northernmost of the three points and the track points give the other
    // sides. A box that left out waypoints would come out 300 m short in the north, at 2785200
    // rather than 2785500.
    auto pt = [&](double x, double y, const char* tag) {
      const std::string ll = LatLonText(x, y, datum);
      const size_t space = ll.find(' ');
      return "<" + std::string(tag) + " lat=\"" + ll.substr(0, space) + "\" lon=\"" +
             ll.substr(space + 1) + "\"/>\n";
    };
    return WriteGpx("walk.gpx", pt(305500, 2785500, "wpt") + "<trk><trkseg>\n" +
                                    pt(304600, 2785200, "trkpt") + pt(306400, 2784100, "trkpt") +
                                    "</trkseg></trk>\n");
  }

  std::string Field(int nId) const { return view.GetItemText(nId); }
  // The rectangle as the dialog reads it from its fields, in metres, although width and height are
  // typed in kilometres.
  MapRect Rect() const {
    MapRect r;
    EXPECT_TRUE(commands->GetFieldRectangle(&r));
    return r;
  }

  // Members are destroyed from the last to the first: the window before the commands it was built
  // from, the commands before the settings and view they work on, and the folder after them all.
  // Keep this order when adding members.
  testsupport::TempDir dir;
  std::string tiles, more;
  FakeView view;
  FakeSettings settings;
  std::unique_ptr<CTessaryCommands> commands;
  std::unique_ptr<CMapWindowCommands> window;
};

// The default value means not known. The two below set the flag as well as the datum, and the
// tests compare both through equality.
const LibraryDatum kUnknown{};
const LibraryDatum kTwd97{true, geo::Datum::kTwd97};
const LibraryDatum kTwd67{true, geo::Datum::kTwd67};

// ---- the library's datum ----

TEST_F(MapWindowTest, TheDatumIsKnownOnlyWhenEveryFolderSaysTheSame) {
  // The older setting counts only when no folder has an entry. With twd67 stored for one of two
  // folders and twd67 in the older setting as well, the answer is still not known, because the
  // second folder is not filled in from it.
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> stored;  // folder (t: tiles, m: more), datum
    const char* printDatum;                                   // the older setting, or null
    LibraryDatum expected;
  } cases[] = {
      {"nothing stored", {}, nullptr, kUnknown},
      {"only the older setting", {}, "TWD67", kTwd67},
      {"both folders alike", {{"t", "twd97"}, {"m", "TWD97"}}, nullptr, kTwd97},
      {"the older setting gives way", {{"t", "twd97"}, {"m", "twd97"}}, "twd67", kTwd97},
      {"folders differ", {{"t", "twd97"}, {"m", "twd67"}}, nullptr, kUnknown},
      {"one folder not said", {{"t", "twd67"}}, "twd67", kUnknown},
      {"one folder said not known", {{"t", "twd97"}, {"m", "none"}}, nullptr, kUnknown},
      {"a stored value not a datum", {{"t", "wgs84"}, {"m", "twd97"}}, nullptr, kUnknown},
      {"a folder no longer catalogued", {{"x", "twd67"}, {"t", "twd97"}, {"m", "twd97"}}, nullptr,
       kTwd97},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Entries of the case before would otherwise still be found, since the settings object is
    // shared by all the cases.
    settings.texts.clear();
    Open({tiles, more});
    int n = 1;
    for (const auto& [folder, datum] : c.stored) {
      // Numbers follow the order of the list, so in the last case the folder that is gone takes 1
      // and the catalogued ones 2 and 3. Entries must therefore be matched by folder, not by
      // position. They are stored after Open, so Datum has to look at the settings when it is
      // asked.
      StoreDatum(n++, folder == "t" ? tiles : folder == "m" ? more : dir.folder() + "gone/", datum);
    }
    if (c.printDatum) settings.texts["Print/Datum"] = c.printDatum;
    EXPECT_EQ(commands->Datum(), c.expected);
  }
}

TEST_F(MapWindowTest, ChoosingTheDatumStoresItPerFolderAndAFolderAddedLaterIsNotKnown) {
  // No folder is catalogued yet, so there is nothing to store a datum under and the choice is
  // refused with a text that points to the folder button.
  Open({});
  std::string empty;
  EXPECT_FALSE(window->ChooseDatum(kTwd97, &empty));  // no folder to keep it for
  EXPECT_NE(empty.find("選擇目錄"), std::string::npos) << empty;
  view.answers = {tiles + "any.stb"};
  commands->OnChooseFolder();
  EXPECT_EQ(window->Title(), "地圖 - 座標系統未知");
  ASSERT_TRUE(window->ChooseDatum(kTwd67, nullptr));
  EXPECT_EQ(settings.texts["Datum/Folder1"], tiles);
  EXPECT_EQ(settings.texts["Datum/Datum1"], "twd67");
  EXPECT_EQ(window->Title(), "地圖 - TWD67");

  // Said again, the folder keeps its number; a new folder takes the next.
  view.answers = {more + "any.stb"};
  commands->OnChooseFolder();
  // The first folder still has twd67 stored, but the new one has no entry, and one silent folder
  // is enough to make the whole library not known.
  EXPECT_EQ(commands->Datum(), kUnknown);
  // One choice is written for every catalogued folder: entry 1 changes from twd67 to twd97 and
  // entry 2 is added. The absence of entry 3 shows that the first folder was not stored a second
  // time.
  ASSERT_TRUE(window->ChooseDatum(kTwd97, nullptr));
  EXPECT_EQ(settings.texts["Datum/Datum1"], "twd97");
  EXPECT_EQ(settings.texts["Datum/Folder2"], more);
  EXPECT_EQ(settings.texts.count("Datum/Folder3"), 0u);
  EXPECT_EQ(window->Title(), "地圖 - TWD97");
  // A restart reads the same.
  Open({});
  EXPECT_EQ(commands->Datum(), kTwd97);

  // Not known is stored as a value of its own rather than by removing the entry.
  ASSERT_TRUE(window->ChooseDatum(kUnknown, nullptr));
  EXPECT_EQ(settings.texts["Datum/Datum2"], "none");
  EXPECT_EQ(commands->Datum(), kUnknown);

  // When the settings cannot be written the choice reports failure and gives a reason, so the user
  // is not left believing it was kept.
  settings.failWrites = true;
  std::string why;
  EXPECT_FALSE(window->ChooseDatum(kTwd97, &why));
  EXPECT_FALSE(why.empty());
}

TEST_F(MapWindowTest, TheDatumChooserTakesAndShowsTheDatumByItsIndex) {
  Open({});
  view.answers = {tiles + "any.stb"};
  commands->OnChooseFolder();
  const LibraryDatum byIndex[] = {kTwd97, kTwd67, kUnknown};
  // Each step moves to a different index, so a call that did nothing would be noticed. The last is
  // 1, which gives the out-of-range check below a choice other than the first to preserve.
  for (int i : {1, 0, 2, 1}) {
    ASSERT_TRUE(window->ChooseDatumAt(i, nullptr)) << i;
    EXPECT_EQ(commands->Datum(), byIndex[i]) << i;
    EXPECT_EQ(window->DatumChoice(), i);
  }
  // An index outside the list counts as success without a change: the call returns true and the
  // choice stays at 1.
  for (int outside : {-1, 3}) {  // nothing chosen
    EXPECT_TRUE(window->ChooseDatumAt(outside, nullptr)) << outside;
    EXPECT_EQ(window->DatumChoice(), 1) << outside;
  }
}

// ---- print choices ----

TEST_F(MapWindowTest, PrintChoicesRoundTripAndBadValuesGiveTheDefaults) {
  PrintChoices choices;
  choices.sheet.scale = 50000;
  choices.sheet.paper = print::Paper::kA3;
  choices.sheet.orientation = print::Orientation::kLandscape;
  choices.sheet.title = "七星山 步道";
  choices.grid = print::GridLines::kWithOther;
  choices.magneticLines = true;
  ASSERT_TRUE(WritePrintChoices(settings, choices));
  EXPECT_EQ(settings.texts["Print/Grid"], "both");
  EXPECT_EQ(settings.texts["Print/Paper"], "a3");
  const PrintChoices back = ReadPrintChoices(settings);
  EXPECT_EQ(back.sheet.scale, 50000);
  EXPECT_EQ(back.sheet.paper, print::Paper::kA3);
  EXPECT_EQ(back.sheet.orientation, print::Orientation::kLandscape);
  EXPECT_EQ(back.sheet.title, "七星山 步道");
  EXPECT_EQ(back.grid, print::GridLines::kWithOther);
  EXPECT_TRUE(back.magneticLines);

  // A name that is no grid and a scale that is not accepted are each replaced by the default when
  // read; reading itself does not fail.
  settings.texts["Print/Grid"] = "lines";
  settings.numbers["Print/Scale"] = 100001;
  const PrintChoices defaults = ReadPrintChoices(settings);
  EXPECT_EQ(defaults.grid, print::GridLines::kKilometres);
  EXPECT_EQ(defaults.sheet.scale, print::kDefaultScale);
  // Names are accepted in any case, and GridName may spell them differently from the input, so the
  // way back is compared without regard to case.
  for (const char* name : {"NONE", "Km", "both"}) {
    print::GridLines grid{};
    ASSERT_TRUE(print::GridByName(name, &grid)) << name;
    EXPECT_TRUE(platform::EqualsNoCase(print::GridName(grid), name)) << name;
  }
  // tessary-cli's name for the other datum's grid reads the same.
  settings.texts["Print/Grid"] = "KM,other";
  EXPECT_EQ(ReadPrintChoices(settings).grid, print::GridLines::kWithOther);
}

// ---- the rectangle in step ----

TEST_F(MapWindowTest, TheWindowsRectangleReachesTheFieldsInWholeKilometres) {
  Open({tiles});
  // Corners stay in metres while sizes are rounded to kilometres: 2499 gives 2, 2500 gives 3. For
  // the last case the nearest kilometre would be 2147484, but 2147484000 m exceeds INT32_MAX, so
  // 2147483 is kept.
  const struct {
    MapRect metres;
    const char* x;
    const char* y;
    const char* w;
    const char* h;
  } cases[] = {
      {{305123, 2784567, 3000, 2000}, "305123", "2784567", "3", "2"},
      {{-5, 7, 2499, 2500}, "-5", "7", "2", "3"},         // nearest kilometre
      {{0, 0, 1, 0}, "0", "0", "1", "1"},                 // never below one
      {{0, 0, INT32_MAX, INT32_MAX}, "0", "0", "2147483", "2147483"},  // still fits metres
  };
  for (const auto& c : cases) {
    const MapRect now = commands->SetFieldRectangle(c.metres);
    EXPECT_EQ(Field(IDC_X1), c.x);
    EXPECT_EQ(Field(IDC_Y1), c.y);
    EXPECT_EQ(Field(IDC_WIDTH), c.w);
    EXPECT_EQ(Field(IDC_HEIGHT), c.h);
    // The call returns the rectangle as the fields now hold it, not as it was passed in, so a
    // caller can go on with the rounded one.
    EXPECT_EQ(now, Rect());
  }
  // Nothing was saved or shown: the fields reach the settings by a save.
  EXPECT_TRUE(settings.writes.empty());
  EXPECT_TRUE(view.Shown().empty());
}

TEST_F(MapWindowTest, EditsAndScansTellTheAttachedWindow) {
  Open({tiles});
  FakeLink link;
  commands->OnFieldsChanged();  // none attached: nothing to tell
  commands->AttachMapWindow(&link);
  // Writing to the fake's field tells nobody by itself; OnFieldsChanged is what passes an edit on
  // to the link.
  view.fields[IDC_X1] = "305000";
  commands->OnFieldsChanged();
  view.answers = {more + "any.stb"};
  commands->OnChooseFolder();
  view.answers = {dir.folder() + "nothing.stb"};  // a folder without tiles changes nothing
  commands->OnChooseFolder();
  // The link is local to this test while the commands live in the fixture, so it is detached
  // before it goes out of scope.
  commands->AttachMapWindow(nullptr);
  commands->OnFieldsChanged();
  // Four events could have added more: the edit before attaching, the folder without tiles and the
  // edit after detaching leave no trace, and the catalogued folder is told once.
  EXPECT_EQ(link.told, (Strings{"fields", "catalogue"}));
  EXPECT_EQ(Rect(), (MapRect{305000, 2786000, 2000, 2000}));
  // The button asks the front end for its window.
  ASSERT_TRUE(commands->OnCommand(IDC_MAP_WINDOW));
  EXPECT_EQ(view.log.back(), "map window");
}

// ---- the GPS point ----

TEST_F(MapWindowTest, APointIsReadOntoTheLibrarysGridOrSaysWhyNot) {
  Open({tiles});
  // The grid point 305500, 2785500 of TWD97 as latitude and longitude. The same text is read under
  // each datum below, so only the datum decides where it lands.
  const std::string ll97 = LatLonText(305500, 2785500, geo::Datum::kTwd97);
  const struct {
    LibraryDatum datum;
    std::string text;
    bool ok;
    double x, y;
    const char* says;  // a part of the refusal
  } cases[] = {
      {kUnknown, "305500 2785500", true, 305500, 2785500, ""},  // the grid needs no datum
      {kUnknown, "３０５５００，２７８５５００", true, 305500, 2785500, ""},
      {kTwd97, ll97, true, 305500, 2785500, ""},
      {kTwd67, ll97, true, 305500 - 828.0, 2785500 + 207.0, ""},  // about, TWD67 to the west
      {kUnknown, ll97, false, 0, 0, "大地基準"},
      {kTwd97, "25.1 130.5", false, 0, 0, "3°"},
      {kTwd97, "25°61'N 121°E", false, 0, 0, "分鐘"},
      {kTwd97, "", false, 0, 0, "沒有輸入"},
      // The wrong way round, refused as tessary-cli refuses it.
      {kTwd97, "121.5412 25.1826", false, 0, 0, "經度寫在前面"},
      {kUnknown, "2785500 305500", false, 0, 0, "Y 寫在前面"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(window->ChooseDatum(c.datum, nullptr));
    // No accepted point has these values, so finding them afterwards shows that a refusal leaves
    // the caller's point untouched.
    geo::GridPoint at{-1, -1};
    std::string why;
    ASSERT_EQ(window->PointOnGrid(c.text, &at, &why), c.ok) << why;
    if (c.ok) {
      // The shift of 828 m west and 207 m north is only approximate, hence 40 m for TWD67. A point
      // on TWD97 has to come back to the centimetre.
      EXPECT_NEAR(at.x, c.x, c.datum == kTwd67 ? 40 : 0.01);
      EXPECT_NEAR(at.y, c.y, c.datum == kTwd67 ? 40 : 0.01);
    } else {
      EXPECT_NE(why.find(c.says), std::string::npos) << why;
      EXPECT_EQ(at.x, -1);
    }
  }
}

TEST_F(MapWindowTest, CentringTheRectangleKeepsItsSizeAndARefusalKeepsTheFields) {
  Open({tiles});
  view.fields[IDC_WIDTH] = "3";
  std::string why;
  ASSERT_TRUE(window->CentreRectangleAt("305500 2785500", &why)) << why;
  // The rectangle is held by its north-west corner: 305500 − 1500 = 304000 and 2785500 + 1000 =
  // 2786500, with the 3 km typed above and the height of 2 km left alone.
  EXPECT_EQ(Rect(), (MapRect{304000, 2786500, 3000, 2000}));
  EXPECT_FALSE(window->CentreRectangleAt("25.1 121.5", &why));  // no datum
  EXPECT_EQ(why, kChooseDatumText);
  EXPECT_EQ(Rect(), (MapRect{304000, 2786500, 3000, 2000}));
}

// ---- the track ----

TEST_F(MapWindowTest, ATrackThatDoesNotLoadSaysWhyAndKeepsTheOneHeld) {
  Open({tiles});
  std::string why;
  const std::string walk = WalkGpx(geo::Datum::kTwd97);
  EXPECT_FALSE(window->OpenTrack(walk, &why));  // no datum yet
  EXPECT_EQ(why, kChooseDatumText);
  ASSERT_TRUE(window->ChooseDatum(kTwd97, nullptr));
  // This track is held from here on, and every file below that fails to load must leave it in
  // place.
  ASSERT_TRUE(window->OpenTrack(walk, &why)) << why;
  ASSERT_EQ(commands->Track().lines.size(), 1u);
  EXPECT_EQ(commands->TrackName(), "walk.gpx");

  const struct {
    std::string path;
    const char* says;
  } bad[] = {
      {dir / "missing.gpx", "無法讀取"},
      {WriteGpx("doctype.gpx", "<!DOCTYPE gpx>"), "第 3 行"},
      {WriteGpx("empty.gpx", ""), "沒有任何航跡點"},
      {WriteGpx("open.gpx", "<trk><trkseg><trkpt lat=\"25\" lon=\"121.5\">"), "結束標籤"},
      {WriteGpx("far.gpx", "<wpt lat=\"25\" lon=\"130\"/>"), "3°"},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.path);
    // Emptied for each case, so a text left by the one before cannot satisfy the checks.
    why.clear();
    EXPECT_FALSE(window->OpenTrack(c.path, &why));
    // A match at position 0 means the text starts with this prefix, which names the file; the
    // particular reason comes after it.
    EXPECT_EQ(why.rfind("GPX 檔無法使用: " + c.path, 0), 0u) << why;
    EXPECT_NE(why.find(c.says), std::string::npos) << why;
    EXPECT_EQ(commands->TrackName(), "walk.gpx");
  }
}

// The window a command drives, logging what it was asked.
struct FakeMapWindow final : IMapWindowView {
  // The log records the pattern of the first filter, so a request without filters would throw
  // here. With no answer queued the call returns false and leaves the path alone, as when the user
  // cancels.
  bool ChooseFile(const FileChooserRequest& request, std::string* path) override {
    told.push_back("choose " + request.filters.at(0).pattern);
    if (answers.empty()) return false;
    *path = answers.front();
    answers.erase(answers.begin());
    return true;
  }
  void Warn(std::string_view text) override { told.push_back("warn " + std::string(text)); }
  void Refresh() override { told.push_back("refresh"); }
  void ShowBox(const view::GroundBox& b) override {
    told.push_back("box");
    box = b;
  }
  Strings answers;  // the choosers' answers, in turn; none: cancelled
  Strings told;
  view::GroundBox box{};
};

TEST_F(MapWindowTest, TheGpxButtonOpensTheChosenFileAndShowsItOrSaysWhy) {
  Open({tiles});
  ASSERT_TRUE(window->ChooseDatum(kTwd97, nullptr));
  FakeMapWindow shown;
  window->OnOpenGpx(shown);  // cancelled
  EXPECT_EQ(shown.told, (Strings{"choose *.gpx"}));

  shown.told.clear();
  shown.answers = {WalkGpx(geo::Datum::kTwd97)};
  window->OnOpenGpx(shown);
  // The refresh comes before the box is shown, and the order is part of the check.
  EXPECT_EQ(shown.told, (Strings{"choose *.gpx", "refresh", "box"}));
  EXPECT_EQ(commands->TrackName(), "walk.gpx");
  // The box round the waypoint and both track points.
  EXPECT_NEAR(shown.box.west, 304600, 0.01);
  EXPECT_NEAR(shown.box.east, 306400, 0.01);
  EXPECT_NEAR(shown.box.north, 2785500, 0.01);
  EXPECT_NEAR(shown.box.south, 2784100, 0.01);

  // A file that does not load: its reason, the track held and the view stay.
  shown.told.clear();
  const std::string missing = dir / "missing.gpx";
  shown.answers = {missing};
  window->OnOpenGpx(shown);
  // Exactly the chooser and the warning: a failed load asks for neither a refresh nor a new box.
  // The size is asserted first because the next line reads the second entry.
  ASSERT_EQ(shown.told.size(), 2u);
  EXPECT_EQ(shown.told[1].rfind("warn GPX 檔無法使用: " + missing, 0), 0u) << shown.told[1];
  EXPECT_EQ(commands->TrackName(), "walk.gpx");
}

TEST_F(MapWindowTest, TheRectangleFitsTheTrackWithItsMarginInWholeKilometres) {
  Open({tiles});
  std::string why;
  EXPECT_FALSE(window->FitRectangleToTrack(&why));  // none held
  ASSERT_TRUE(window->ChooseDatum(kTwd97, nullptr));
  ASSERT_TRUE(window->OpenTrack(WalkGpx(geo::Datum::kTwd97), &why)) << why;
  ASSERT_TRUE(window->FitRectangleToTrack(&why)) << why;
  // West 304600 − 500, north 2785500 + 500; east 306400 + 500 (2.8 km on)
  // and south 2784100 − 500 (2.4 km down) reached by whole kilometres.
  EXPECT_EQ(Rect(), (MapRect{304100, 2786000, 3000, 3000}));
  // A fit with nothing to remark on leaves the text empty. Below, the same text carries a remark
  // although the call succeeds, so callers have to look at it after a success too.
  EXPECT_EQ(why, "");

  // One fix 20 km off the walk widens the rectangle, and is named.
  const std::string walk = LatLonText(305000, 2785000, geo::Datum::kTwd97);
  const std::string stray = LatLonText(325000, 2785000, geo::Datum::kTwd97);
  auto pt = [](const std::string& ll) {
    const size_t space = ll.find(' ');
    return "<trkpt lat=\"" + ll.substr(0, space) + "\" lon=\"" + ll.substr(space + 1) + "\"/>";
  };
  // The walk point is written twice so that two fixes lie together and the third is the odd one
  // out, 325000 − 305000 = 20 km away.
  const std::string path =
      WriteGpx("stray.gpx", "<trk><trkseg>" + pt(walk) + pt(walk) + pt(stray) + "</trkseg></trk>");
  ASSERT_TRUE(window->OpenTrack(path, &why)) << why;
  ASSERT_TRUE(window->FitRectangleToTrack(&why));
  // 20 km and two margins of 500 m make 21000 m exactly. The last decimal of the coordinates can
  // push that just over and up to 22000, so both results are allowed.
  EXPECT_NEAR(Rect().w, 21500, 500);  // 20 km and the margins, up to whole km
  EXPECT_EQ(why.rfind("第 3 個點", 0), 0u) << why;
  EXPECT_NE(why.find("20.0 公里"), std::string::npos) << why;
}

TEST_F(MapWindowTest, ChangingTheDatumReadsTheTrackAgainOrLetsItGo) {
  Open({tiles});
  ASSERT_TRUE(window->ChooseDatum(kTwd97, nullptr));
  std::string why;
  ASSERT_TRUE(window->OpenTrack(WalkGpx(geo::Datum::kTwd97), &why));
  const double x97 = commands->Track().waypoints.at(0).at.x;
  // The file's points are latitudes and longitudes, so a new datum puts them elsewhere on the
  // grid, here about 828 m further west.
  ASSERT_TRUE(window->ChooseDatum(kTwd67, &why));
  EXPECT_NEAR(commands->Track().waypoints.at(0).at.x, x97 - 828, 40);
  // The choice itself succeeds, but without a datum the points have no place on the grid. The
  // track is dropped and the text tells the user to choose a datum.
  ASSERT_TRUE(window->ChooseDatum(kUnknown, &why));
  EXPECT_TRUE(commands->Track().empty());
  EXPECT_EQ(why, kChooseDatumText);
}

// ---- the status line and the cursor ----

TEST_F(MapWindowTest, TheStatusLineGivesTheSizesAndForAPdfTheSheets) {
  Open({tiles});
  view.fields[IDC_TOPO_FILE] = "map.bmp";
  // 2 km × 2 km on one tile of 3251 m: covered whole.
  EXPECT_EQ(window->StatusText(), "矩形 2.0 × 2.0 公里, 629 × 629 像素, BMP 0.2 MB");
  // Tiles that cannot be read now (a folder gone) are counted after it.
  EXPECT_EQ(window->StatusText(3), window->StatusText() + "; 3 個圖檔現在無法讀取");
  EXPECT_EQ(window->StatusText(0), window->StatusText());
  view.fields[IDC_WIDTH] = "5";  // beyond the tile's east edge at 307251 m
  // The rectangle runs from 304000 to 309000 and the tile ends at 307251, so 1749 of 5000 m have
  // no map, which is 35 percent.
  EXPECT_EQ(window->StatusText(), "矩形 5.0 × 2.0 公里, 1574 × 629 像素, BMP 0.5 MB, 無圖檔 35%");
  // The extension decides whether sheets are counted, and capitals are accepted.
  view.fields[IDC_TOPO_FILE] = "map.PDF";
  PrintChoices choices;
  // At 1:10000 the 5 km by 2 km come to 50 cm by 20 cm of paper, which takes three sheets. The
  // overlay has to draw as many as the status line counts.
  choices.sheet.scale = 10000;
  ASSERT_TRUE(window->SetPrint(choices));
  EXPECT_EQ(window->StatusText(),
            "矩形 5.0 × 2.0 公里, 1574 × 629 像素, BMP 0.5 MB, 無圖檔 35%, PDF 1:10000 3 張");
  EXPECT_EQ(window->Overlays().sheets.size(), 3u);
  view.fields[IDC_WIDTH] = "0";
  // A width of zero still gives a status line, with the reason after the colon, while the overlays
  // carry no rectangle to draw.
  EXPECT_EQ(window->StatusText().rfind("矩形 0.0 × 2.0 公里: ", 0), 0u) << window->StatusText();
  EXPECT_FALSE(window->Overlays().hasRect);
}

TEST_F(MapWindowTest, TheCursorReadOutAddsLatitudeLongitudeAndTheOtherGridWithTheDatum) {
  Open({tiles});
  // Positions are rounded to the nearest metre, not cut off: .4 goes down and .6 goes up. Without
  // a datum only the grid can be given.
  EXPECT_EQ(window->CursorText({305500.4, 2785500.6}), "X 305500  Y 2785501  (大地基準未知)");
  ASSERT_TRUE(window->ChooseDatum(kTwd97, nullptr));
  const std::string text = window->CursorText({305500, 2785500});
  geo::LatLon ll{};
  ASSERT_TRUE(geo::ToLatLon({305500, 2785500}, geo::Datum::kTwd97, geo::kZone121, &ll).ok());
  char decimal[64];
  std::snprintf(decimal, sizeof decimal, "WGS84 %.6f, %.6f", ll.latitude, ll.longitude);
  EXPECT_EQ(text.rfind("X 305500  Y 2785500  ", 0), 0u) << text;
  EXPECT_NE(text.find(decimal), std::string::npos) << text;
  // The seconds mark followed by N shows that degrees, minutes and seconds are given besides the
  // decimal form.
  EXPECT_NE(text.find("\"N 121°"), std::string::npos) << text;
  const geo::GridPoint g67 = geo::Twd97ToTwd67({305500, 2785500});
  EXPECT_NE(text.find("TWD67 X " + std::to_string(std::lround(g67.x))), std::string::npos) << text;
  // Off the zone, the grid alone and why.
  EXPECT_NE(window->CursorText({-2000000, 2785500}).find("3°"), std::string::npos);
}

// ---- what the dialog saves ----

// A PDF saved from the dialog after the window chose the datum and opened a
// track is the sheet tessary-cli prints with --datum and --gpx, byte for byte.
TEST_F(MapWindowTest, APdfSavedFromTheDialogIsGeoreferencedAndCarriesTheTrack) {
  Open({tiles});
  // The datum has to come before the track, because OpenTrack refuses a file while the datum is
  // not known.
  ASSERT_TRUE(window->ChooseDatum(kTwd97, nullptr));
  std::string why;
  const std::string walk = WalkGpx(geo::Datum::kTwd97);
  ASSERT_TRUE(window->OpenTrack(walk, &why)) << why;
  PrintChoices choices;
  choices.grid = print::GridLines::kWithOther;
  choices.sheet.title = "Walk";
  ASSERT_TRUE(window->SetPrint(choices));
  const std::string path = dir / "walk.pdf";
  view.fields[IDC_TOPO_FILE] = path;
  commands->OnSave();
  ASSERT_EQ(view.Shown().size(), 1u);
  EXPECT_EQ(view.Shown()[0].rfind("text 地形圖已存檔成功", 0), 0u) << view.Shown()[0];

  const std::string reference = dir / "reference.pdf";
  // The corner and the 2 km by 2 km are what the dialog's fields hold after opening. The program
  // reads the same STBDB.bin, so both sides draw from the same tiles.
  const Strings args = {"--db",    dir / "STBDB.bin", "map",    "304000", "2786000", "2", "2",
                        reference, "--datum",         "twd97",  "--gpx",  walk,      "--grid",
                        "km,other", "--title",        "Walk"};
  const auto run = testsupport::RunProgram(TESSARY_CLI, args, dir.path());
  ASSERT_EQ(run.exit, 0) << run.err;
  const std::vector<uint8_t> sheet = testsupport::ReadBytes(path);
  EXPECT_EQ(sheet, testsupport::ReadBytes(reference));
  const std::string text(sheet.begin(), sheet.end());
  // GPTS is the PDF entry that lists the geographic points of a georeferenced map. Equal bytes
  // alone would not show that it is there, since both files could lack it.
  EXPECT_NE(text.find("/GPTS"), std::string::npos);
}

TEST_F(MapWindowTest, TheOtherDatumsGridWithoutADatumIsRefusedWithHowToChooseIt) {
  Open({tiles});
  PrintChoices choices;
  choices.grid = print::GridLines::kWithOther;
  // The print choice is accepted without a datum, which may still be chosen later; the refusal
  // comes when the sheet is saved.
  ASSERT_TRUE(window->SetPrint(choices));
  view.fields[IDC_TOPO_FILE] = dir / "nodatum.pdf";
  commands->OnSave();
  ASSERT_EQ(view.Shown().size(), 1u);
  EXPECT_NE(view.Shown()[0].find("「地圖...」"), std::string::npos) << view.Shown()[0];
  // A refused save must not leave a file behind, not even an empty one.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "nodatum.pdf"));
}

// ---- the window's place ----

TEST_F(MapWindowTest, TheWindowsPlaceIsKeptWhenItIsSound) {
  Open({tiles});
  WindowPlace place;
  EXPECT_FALSE(window->StoredPlace(&place));
  // A negative left edge is kept, as on a desktop where a monitor lies to the left of the main
  // one.
  window->StorePlace({-40, 30, 1280, 800});
  ASSERT_TRUE(window->StoredPlace(&place));
  EXPECT_EQ(place.left, -40);
  EXPECT_EQ(place.height, 800);
  // One size is too narrow, one too high and one empty. Each is stored over the sound place, which
  // must not come back in its stead. Only the first pair spells out its type, since the list takes
  // its element type from it.
  for (const auto& [w, h] : {std::pair{199, 800}, {1280, 16385}, {0, 0}}) {
    window->StorePlace({0, 0, w, h});
    EXPECT_FALSE(window->StoredPlace(&place)) << w << "x" << h;
  }
}

}  // namespace
