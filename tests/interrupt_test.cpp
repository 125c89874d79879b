// Interrupted writers leave nothing of their own behind: the temporary of a
// replacement is removed by SIGINT, SIGTERM and SIGHUP before the process
// ends, and where the file system makes files without a name there is none
// to remove, even after SIGKILL (but for the two system calls that put a
// finished map in place). The earlier file stays whole throughout.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/File.h"
#include "support/FileFaults.h"
#include "support/TileBuilder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

// Whether a file without a name can be made in dir (O_TMPFILE).
bool NamelessFilesIn(const fs::path& dir) {
#if defined(O_TMPFILE)
  const int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
#else
  (void)dir;
  return false;
#endif
}

// A replacement half written when the signal comes, with the temporary
// named (as where the file system has no nameless files) or nameless.
TEST(InterruptedReplacement, LeavesOnlyTheEarlierFile) {
  // The child is a fork, so that it writes where this test looks.
  GTEST_FLAG_SET(death_test_style, "fast");
  for (const bool nameless : {false, true}) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
      SCOPED_TRACE(std::string(nameless ? "nameless, " : "named, ") + strsignal(signal));
      TempDir dir;
      const std::string path = dir / "map.bmp";
      const std::vector<uint8_t> earlier = {'o', 'l', 'd'};
      testsupport::WriteBytes(path, earlier);
      EXPECT_EXIT(
          {
            testsupport::FileFaults files({.nameless = nameless});
            platform::FileReplacement replacement;
            if (replacement.Begin(path.c_str()) && replacement.Write("half a map", 10)) {
              // Named or not, as asked: the folder shows it, or nothing new.
              if ((testsupport::FileNames(dir.path()).size() == 2) != nameless) ::raise(signal);
            }
            _exit(0);  // not reached when the signal ended the process
          },
          testing::KilledBySignal(signal), "");
      EXPECT_EQ(testsupport::FileNames(dir.path()), std::vector<std::string>{"map.bmp"});
      EXPECT_EQ(testsupport::ReadBytes(path), earlier);
    }
  }
}

// A signal the program was started with ignored (nohup) stays ignored: the
// replacement goes on to the end.
TEST(InterruptedReplacement, AnIgnoredSignalStaysIgnored) {
  GTEST_FLAG_SET(death_test_style, "fast");
  TempDir dir;
  const std::string path = dir / "map.bmp";
  EXPECT_EXIT(
      {
        ::signal(SIGHUP, SIG_IGN);
        testsupport::FileFaults files({.nameless = false});
        platform::FileReplacement replacement;
        const bool written = replacement.Begin(path.c_str()) && replacement.Write("map", 3) &&
                             ::raise(SIGHUP) == 0 && replacement.Commit();
        _exit(written ? 7 : 1);
      },
      testing::ExitedWithCode(7), "");
  EXPECT_EQ(testsupport::ReadBytes(path), (std::vector<uint8_t>{'m', 'a', 'p'}));
}

// Real map commands, stopped by each signal at random moments: the folder
// then holds the earlier map byte for byte, or the new one whole if it was
// done first, and nothing else.
class InterruptedMap : public testing::Test {
 protected:
  // The demo library, made once: making it takes seconds in a sanitizer build.
  static void SetUpTestSuite() {
    library_ = new TempDir;
    ASSERT_EQ(Run({"demo", *library_ / "lib"}), 0);
  }
  static void TearDownTestSuite() { delete library_; }

  void SetUp() override {
    fs::copy(library_->path() / "lib", lib_);
    ASSERT_EQ(Run({"--db", db_, "scan", lib_}), 0);
  }

  // Starts tessary-cli with the arguments, its output thrown away.
  static pid_t Start(const std::vector<std::string>& args) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv{const_cast<char*>(TESSARY_CLI)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, TESSARY_CLI, &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }

