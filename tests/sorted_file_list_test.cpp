#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "catalogue/SortedFileList.h"
#include "platform/FolderListing.h"
#include "platform/Text.h"
#include "support/TileBuilder.h"

namespace {

using testsupport::TempDir;
namespace fs = std::filesystem;

void Touch(const std::string& path) { testsupport::WriteBytes(path, {'x'}); }

std::vector<std::string> Names(const CSortedFileList& list) {
  std::vector<std::string> names;
  for (int i = 0; i < list.GetCount(); ++i) {
    std::string name;
    EXPECT_EQ(list.GetAt(i, &name), 1);
    names.push_back(name);
  }
  return names;
}

TEST(MatchesWildcard, StarMatchesAnyRunAndLettersMatchInAnyCase) {
  struct Case {
    const char* wildcard;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"*.stb", "M001002.stb", true},
      {"*.stb", "m001002.STB", true},
      {"*.stb", ".stb", true},
      {"*.stb", "a.stb.stb", true},
      {"*.stb", "x.stbx", false},
      {"*.stb", "x.st", false},
      {"*.STB", "x.stb", true},
      {"*", "", true},
      {"", "", true},
      {"", "a", false},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYY", false},
      {"**.stb", "q.stb", true},
      {"M*", "m", true},
      {"*.stb", "\xe5\x9c\x96.stb", true},
      {"\xe5\x9c\x96*", "\xe5\x9c\x96x", true},
      {"*.stb", "a\\b.stb", true},
      {"*[*", "x[", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::MatchesWildcard(c.wildcard, c.name), c.match)
        << c.wildcard << " vs " << c.name;
  }
}

TEST(FolderListing, StepsTellWhetherAnotherEntryFollows) {
  TempDir dir;
  Touch(dir / "one.stb");
  Touch(dir / "two.stb");
  Touch(dir / "other.bmp");
  platform::FolderListing listing;
  ASSERT_TRUE(listing.Begin(dir.folder() + "*.stb"));
  std::vector<std::string> seen;
  bool more = true;
  while (more) {
    more = listing.Step();
    seen.push_back(listing.Name());
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"one.stb", "two.stb"}));
  EXPECT_FALSE(listing.Step());
  listing.End();
  listing.End();
}

#if !defined(_WIN32)
// A '\' inside a file name: POSIX only; tests/windows lists with both separators.
// A folder text may end in '\', which the system takes as part of a name:
// names are then listed after that prefix, so folder text plus name is the path.
TEST(FolderListing, TextUpToABackslashIsANamePrefix) {
  TempDir dir;
  for (const char* name : {"sub\\a.stb", "sub\\x\\b.stb", "SUB\\c.stb", "sub\\d.txt", "e.stb"}) {
    Touch(dir / name);
  }
  platform::FolderListing listing;
  ASSERT_TRUE(listing.Begin(dir.folder() + "sub\\*.stb"));
  std::vector<std::string> seen;
  for (bool more = true; more;) {
    more = listing.Step();
    seen.push_back(listing.Name());
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"a.stb", "x\\b.stb"}));
  EXPECT_FALSE(listing.Begin(dir.folder() + "none\\*.stb"));
}
#endif

TEST(SortedFileList, ListsEveryMatchingEntryInFoldedOrder) {
  TempDir dir;
  for (const char* name : {"b.stb", "A.stb", "c.STB", "_x.stb", "note.txt", "x.stbx", ".hidden.stb",
                           "z.stb", "\xc3\xa9.stb"}) {
    Touch(dir / name);
  }
  fs::create_directory(dir.path() / "sub.stb");  // a folder named like a tile is listed too
#if defined(_WIN32)
  Touch(dir / "dangling.stb");  // no symbolic links here; the name still sorts the same
#else
  fs::create_symlink("nowhere", dir.path() / "dangling.stb");
#endif

  CSortedFileList list;
  ASSERT_EQ(list.Find((dir.folder() + "*.stb").c_str()), 1);
  // '.' (46) and '_' (95) sort before letters; 'A' compares as 'a'; the
  // UTF-8 lead byte 0xC3 sorts after every ASCII letter.
  EXPECT_EQ(Names(list),
            (std::vector<std::string>{".hidden.stb", "_x.stb", "A.stb", "b.stb", "c.STB",
                                      "dangling.stb", "sub.stb", "z.stb", "\xc3\xa9.stb"}));
}

// Names that share long beginnings, differ in case, end at and around their
// eighth byte and hold multibyte characters: every neighbour in the list is
// in folded order, and every entry the folder lists is there once.
TEST(SortedFileList, RandomNamesComeInFoldedOrder) {
  TempDir dir;
  std::mt19937 random(3);
  const char* const pieces[] = {"a", "A", "b", "B", "_", ".", "1", "\xc3\xa9", "ab", "AB"};
  for (int k = 0; k < 400; ++k) {
    std::string name;
    for (int n = static_cast<int>(random() % 11); n > 0; --n) name += pieces[random() % 10];
    Touch(dir / (name + ".stb"));
  }
  std::vector<std::string> listed;
  platform::FolderListing listing;
  ASSERT_TRUE(listing.Begin(dir.folder() + "*.stb"));
  for (bool more = true; more;) {
    more = listing.Step();
    listed.push_back(listing.Name());
  }

  CSortedFileList list;
  ASSERT_EQ(list.Find((dir.folder() + "*.stb").c_str()), 1);
  std::vector<std::string> names = Names(list);
  for (size_t i = 1; i < names.size(); ++i) {
    EXPECT_LE(platform::CompareNoCase(names[i - 1], names[i]), 0)
        << names[i - 1] << " before " << names[i];
  }
  std::sort(names.begin(), names.end());
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(names, listed);
}

