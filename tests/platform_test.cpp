#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include "platform/File.h"
#include "platform/Memory.h"
#include "platform/Path.h"
#include "platform/Text.h"

namespace {

struct SplitCase {
  const char* path;
  const char* drive;
  const char* dir;
  const char* fname;
  const char* ext;
};

TEST(SplitPath, SeparatesDriveDirectoryNameAndLastExtension) {
  const SplitCase cases[] = {
      {"D:\\maps\\old.bmp", "D:", "\\maps\\", "old", ".bmp"},
      {"D:\\maps\\old.tar.bmp", "D:", "\\maps\\", "old.tar", ".bmp"},
      {"/home/u/tiles/M123045.stb", "", "/home/u/tiles/", "M123045", ".stb"},
      {"mixed/sep\\name", "", "mixed/sep\\", "name", ""},
      {"C:name.stb", "C:", "", "name", ".stb"},
      {"\\\\server\\share\\t.stb", "", "\\\\server\\share\\", "t", ".stb"},
      {"a.b/c", "", "a.b/", "c", ""},
      {"folder\\", "", "folder\\", "", ""},
      {".hidden", "", "", "", ".hidden"},
      {"", "", "", "", ""},
      {"\xe5\x9c\xb0\xe5\x9c\x96/\xe5\x9c\x96.stb", "", "\xe5\x9c\xb0\xe5\x9c\x96/", "\xe5\x9c\x96", ".stb"},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.path);
    const platform::PathParts p = platform::SplitPath(c.path);
    EXPECT_EQ(p.drive, c.drive);
    EXPECT_EQ(p.dir, c.dir);
    EXPECT_EQ(p.fname, c.fname);
    EXPECT_EQ(p.ext, c.ext);
    EXPECT_EQ(platform::FolderText(c.path), std::string(c.drive) + c.dir);
    EXPECT_EQ(platform::FileNameOf(c.path), std::string(c.fname) + c.ext);
  }
}

TEST(MakePath, AddsSeparatorAndDotOnlyWhereMissing) {
  using platform::MakePath;
  EXPECT_EQ(MakePath("D:", "\\maps\\", "3042K27862K", ".bmp"), "D:\\maps\\3042K27862K.bmp");
  EXPECT_EQ(MakePath("D", "maps", "n", "bmp"), "D:maps\\n.bmp");
  EXPECT_EQ(MakePath("", "/tmp/", "n", ""), "/tmp/n");
  EXPECT_EQ(MakePath("", "", "3042K27862K", ""), "3042K27862K");
  EXPECT_EQ(MakePath("C:", "\\a\\", "", ""), "C:\\a\\");
}

TEST(CompareNoCase, FoldsOnlyCapitalLettersAndComparesBytesUnsigned) {
  using platform::CompareNoCase;
  EXPECT_EQ(CompareNoCase("M001002.STB", "m001002.stb"), 0);
  EXPECT_LT(CompareNoCase("_x", "a"), 0);  // '_' (95) before 'a' (97)
  EXPECT_LT(CompareNoCase("_x", "A"), 0);  // 'A' compares as 'a'
  EXPECT_LT(CompareNoCase("[", "A"), 0);   // '[' (91) is above 'A' but below 'a'
  EXPECT_LT(CompareNoCase("abc", "abcd"), 0);
  EXPECT_GT(CompareNoCase("\xc3\x84", "z"), 0);        // high bytes are large
  EXPECT_NE(CompareNoCase("\xc3\x84", "\xc3\xa4"), 0);  // only A to Z fold
}

TEST(ContainsAtCharacter, MatchesOnlyAtCharacterStartsAndWithCase) {
  using platform::ContainsAtCharacter;
  const std::string chain = "C:\\a\\ + /\xe5\x9c\xb0/ + ";
  EXPECT_TRUE(ContainsAtCharacter(chain, "C:\\a\\ + "));
  EXPECT_TRUE(ContainsAtCharacter(chain, "a\\ + "));
  EXPECT_FALSE(ContainsAtCharacter(chain, "c:\\a\\ + "));
  EXPECT_TRUE(ContainsAtCharacter(chain, "/\xe5\x9c\xb0/ + "));
  // A tail of a multi-byte character is not a character of its own.
  EXPECT_FALSE(ContainsAtCharacter(chain, "\x9c\xb0/ + "));
  EXPECT_FALSE(ContainsAtCharacter("", " + "));
}

TEST(ReadDialogInt, ReadsLikeTheDialogFields) {
  const std::pair<const char*, int32_t> cases[] = {
      {"304000", 304000}, {"  42", 42},       {"\t7", 7},        {"-17", -17},
      {"12abc", 12},      {"abc", 0},         {"", 0},           {"-", 0},
      {"+5", 0},          {" - 3", 0},        {"2147483647", INT32_MAX},
      {"2147483648", 0},  {"-2147483648", INT32_MIN},            {"-2147483649", 0},
      {"000000000000000000002", 2},           {"99999999999999999999999", 0},
  };
  for (const auto& [text, want] : cases) {
    EXPECT_EQ(platform::ReadDialogInt(text), want) << '"' << text << '"';
  }
}

TEST(ExecutablePath, NamesTheRunningTestProgram) {
  std::string path;
  ASSERT_TRUE(platform::ExecutablePath(&path));
#if defined(_WIN32)
  EXPECT_EQ(platform::FileNameOf(path), "tessary_tests.exe");
#else
  EXPECT_EQ(platform::FileNameOf(path), "tessary_tests");
#endif
}

}  // namespace

// Large canvases come from the system rather than the heap (release builds):
// the block must read as zero, take writes to its last byte, sit on a 2 MiB
// boundary, and go back the way it came (under the sanitizers a heap free of
// it would be reported).
TEST(MapZeroedBlock, IsZeroWritableAlignedAndFreedAsMapped) {
  for (const size_t n : {size_t{1}, size_t{5} * 1024 * 1024 + 3}) {
    platform::Block block = platform::MapZeroedBlock(n);
    ASSERT_TRUE(block) << n;
    const uint8_t* p = block.get();
    EXPECT_TRUE(std::all_of(p, p + n, [](uint8_t b) { return b == 0; })) << n;
    block.get()[n - 1] = 0xAB;
    EXPECT_EQ(block.get()[n - 1], 0xAB);
#if defined(__linux__)
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % (2u << 20), 0u) << n;
#endif
  }
  // Zeroed blocks of every size start as zero too.
  for (const size_t n : {size_t{0}, size_t{100}, size_t{6} << 20}) {
    platform::Block block = platform::AllocateZeroedBlock(n);
    ASSERT_TRUE(block);
    EXPECT_TRUE(std::all_of(block.get(), block.get() + n, [](uint8_t b) { return b == 0; }));
  }
}
