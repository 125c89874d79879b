#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/File.h"
#include "platform/FileLock.h"
#include "platform/Memory.h"
#include "platform/Path.h"
#include "platform/Text.h"
#include "support/FileFaults.h"
#include "support/TileBuilder.h"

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

TEST(IsUtf8, RefusesWhatNoUtf8EncoderWrites) {
  const std::pair<const char*, bool> cases[] = {
      {"", true},
      {"C:\\tiles\\M001001.stb", true},
      {"\xe5\x9c\xb0\xe5\x9c\x96", true},  // 地圖
      {"\xf0\x9f\x97\xba", true},          // U+1F5FA
      {"\xb3\x5c", false},                 // 許 in Big5
      {"\xc0\x80", false},                 // overlong
      {"\xed\xa0\x80", false},             // a surrogate
      {"\xf4\x90\x80\x80", false},         // beyond U+10FFFF
      {"\xe5\x9c", false},                 // cut short
  };
  for (const auto& [text, utf8] : cases) EXPECT_EQ(platform::IsUtf8(text), utf8) << text;
}

// A text that is not UTF-8 is read in the legacy double-byte code page:
// Big5 on POSIX, the system's on Windows (skipped where that has no
// double-byte characters). 許 is B3 5C, 功 A5 5C: second bytes that read '\'.
TEST(LegacyText, ASecondByteIsNeverASeparatorOrAMatchStart) {
  if (!platform::IsLegacyLeadByte(0xB3)) GTEST_SKIP() << "the system code page is single-byte";
  const std::string xu = "\xb3\x5c", gong = "\xa5\x5c";
  EXPECT_EQ(platform::FolderText("C:\\" + xu + "\\M1.stb"), "C:\\" + xu + "\\");
  EXPECT_EQ(platform::FolderText("C:\\maps\\" + xu + gong + ".stb"), "C:\\maps\\");
  EXPECT_EQ(platform::FileNameOf("C:\\maps\\" + xu + gong + ".stb"), xu + gong + ".stb");
  EXPECT_EQ(platform::FolderText("C:" + xu + ".stb"), "C:");
  const platform::PathParts parts = platform::SplitPath("D:\\" + gong + "\\" + xu + ".bmp");
  EXPECT_EQ(parts.dir, "\\" + gong + "\\");
  EXPECT_EQ(parts.fname, xu);
  // A folder ending in 許 still needs its separator.
  EXPECT_EQ(platform::MakePath("C:", "\\" + xu, "n", ".bmp"), "C:\\" + xu + "\\n.bmp");

  const std::string chain = "C:\\" + xu + " x\\ + ";
  EXPECT_TRUE(platform::ContainsAtCharacter(chain, "C:\\" + xu + " x\\ + "));
  EXPECT_TRUE(platform::ContainsAtCharacter(chain, " x\\ + "));
  EXPECT_FALSE(platform::ContainsAtCharacter(chain, "\\ x\\ + ")) << "starts on 許's second byte";
}

