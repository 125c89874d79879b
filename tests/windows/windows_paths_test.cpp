// Paths as Windows users have them: Chinese folder and file names through
// scan, list and map (in process and through tessary-cli.exe), the forms of
// absolute paths, and catalogues of the earlier tool whose paths are Big5.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/Catalogue.h"
#include "compose/Compose.h"
#include "output/WriteMap.h"
#include "platform/FileSystem.h"
#include "platform/Path.h"
#include "platform/Text.h"
#include "geo/Taiwan.h"
#include "geo/Track.h"
#include "view/Picture.h"
#include "support/CatalogueSupport.h"
#include "support/Program.h"
#include "support/ShareFolder.h"
#include "support/TileBuilder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::FromUtf8;
using testsupport::TempDir;
using testsupport::TileParams;

// 地形圖 資料 ("topographic map data"), UTF-8.
const std::string kChineseFolder = "\xe5\x9c\xb0\xe5\xbd\xa2\xe5\x9c\x96 \xe8\xb3\x87\xe6\x96\x99";
// 臺北.stb
const std::string kChineseTile = "\xe8\x87\xba\xe5\x8c\x97.stb";

// Two tiles side by side under a Chinese folder of `parent` (ending in a
// separator); the second has a Chinese name.
std::string WriteChineseLibrary(const std::string& parent) {
  const std::string folder = parent + kChineseFolder + "\\";
  if (!platform::CreateFolders(folder)) return std::string();
  TileParams west, east;
  west.left = 300000.0f, west.top = 2790000.0f;
  east.left = 303251.0f, east.top = 2790000.0f;
  west.pixel = [](int, int) { return 3; };
  east.pixel = [](int, int) { return 5; };
  testsupport::WriteTile(folder, "M100100.stb", west);
  testsupport::WriteTile(folder, kChineseTile, east);
  return folder;
}

TEST(ChinesePaths, ScanListAndMapInProcess) {
  TempDir root;
  const std::string folder = WriteChineseLibrary(root.folder());
  CTileCatalogue catalogue(nullptr, root / "STBDB.bin");
  ScanReport report;
  ASSERT_EQ(catalogue.ScanDirectory(folder.c_str(), &report), 1);
  EXPECT_EQ(report.saveReason, Reason::kNone);
  // Stored as UTF-8 bytes, the listed name whole.
  EXPECT_EQ(testsupport::Records(catalogue).size(), 2u);
  EXPECT_EQ(RecordPath(catalogue.Records()[0]), folder + "M100100.stb");
  EXPECT_EQ(RecordPath(catalogue.Records()[1]), folder + kChineseTile);
  EXPECT_EQ(catalogue.DirectoryList(), folder + " + ");

  CTileCatalogue reloaded(nullptr, root / "STBDB.bin");
  ASSERT_EQ(reloaded.LoadDatabase((root / "STBDB.bin").c_str(), nullptr), 1);
  reloaded.ValidateDatabase();
  ASSERT_EQ(reloaded.Count(), 2) << "both files found again through their Chinese paths";
  const std::string out = folder + "\xe5\x9c\xb0\xe5\x9c\x96.bmp";  // 地圖.bmp
  ASSERT_TRUE(WriteMap(reloaded, {302000, 2789000, 2000, 1000}, out.c_str()).Written());
  EXPECT_EQ(platform::KindOf(out.c_str()), platform::EntryKind::kFile);
}

// The same through tessary-cli.exe: arguments arrive whole from the wide
// command line and the list comes out as UTF-8 when redirected.
TEST(ChinesePaths, ThroughTheCommandLine) {
  TempDir root;
  const std::string folder = WriteChineseLibrary(root.folder());
  const std::string db = root / "STBDB.bin";
  const auto cli = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {"--db", db});
    return testsupport::RunProgram(TESSARY_CLI, args, root.path());
  };
  const auto scan = cli({"scan", kChineseFolder});  // relative, without its separator
  ASSERT_EQ(scan.exit, 0) << scan.err;
  EXPECT_EQ(scan.out, "2 tiles catalogued (2 new), 0 files passed over\n");
  const auto list = cli({"list"});
  EXPECT_NE(list.out.find("\t" + folder + kChineseTile + "\t303251\t"), std::string::npos)
      << list.out;
  const std::string out = folder + "\xe5\x9c\xb0\xe5\x9c\x96.bmp";
  const auto map = cli({"map", "302000", "2789000", "2", "1", out});
  EXPECT_EQ(map.exit, 0) << map.err;
  EXPECT_EQ(platform::KindOf(out.c_str()), platform::EntryKind::kFile);
  const auto missing = cli({"info", folder + "\xe7\x84\xa1.stb"});  // 無.stb
  EXPECT_EQ(missing.exit, 1);
  EXPECT_NE(missing.err.find(folder + "\xe7\x84\xa1.stb: unreadable"), std::string::npos)
      << missing.err;
}

