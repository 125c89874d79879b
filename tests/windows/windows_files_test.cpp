// Files as Windows has them: replacement by MoveFileExW, the read-only
// attribute, device names, files held by another opener, the folder listing's
// case rules and separators, and the executable's own folder.
#include <gtest/gtest.h>
#include <windows.h>
// windows.h names its own ReplaceFile as a macro; the one here is platform's.
#undef ReplaceFile

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/Catalogue.h"
#include "catalogue/SortedFileList.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/FolderListing.h"
#include "platform/Path.h"
#include "support/FileFaults.h"
#include "support/TileBuilder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::FromUtf8;
using testsupport::TempDir;

bool Replace(const std::string& path, const std::string& text) {
  // The size goes with the pointer, so the text is written without its terminating zero.
  const platform::ConstBytes parts[] = {{text.data(), text.size()}};
  return platform::ReplaceFile(path.c_str(), parts);
}

std::string Text(const std::string& path) {
  const auto bytes = testsupport::ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// A directory iterator promises no order, so the names are sorted before a test compares them with
// a fixed list. Since everything in the folder is listed, a temporary left behind shows up as an
// extra name.
std::vector<std::string> Names(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path())) {
    names.push_back(testsupport::ToUtf8(e.path().filename()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

class Replacement : public ::testing::Test {
 protected:
  TempDir dir_;
};

// Under a Chinese folder name too: 檔案 ("files").
TEST_F(Replacement, AFaultLeavesTheEarlierFileWholeAndNoTemporary) {
  const std::string folder = dir_ / "\xe6\xaa\x94\xe6\xa1\x88";
  ASSERT_TRUE(platform::CreateFolders(folder));
  const std::string path = folder + "\\STBDB.bin";
  ASSERT_TRUE(Replace(path, "earlier"));
  // Each row fails the replacement at a different step: while the new bytes are written, or when
  // the finished file is to take the old one's name.
  const struct {
    const char* what;
    testsupport::FileFaults::Plan plan;
  } faults[] = {{"write", {.failWrite = 1}}, {"rename", {.failRename = 1}}};
  for (const auto& f : faults) {
    SCOPED_TRACE(f.what);
    {
      // The inner block ends the life of the fault object before the checks below read the folder
      // and before the next row sets up its own.
      testsupport::FileFaults faults(f.plan);
      // The new text has 17 bytes and the old one 7, so a write into the file itself would show as
      // a changed text or length.
      EXPECT_FALSE(Replace(path, "later, and longer"));
    }
    EXPECT_EQ(Text(path), "earlier");
    platform::FolderListing listing;
    // Begin already stands on the first entry, so a Step that fails means there is no second one,
    // such as a temporary. The name must still be readable after that failed Step.
    ASSERT_TRUE(listing.Begin(folder + "\\*"));
    EXPECT_FALSE(listing.Step()) << "one entry only";
    EXPECT_EQ(listing.Name(), "STBDB.bin");
  }
  // The same kind of call succeeds once no fault is set, so the refusals above came from the
  // faults and left nothing that blocks a later try.
  ASSERT_TRUE(Replace(path, "later"));
  EXPECT_EQ(Text(path), "later");
  EXPECT_FALSE(Replace(dir_ / "missing\\STBDB.bin", "x")) << "a missing folder is not made";
  EXPECT_EQ(Names(dir_), std::vector<std::string>{"\xe6\xaa\x94\xe6\xa1\x88"});
}

TEST_F(Replacement, TheReadOnlyAttributeIsRefusedNeverForced) {
  const std::string path = dir_ / "map.bmp";
  ASSERT_TRUE(Replace(path, "kept"));
  ASSERT_TRUE(SetFileAttributesW(FromUtf8(path).c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(Replace(path, "new"));
  EXPECT_EQ(Text(path), "kept");
  // The call returns all attribute bits at once; the mask keeps the one under test, whatever
  // others the file has.
  EXPECT_EQ(GetFileAttributesW(FromUtf8(path).c_str()) & FILE_ATTRIBUTE_READONLY,
            static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(Names(dir_), std::vector<std::string>{"map.bmp"});
}

TEST_F(Replacement, FoldersAndDevicesAreRefused) {
  fs::create_directory(dir_.path() / "folder.bmp");
  // The list covers an existing folder, bare device names, a device name behind a folder, the
  // device prefix with either slash, and no name at all.
  for (const std::string& target :
       {dir_ / "folder.bmp", std::string("NUL"), std::string("CON"), dir_ / "COM1",
        std::string("\\\\.\\NUL"), std::string("//./NUL"), std::string("")}) {
    EXPECT_FALSE(Replace(target, "x")) << target;
  }
  // The folder must still be there, and neither a file called COM1 nor a temporary may have
  // appeared beside it.
  EXPECT_EQ(Names(dir_), std::vector<std::string>{"folder.bmp"});
}

// Reads share with readers only: two readers at once, but no reading a file
// that another program is writing, and no replacing a file being read.
TEST_F(Replacement, ReadersShareWithReadersOnly) {
  const std::string path = dir_ / "STBDB.bin";
  ASSERT_TRUE(Replace(path, "catalogue"));
  platform::File first, second;
  ASSERT_TRUE(platform::OpenForRead(path.c_str(), &first));
  EXPECT_TRUE(platform::OpenForRead(path.c_str(), &second));
  // Windows does not let a rename replace a file that is open without delete sharing, so the open
  // readers alone make this fail.
  EXPECT_FALSE(Replace(path, "new")) << "the readers still hold it";
  EXPECT_EQ(Text(path), "catalogue");
  // Both readers must be closed first, or their sharing mode would refuse the writer opened next.
  first.Close();
  second.Close();

  // Share mode 0 grants no other open of the file until CloseHandle.
  HANDLE writer = CreateFileW(FromUtf8(path).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  platform::File refused;
  EXPECT_FALSE(platform::OpenForRead(path.c_str(), &refused));
  CloseHandle(writer);
  // The File object whose open was refused is used again, so a failed open must leave it fit for
  // another try.
  EXPECT_TRUE(platform::OpenForRead(path.c_str(), &refused));
  EXPECT_EQ(Names(dir_), std::vector<std::string>{"STBDB.bin"});
}

// Windows' own matcher also matches short 8.3 names and folds case by its
// own tables; the listing matches long names only, A to Z folded.
TEST(WindowsListing, CaseRulesAndBothSeparators) {
  TempDir dir;
  fs::create_directory(dir.path() / "sub");
  // Two names match apart from case. The short form of a.stbx has the extension STB, so a matcher
  // that looks at short names would wrongly add it.
  for (const char* name : {"M090140.STB", "m090141.stb", "a.stbx", "notes.txt"}) {
    testsupport::WriteBytes(dir.path() / "sub" / name, {1});
  }
  for (const std::string& folder : {dir.folder() + "sub\\", dir.folder() + "sub/",
                                    testsupport::ToUtf8(dir.path()) + "/sub\\"}) {
    CSortedFileList list;
    ASSERT_EQ(list.Find((folder + "*.stb").c_str()), 1) << folder;
    std::vector<std::string> names;
    std::string name;
    // GetAt returns false for the first index past the end, which ends the loop without a separate
    // count.
    for (int32_t i = 0; list.GetAt(i, &name); ++i) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"M090140.STB", "m090141.stb"})) << folder;
  }
  platform::FolderListing listing;
  // Begin fails alike for a folder without a match and for a folder that does not exist.
  EXPECT_FALSE(listing.Begin(dir.folder() + "sub\\*.bmp"));
  EXPECT_FALSE(listing.Begin(dir.folder() + "none\\*.stb"));
}

// The long forms \\?\C:\... (and \\?\UNC\server\share\..., which only a share
// can show) are ordinary paths: a tile folder so written is listed, its
// files read and a map written there; the device namespace stays refused.
TEST(WindowsPaths, TheLongFormIsAnOrdinaryPathAndDevicesAreNot) {
  TempDir dir;
  const std::string plain = testsupport::ToUtf8(dir.path());
  ASSERT_EQ(plain.substr(1, 2), ":\\");
  const std::string folder = "\\\\?\\" + plain + "\\";
  testsupport::WriteBytes(dir.path() / "M090140.stb", {1});
  EXPECT_EQ(platform::KindOf(folder.c_str()), platform::EntryKind::kFolder);
  EXPECT_TRUE(platform::CanListFolder(folder.c_str()));
  CSortedFileList list;
  EXPECT_EQ(list.Find((folder + "*.stb").c_str()), 1);
  platform::File file;
  EXPECT_TRUE(platform::OpenForRead((folder + "M090140.stb").c_str(), &file));
  file.Close();
  EXPECT_TRUE(Replace(folder + "map.bmp", "map"));
  EXPECT_EQ(Text(plain + "\\map.bmp"), "map");
  for (const char* device : {"\\\\.\\NUL", "\\\\?\\GLOBALROOT\\Device\\Null", "//?/NUL",
                             "\\\\?\\Volume{00000000-0000-0000-0000-000000000000}\\"}) {
    EXPECT_NE(platform::KindOf(device), platform::EntryKind::kFolder) << device;
    EXPECT_FALSE(platform::OpenForRead(device, &file)) << device;
  }
}

TEST(ExecutableFolder, HoldsTheDefaultCatalogue) {
  std::string exe, db;
  ASSERT_TRUE(platform::ExecutablePath(&exe));
  ASSERT_TRUE(DefaultDatabasePath(&db));
  // This name is tied to the test program's build target and must change with it.
  EXPECT_EQ(platform::FileNameOf(exe), "windows_tests.exe");
  EXPECT_EQ(db, platform::FolderText(exe) + "STBDB.bin");
  EXPECT_TRUE(platform::IsAbsolutePath(exe)) << exe;
}

}  // namespace