TEST(SortedFileList, FailedFindChangesNothing) {
  TempDir dir, empty;
  Touch(dir / "a.stb");
  Touch(dir / "b.stb");
  Touch(empty / "readme.txt");
#if !defined(_WIN32)
  fs::create_symlink("loop", empty.path() / "loop");
#endif

  CSortedFileList fresh;
  EXPECT_EQ(fresh.Find((empty.folder() + "*.stb").c_str()), 0);
  EXPECT_EQ(fresh.GetCount(), 0);

  CSortedFileList list;
  ASSERT_EQ(list.Find((dir.folder() + "*.stb").c_str()), 1);
  const std::string refused[] = {
      empty.folder() + "*.stb",        // nothing matches
      dir.folder() + "missing/*.stb",  // no such folder
#if !defined(_WIN32)
      empty.folder() + "loop/*.stb",  // a folder that is a link to itself
#endif
      "",                              // an empty pattern matches nothing
  };
  for (const std::string& pattern : refused) {
    EXPECT_EQ(list.Find(pattern.c_str()), 0) << pattern;
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a.stb", "b.stb"})) << pattern;
  }
  EXPECT_EQ(list.Find(nullptr), 0);
}

TEST(SortedFileList, RefusesAPatternLongerThan259Bytes) {
  TempDir dir;
  // Pad the folder so that folder + "*.stb" is exactly 259 bytes.
  const size_t base = dir.folder().size() + std::string("/*.stb").size();
  ASSERT_LT(base, 259u - 10);
  const std::string sub = dir.folder() + std::string(259 - base, 'd');
  fs::create_directory(sub);
  Touch(sub + "/t.stb");

  CSortedFileList list;
  const std::string longest = sub + "/*.stb";
  ASSERT_EQ(longest.size(), 259u);
  EXPECT_EQ(list.Find(longest.c_str()), 1);
  const std::string tooLong = sub + "/**.stb";  // matches the same, one byte longer
  CSortedFileList other;
  EXPECT_EQ(other.Find(tooLong.c_str()), 0);
  EXPECT_EQ(other.GetCount(), 0);
}

TEST(SortedFileList, HoldsAt6000NamesAndStillSucceeds) {
  TempDir dir;
  for (int i = 0; i < 6001; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "t%d.stb", 100000 + i);
    Touch(dir / name);
  }
  auto list = std::make_unique<CSortedFileList>();
  ASSERT_EQ(list->Find((dir.folder() + "*.stb").c_str()), 1);
  ASSERT_EQ(list->GetCount(), 6000);
  std::vector<std::string> names = Names(*list);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "a name listed twice";
  EXPECT_EQ(list->Add("x.stb"), 0);
  EXPECT_EQ(list->GetCount(), 6000);
}

TEST(SortedFileList, PositionsLookupAndAppend) {
  TempDir dir;
  for (const char* name : {"m001002.stb", "M001001.stb", "M001003.stb"}) Touch(dir / name);
  CSortedFileList list;
  ASSERT_EQ(list.Find((dir.folder() + "*.stb").c_str()), 1);

  std::string name = "unchanged";
  EXPECT_EQ(list.GetAt(3, &name), 0);
  EXPECT_EQ(list.GetAt(-1, &name), 0);
  EXPECT_EQ(name, "unchanged");

  int index = -7;
  EXPECT_EQ(list.Lookup("M001002.STB", &index), 1);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(list.Lookup("M001004.stb", &index), 0);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(list.Lookup("m001003.stb", nullptr), 1);

  // An appended name takes the last position, wherever it would sort, and
  // a later Find drops it.
  EXPECT_EQ(list.Add("_first.stb"), 1);
  ASSERT_EQ(list.GetCount(), 4);
  EXPECT_EQ(list.GetAt(3, &name), 1);
  EXPECT_EQ(name, "_first.stb");
  EXPECT_EQ(list.Lookup("_FIRST.STB", &index), 1);
  EXPECT_EQ(index, 3);

  TempDir one;
  Touch(one / "only.stb");
  ASSERT_EQ(list.Find((one.folder() + "*.stb").c_str()), 1);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"only.stb"}));
  EXPECT_EQ(list.GetAt(1, &name), 0);
}

TEST(SortedFileList, EmptyFolderTextListsTheCurrentFolder) {
  TempDir dir;
  Touch(dir / "here.stb");
  const fs::path before = fs::current_path();
  fs::current_path(dir.path());
  CSortedFileList list;
  const int found = list.Find("*.stb");
  fs::current_path(before);
  ASSERT_EQ(found, 1);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"here.stb"}));
}

}  // namespace