// The catalogue's limit is counted in its bytes: 80 Chinese characters are
// 240 bytes of UTF-8, so a tile under them does not fit a record although
// Windows itself takes the path.
TEST(ChinesePaths, TheLimitCountsStoredBytes) {
  TempDir root;
  std::string deep;
  for (int i = 0; i < 80; ++i) deep += "\xe5\x9c\x96";
  const std::string folder = root / deep + "\\";
  ASSERT_TRUE(platform::CreateFolders(folder));
  testsupport::WriteTile(folder, "M100100.stb", TileParams{});
  ASSERT_GE(folder.size() + 11, platform::kPathFieldBytes);
  CTileCatalogue catalogue(nullptr, root / "STBDB.bin");
  catalogue.ScanDirectory(folder.c_str());
  EXPECT_EQ(catalogue.Count(), 0);
}

// Tiles and a track on a network share, named \\server\share\... or in the
// long form \\?\UNC\server\share\...: scanned, found again, mapped, drawn
// and read as local ones are.
TEST(SharePaths, TilesAndATrackByEitherName) {
  TempDir root;
  testsupport::ShareFolder share(root.path(), "windows-" + std::to_string(GetCurrentProcessId()));
  if (!share.Usable()) GTEST_SKIP() << "no share reaches a local folder here";
  ASSERT_FALSE(WriteChineseLibrary(testsupport::ToUtf8(share.Local()) + "\\").empty());
  geo::LatLon a{}, b{};
  ASSERT_TRUE(geo::ToLatLon({300500, 2789500}, geo::Datum::kTwd97, geo::kZone121, &a).ok());
  ASSERT_TRUE(geo::ToLatLon({304500, 2788500}, geo::Datum::kTwd97, geo::kZone121, &b).ok());
  const std::string gpx = "<gpx version=\"1.1\" creator=\"test\"><trk><trkseg><trkpt lat=\"" +
                          std::to_string(a.latitude) + "\" lon=\"" + std::to_string(a.longitude) +
                          "\"/><trkpt lat=\"" + std::to_string(b.latitude) + "\" lon=\"" +
                          std::to_string(b.longitude) + "\"/></trkseg></trk></gpx>\n";
  const std::string track = "\xe8\x88\xaa\xe8\xb7\xa1.gpx";  // 航跡.gpx
  testsupport::WriteBytes(share.Local() / FromUtf8(track), std::vector<uint8_t>(gpx.begin(), gpx.end()));

  int n = 0;
  for (const std::string& base : {share.Unc(), share.LongForm()}) {
    SCOPED_TRACE(base);
    const std::string folder = base + "\\" + kChineseFolder + "\\";
    const std::string db = root / ("STBDB" + std::to_string(++n) + ".bin");
    CTileCatalogue catalogue(nullptr, db);
    ASSERT_EQ(catalogue.ScanDirectory(folder.c_str()), 1);
    EXPECT_EQ(RecordPath(catalogue.Records()[1]), folder + kChineseTile);
    CTileCatalogue reloaded(nullptr, db);
    ASSERT_EQ(reloaded.LoadDatabase(db.c_str(), nullptr), 1);
    reloaded.ValidateDatabase();
    ASSERT_EQ(reloaded.Count(), 2) << "both files found again on the share";
    const std::string out = base + "\\\xe5\x9c\xb0\xe5\x9c\x96.bmp";  // 地圖.bmp
    ASSERT_TRUE(WriteMap(reloaded, {302000, 2789000, 2000, 1000}, out.c_str()).Written());
    EXPECT_EQ(platform::KindOf(out.c_str()), platform::EntryKind::kFile);

    // The map window's picture: the east tile's colour 5 in its middle.
    view::CLibraryPicture picture(reloaded.Records(), "");
    view::RenderOptions options;
    options.wait = true;
    view::PixelBuffer pixels;
    ASSERT_EQ(picture.Render(view::Viewport::FromCorner(304500, 2788500, view::kNativeMetresPerPixel, 8, 8),
                             options, &pixels),
              1);
    EXPECT_EQ(pixels.At(4, 4), 0xFF000000u | TileParams{}.palette[5]);

    geo::Track read;
    ASSERT_TRUE(geo::ReadTrack((base + "\\" + track).c_str(), geo::Datum::kTwd97, geo::kZone121, &read).ok());
    ASSERT_EQ(read.lines.size(), 1u);
    EXPECT_NEAR(read.lines[0].at(1).x, 304500, 1);
  }
}