  static int Wait(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  static int Run(const std::vector<std::string>& args) {
    const pid_t pid = Start(args);
    return pid < 0 ? -1 : Wait(pid);
  }

  std::vector<std::string> Map(const std::string& out, const char* km) {
    return {"--db", db_, "map", "--quiet", "292096", "2797904", km, km, out};
  }

  static TempDir* library_;
  TempDir dir_;
  std::string lib_ = dir_ / "lib";
  std::string db_ = dir_ / "lib/STBDB.bin";
};

TempDir* InterruptedMap::library_ = nullptr;

TEST_F(InterruptedMap, LeavesTheEarlierMapOrTheNewOneAndNothingElse) {
  const bool nameless = NamelessFilesIn(dir_.path());
  std::mt19937 random(25);
  for (const char* kind : {"bmp", "pdf"}) {
    const std::string name = std::string("map.") + kind;
    TempDir whole;
    ASSERT_EQ(Run(Map(whole / name, "26")), 0);
    const std::vector<uint8_t> finished = testsupport::ReadBytes(whole / name);
    // How long a whole run takes here, so that the signals fall from its
    // start to past its end.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Run(Map(whole / name, "26")), 0);
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now() - start)
                          .count();
    std::uniform_int_distribution<long> moment(0, took * 11 / 10);
    int interrupted = 0;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
      if (signal == SIGKILL && !nameless) continue;  // only no name survives SIGKILL
      for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(name + ", " + strsignal(signal) + ", round " + std::to_string(round));
        TempDir out;
        const std::string path = out / name;
        ASSERT_EQ(Run(Map(path, "4")), 0);  // the earlier map, a smaller one
        const std::vector<uint8_t> earlier = testsupport::ReadBytes(path);
        const pid_t pid = Start(Map(path, "26"));
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        ::kill(pid, signal);
        const int exit = Wait(pid);
        if (exit == 128 + signal) ++interrupted;
        EXPECT_TRUE(exit == 0 || exit == 128 + signal) << exit;
        std::vector<std::string> names = testsupport::FileNames(out.path());
        // Linux cannot link a file over another: a nameless map is named
        // beside the target, then renamed over it. SIGKILL during that
        // naming (a journal wait on a busy disk makes it last) leaves the
        // finished map under its temporary name; never a part of one.
        if (signal == SIGKILL && names.size() == 2 && names[0].rfind(".tessary-", 0) == 0) {
          EXPECT_EQ(testsupport::ReadBytes(out / names[0]), finished) << names[0];
          names.erase(names.begin());
        }
        EXPECT_EQ(names, std::vector<std::string>{name}) << "exit " << exit;
        const std::vector<uint8_t> there = testsupport::ReadBytes(path);
        EXPECT_TRUE(there == earlier || there == finished) << "a map of " << there.size() << " bytes";
      }
    }
    EXPECT_GT(interrupted, 0) << "some signal came before the map was done";
  }
}

// A scan interrupted while it writes the catalogue leaves the earlier one
// whole, beside its lock file, and nothing else.
TEST_F(InterruptedMap, AScanLeavesTheEarlierCatalogue) {
  const std::string more = dir_ / "more";
  fs::copy(library_->path() / "lib", more);
  const std::vector<uint8_t> earlier = testsupport::ReadBytes(db_);
  ASSERT_EQ(Run({"--db", db_, "scan", more}), 0);
  const std::vector<uint8_t> finished = testsupport::ReadBytes(db_);
  testsupport::WriteBytes(db_, earlier);
  std::mt19937 random(3);
  std::uniform_int_distribution<long> moment(0, 60000);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    for (int round = 0; round < 4; ++round) {
      SCOPED_TRACE(std::string(strsignal(signal)) + ", round " + std::to_string(round));
      const pid_t pid = Start({"--db", db_, "scan", more});
      ASSERT_GT(pid, 0);
      std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
      ::kill(pid, signal);
      Wait(pid);
      const std::vector<uint8_t> there = testsupport::ReadBytes(db_);
      EXPECT_TRUE(there == earlier || there == finished) << "a catalogue of " << there.size() << " bytes";
      testsupport::WriteBytes(db_, earlier);  // done first: start again from it
      std::vector<std::string> names;
      for (const std::string& n : testsupport::FileNames(lib_)) {
        if (n.find(".stb") == std::string::npos) names.push_back(n);
      }
      // The demo's own walk.gpx lies beside its tiles.
      EXPECT_EQ(names, (std::vector<std::string>{"STBDB.bin", "STBDB.bin.lock", "walk.gpx"}));
    }
  }
}

}  // namespace