// The path and text rules as first written, walking every text whole
// character by whole character; the fast paths must give what these give.
namespace walked {

bool IsUtf8(std::string_view text) {
  char32_t ignored;
  for (size_t i = 0; i < text.size();) {
    const size_t length = platform::DecodeUtf8(text, i, &ignored);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

size_t FolderLength(std::string_view path) {
  const bool utf8 = IsUtf8(path);
  size_t folder =
      path.size() >= 2 && path[1] == ':' && platform::CharacterLength(path, 0, utf8) == 1 ? 2 : 0;
  for (size_t at = folder; at < path.size();) {
    const size_t n = platform::CharacterLength(path, at, utf8);
    if (n == 1 && IsSeparator(path[at])) folder = at + 1;
    at += n;
  }
  return folder;
}

bool EndsInSeparator(std::string_view text) {
  const bool utf8 = IsUtf8(text);
  size_t last = 0;
  for (size_t at = 0; at < text.size(); at += platform::CharacterLength(text, at, utf8)) last = at;
  return !text.empty() && last == text.size() - 1 && IsSeparator(text[last]);
}

bool ContainsAtCharacter(std::string_view haystack, std::string_view needle) {
  if (needle.size() > haystack.size()) return false;
  const bool utf8 = IsUtf8(haystack);
  for (size_t at = 0; at + needle.size() <= haystack.size();
       at += platform::CharacterLength(haystack, at, utf8)) {
    if (haystack.compare(at, needle.size(), needle) == 0) return true;
  }
  return false;
}

}  // namespace walked

// Texts of path-like pieces: ASCII runs long and short, UTF-8 characters of
// two to four bytes, Big5 characters whose second byte is '\', and bytes no
// UTF-8 encoder writes, so that about half of them are UTF-8.
std::string RandomPathText(std::mt19937& random) {
  static const char* const kPieces[] = {
      "a", "M123045.stb", ".", "/", "\\", ":", "C:", " + ", "tiles", "\xe5\x9c\xb0",
      "\xc3\xa9", "\xf0\x9f\x97\xba", "\xef\xbc\xbc", "\xb3\x5c", "\xa5\x5c", "\x81/",
      "\x80", "\xbf", "\xe5\x9c", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xfe", "\xff"};
  constexpr size_t kValid = 13;  // the pieces before this one are UTF-8
  std::string text;
  const int pieces = static_cast<int>(random() % 12);
  const bool legacy = random() % 2 == 0;
  for (int i = 0; i < pieces; ++i) {
    const size_t n = legacy ? std::size(kPieces) : kValid;
    text += kPieces[random() % n];
  }
  return text;
}

TEST(PathText, FastPathsGiveWhatTheCharacterWalkGives) {
  std::mt19937 random(20270102);
  int plain = 0;  // paths PlainlyInFolder settled
  for (int i = 0; i < 20000; ++i) {
    const std::string text = RandomPathText(random);
    SCOPED_TRACE(::testing::PrintToString(text));
    ASSERT_EQ(platform::IsUtf8(text), walked::IsUtf8(text));
    const size_t folder = walked::FolderLength(text);
    ASSERT_EQ(platform::FolderText(text), text.substr(0, folder));
    ASSERT_EQ(platform::FileNameOf(text), text.substr(folder));
    const platform::PathParts parts = platform::SplitPath(text);
    ASSERT_EQ(parts.drive + parts.dir, text.substr(0, folder));
    const bool ends = walked::EndsInSeparator(text);
    ASSERT_EQ(platform::MakePath("", text, "n", ""),
              text.empty() ? "n" : text + (ends ? "" : "\\") + "n");
    ASSERT_EQ(platform::JoinPath(text, "n"),
              text.empty() || ends ? text + "n" : text + platform::kNativeSeparator + "n");
    // Needles cut out of the text at any byte, and texts of their own.
    const size_t from = text.empty() ? 0 : random() % text.size();
    const std::string needles[] = {text.substr(from, random() % 8), text.substr(from),
                                   RandomPathText(random)};
    for (const std::string& needle : needles) {
      ASSERT_EQ(platform::ContainsAtCharacter(text, needle),
                walked::ContainsAtCharacter(text, needle))
          << ::testing::PrintToString(needle);
    }
    // A path made in the text's folder, with anything after it: whatever
    // PlainlyInFolder settles has that folder.
    const std::string other = text.substr(0, folder) + RandomPathText(random);
    if (platform::PlainlyInFolder(other, platform::IsUtf8(other), text.substr(0, folder),
                                  platform::IsUtf8(text))) {
      ++plain;
      ASSERT_EQ(walked::FolderLength(other), folder) << ::testing::PrintToString(other);
    }
  }
  EXPECT_GT(plain, 1000) << "the quick test settles too few to be tested";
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

// Each way a step of a replacement can fail, and what stays at the path:
// the earlier file whole, except where the folder refuses a new file beside
// a file that may be rewritten, which is then written in place.
TEST(FileReplacement, EachFailureGivesItsReasonAndKeepsWhatItPromises) {
  using platform::IoError;
  using Plan = testsupport::FileFaults::Plan;
  const std::string earlier = "the earlier file";
  const struct Case {
    const char* what;
    Plan plan;
    bool earlierThere;
    Reason reason;                     // kNone: written
    std::optional<std::string> after;  // what the path holds then; nullopt: nothing
  } cases[] = {
      {"nothing fails", {}, true, Reason::kNone, "new content"},
      {"a temporary's name is taken: another is tried", {.failCreate = 1, .createError = IoError::kExists},
       true, Reason::kNone, "new content"},
      {"the folder refuses a new file: the file is written in place", {.failCreate = 1}, true,
       Reason::kNone, "new content"},
      {"written in place, a write fails: as far as it was written",
       {.failCreate = 1, .failWrite = 2}, true, Reason::kDiskFull, "new "},
      {"the folder refuses a new file and there is none to rewrite", {.failCreate = 1}, false,
       Reason::kFolderNotWritable, std::nullopt},
      {"the folder and the file both refuse", {.failCreate = 1, .laterCreatesFail = true}, true,
       Reason::kPermissionDenied, earlier},
      {"the disk is full", {.failCreate = 1, .createError = IoError::kFull}, true,
       Reason::kDiskFull, earlier},
      {"the folder is gone", {.failCreate = 1, .createError = IoError::kMissing}, true,
       Reason::kFolderMissing, earlier},
      {"an I/O error", {.failCreate = 1, .createError = IoError::kOther}, true,
       Reason::kWriteFailed, earlier},
      {"a write fails", {.failWrite = 2}, true, Reason::kDiskFull, earlier},
      {"the rename fails", {.failRename = 1}, true, Reason::kWriteFailed, earlier},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir dir;
    const std::string path = dir / "map.bmp";
    if (c.earlierThere) testsupport::WriteBytes(path, {earlier.begin(), earlier.end()});
    const platform::ConstBytes parts[] = {{"new ", 4}, {"content", 7}};
    Reason why = Reason::kNone;
    bool written = false;
    {
      testsupport::FileFaults faults(c.plan);
      written = platform::ReplaceFile(path.c_str(), parts, platform::Flush::kToDisk, &why);
    }
    EXPECT_EQ(written, c.reason == Reason::kNone);
    EXPECT_EQ(why, c.reason);
    if (c.after) {
      const std::vector<uint8_t> bytes = testsupport::ReadBytes(path);
      EXPECT_EQ(std::string(bytes.begin(), bytes.end()), *c.after);
    }
    EXPECT_EQ(testsupport::FileNames(dir.path()),
              c.after ? std::vector<std::string>{"map.bmp"} : std::vector<std::string>{})
        << "no temporary left";
  }
  // A folder that really is missing: nothing is made, not even the folder.
  testsupport::TempDir dir;
  Reason why = Reason::kNone;
  EXPECT_FALSE(platform::ReplaceFile((dir / "missing/map.bmp").c_str(), {}, platform::Flush::kNone,
                                     &why));
  EXPECT_EQ(why, Reason::kFolderMissing);
  EXPECT_TRUE(testsupport::FileNames(dir.path()).empty());
}

TEST(ScratchFile, ReadsBackWhatWasAppendedAndLeavesNothingBehind) {
  testsupport::TempDir dir;
  const std::string near = testsupport::ToUtf8(dir.path() / "map.pdf");
  std::vector<uint8_t> written;
  {
    platform::ScratchFile scratch;
    ASSERT_TRUE(scratch.Create(near.c_str()));
    for (int piece = 1; piece <= 40; ++piece) {
      std::vector<uint8_t> bytes(static_cast<size_t>(piece * 997));
      for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * piece);
      ASSERT_TRUE(scratch.Append(bytes.data(), bytes.size()));
      written.insert(written.end(), bytes.begin(), bytes.end());
    }
    EXPECT_EQ(scratch.Length(), written.size());
    // Any part, in any order, between appends or after them.
    for (const size_t at : {size_t{0}, written.size() - 5000, size_t{12345}}) {
      std::vector<uint8_t> back(5000);
      ASSERT_TRUE(scratch.ReadAt(at, back.data(), back.size())) << at;
      EXPECT_TRUE(std::equal(back.begin(), back.end(), written.begin() + static_cast<long>(at)));
    }
    uint8_t beyond[2];
    EXPECT_FALSE(scratch.ReadAt(written.size() - 1, beyond, 2));
    EXPECT_EQ(scratch.LastReason(), Reason::kWriteFailed);
  }
  EXPECT_TRUE(testsupport::FileNames(dir.path()).empty());
  // Beside a path whose folder is missing: in the system's temporary folder.
  platform::ScratchFile elsewhere;
  EXPECT_TRUE(elsewhere.Create(testsupport::ToUtf8(dir.path() / "no" / "map.pdf").c_str()));
  EXPECT_TRUE(elsewhere.Append("x", 1));
}

TEST(FileLock, TwoHandlesExcludeEachOtherUntilOneIsReleased) {
  testsupport::TempDir dir;
  const std::string path = dir / "STBDB.bin.lock";
  platform::FileLock first, second;
  ASSERT_TRUE(first.Open(path.c_str()));
  ASSERT_TRUE(second.Open(path.c_str()));
  ASSERT_EQ(first.TryLock(), platform::LockAttempt::kTaken);
  EXPECT_EQ(second.TryLock(), platform::LockAttempt::kHeld) << "even within one process";
  first.Release();
  EXPECT_EQ(second.TryLock(), platform::LockAttempt::kTaken);
  EXPECT_EQ(testsupport::ReadBytes(path).size(), 0u) << "the lock file holds nothing";
}

TEST(FileLock, OpenSaysWhyNoLockFileCanBeThere) {
  testsupport::TempDir dir;
  const struct {
    std::string path;
    Reason reason;
  } cases[] = {
      {dir / "missing/STBDB.bin.lock", Reason::kFolderMissing},
      {testsupport::ToUtf8(dir.path()), Reason::kNotRegularFile},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    platform::FileLock lock;
    Reason why = Reason::kNone;
    EXPECT_FALSE(lock.Open(c.path.c_str(), &why));
    EXPECT_EQ(why, c.reason);
  }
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