TEST(AbsolutePaths, WindowsForms) {
  const std::pair<const char*, bool> cases[] = {
      {"C:\\tiles\\", true},     {"C:/tiles/", true}, {"\\\\server\\share\\tiles\\", true},
      {"//server/share/", true}, {"tiles\\", false},  {"C:tiles", false},
      {"\\tiles", false},        {"", false},
  };
  for (const auto& [path, absolute] : cases) {
    EXPECT_EQ(platform::IsAbsolutePath(path), absolute) << path;
  }
  std::string here, made;
  ASSERT_TRUE(platform::MakeAbsolutePath(".", &here));
  ASSERT_TRUE(platform::MakeAbsolutePath("tiles\\", &made));
  EXPECT_EQ(made, platform::JoinPath(here, "tiles\\"));
  ASSERT_TRUE(platform::MakeAbsolutePath("C:/tiles/", &made));
  EXPECT_EQ(made, "C:/tiles/") << "an absolute path is kept as given";
}

// STBDB.bin as the earlier tool wrote it on a Traditional Chinese system:
// paths in Big5. 許 is B3 5C, 功 A5 5C, 蓋 BB 5C: each second byte is '\'.
class LegacyCatalogue : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!platform::IsLegacyLeadByte(0xB3)) {
      GTEST_SKIP() << "the system code page is not Big5 (run with LC_ALL=zh_TW.UTF-8)";
    }
  }
  TempDir root_;
};

TEST_F(LegacyCatalogue, LoadsValidatesAndFindsItsFiles) {
  // The same folder made from its Unicode name: 許功蓋.
  const std::string utf8 = root_ / "\xe8\xa8\xb1\xe5\x8a\x9f\xe8\x93\x8b" + "\\";
  ASSERT_TRUE(platform::CreateFolders(utf8));
  TileParams tile;
  tile.left = 300000.0f, tile.top = 2790000.0f;
  tile.pixel = [](int, int) { return 6; };
  testsupport::WriteTile(utf8, "M100100.stb", tile);
  const std::string big5 = root_.folder() + "\xb3\x5c\xa5\x5c\xbb\x5c\\";
  ASSERT_FALSE(platform::IsUtf8(big5));

  STBRecord record = testsupport::MakeRecord(big5 + "M100100.stb", 300000.0f, 2790000.0f);
  record.fRight = 303251.0f, record.fBottom = 2786749.0f;
  STBRecord gone = testsupport::MakeRecord(big5 + "\xb3\x5c" + ".stb", 0.0f, 0.0f);  // 許.stb
  const std::string db = root_ / "STBDB.bin";
  testsupport::WriteBytes(db, testsupport::DatabaseBytes(1, {gone, record}));

  CTileCatalogue catalogue(nullptr, db);
  int old = 0;
  ASSERT_EQ(catalogue.LoadDatabase(db.c_str(), &old), 1);
  EXPECT_EQ(old, 1);
  // One folder: the missing 許.stb is probed first and goes, M100100 settles it.
  catalogue.ValidateDatabase();
  ASSERT_EQ(catalogue.Count(), 1);
  EXPECT_EQ(catalogue.DirectoryList(), big5 + " + ");
  const std::string out = root_ / "map.bmp";
  ASSERT_TRUE(WriteMap(catalogue, {300500, 2789500, 1000, 1000}, out.c_str()).Written());

  // A rescan of the folder by its Unicode name keeps the record and gives it
  // the UTF-8 path, without a second record for the same file.
  ASSERT_EQ(catalogue.ScanDirectory(utf8.c_str()), 1);
  ASSERT_EQ(catalogue.Count(), 1);
  EXPECT_EQ(RecordPath(catalogue.Records()[0]), utf8 + "M100100.stb");
}

TEST_F(LegacyCatalogue, ChainTextOfBig5FolderNames) {
  // "\\srv\許 x\" ends in bytes that read "\ x\" from the trail byte on;
  // the folder "\ x\" is still an entry of its own.
  const std::string xu = "\xb3\x5c";
  const auto chain = [](const std::vector<std::string>& paths) {
    CTileCatalogue catalogue(nullptr, "");
    std::vector<STBRecord> records;
    for (const std::string& p : paths) records.push_back(testsupport::MakeRecord(p));
    testsupport::SetRecords(catalogue, records);
    return catalogue.DirectoryList();
  };
  EXPECT_EQ(chain({"\\\\srv\\" + xu + " x\\M1.stb", "\\ x\\M2.stb"}),
            "\\\\srv\\" + xu + " x\\ + \\ x\\ + ");
  // 許.stb on drive C's current folder: the folder text is the drive alone.
  EXPECT_EQ(chain({"C:" + xu + ".stb", "D:\\" + xu + "\\" + xu + ".stb"}),
            "C: + D:\\" + xu + "\\ + ");
}

}  // namespace
