// Several processes scanning into one STBDB.bin at once, and maps generated
// meanwhile: whatever the interleaving, the catalogue on disk always loads,
// and no scan's records are lost to another's write.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "catalogue/Catalogue.h"
#include "catalogue/WriterLock.h"
#include "platform/FileLock.h"
#include "platform/Path.h"
#include "support/CatalogueSupport.h"
#include "support/Program.h"
#include "support/TileBuilder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;
using testsupport::TileParams;

TEST(ConcurrentProcesses, TheCatalogueOnDiskAlwaysLoads) {
  TempDir root;
  for (const char* folder : {"a", "b"}) {
    fs::create_directory(root.path() / folder);
    for (int i = 0; i < 12; ++i) {
      TileParams params;
      params.left = 300000.0f + 3251.0f * static_cast<float>(i);
      params.top = folder[0] == 'a' ? 2790000.0f : 2786749.0f;
      char name[32];
      std::snprintf(name, sizeof name, "M%03d%03d.stb", 100 + i, folder[0] == 'a' ? 100 : 101);
      testsupport::WriteTile(root.path() / folder, name, params);
    }
  }
  const std::string db = root / "STBDB.bin";
  const std::vector<std::vector<std::string>> jobs = {
      {"--db", db, "scan", root / "a"},
      {"--db", db, "scan", root / "b"},
      {"--db", db, "map", "300100", "2789900", "8", "4", "map.bmp"},
  };

  std::atomic<int> finished{0};
  std::atomic<int> failures{0};
  std::vector<std::thread> writers;
  for (size_t j = 0; j < jobs.size(); ++j) {
    const fs::path cwd = root.path() / ("job" + std::to_string(j));
    fs::create_directory(cwd);
    writers.emplace_back([&, j, cwd] {
      for (int round = 0; round < 15; ++round) {
        const auto outcome = testsupport::RunProgram(TESSARY_CLI, jobs[j], cwd);
        // A map before the first scan has landed finds no tile: exit 1.
        if (outcome.exit != 0 && !(j == 2 && outcome.exit == 1)) ++failures;
      }
      ++finished;
    });
  }
  // Meanwhile this process loads whatever is on disk, as a starting dialog would.
  int loads = 0;
  while (finished < static_cast<int>(jobs.size())) {
    if (!fs::exists(db)) continue;
    CTileCatalogue catalogue(nullptr, db);
    int old = 0;
    ASSERT_EQ(catalogue.LoadDatabase(db.c_str(), &old), 1) << "after " << loads << " loads";
    ++loads;
  }
  for (auto& w : writers) w.join();
  EXPECT_EQ(failures, 0);

  CTileCatalogue catalogue(nullptr, db);
  int old = 0;
  ASSERT_EQ(catalogue.LoadDatabase(db.c_str(), &old), 1);
  EXPECT_EQ(catalogue.Count(), 24) << "both folders, whichever scan ran last";
  // The lock file stays: it is harmless, and removing it could let a third
  // writer lock a new file while a second still waits on the old one.
  for (const auto& e : fs::directory_iterator(root.path())) {
    if (e.is_directory()) continue;
    EXPECT_TRUE(e.path().filename() == "STBDB.bin" || e.path().filename() == "STBDB.bin.lock")
        << "no temporary left: " << e.path();
  }
}

// A catalogue that another program writes for the first time, or sets
// aside and writes again, while this one loads it: each load finds it
// either not there yet or whole, never there but unreadable. (A scan that
// took it for unreadable refused to run, and its folder never reached the
// catalogue.)
TEST(ConcurrentReaders, ACatalogueThatAppearsIsMissingOrWhole) {
  TempDir root;
  const std::string db = root / "STBDB.bin";
  const std::vector<uint8_t> bytes =
      testsupport::DatabaseBytes(2, {testsupport::MakeRecord("/maps/M001001.stb")});
  const std::string ready = root / "ready.bin";
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    std::error_code ignored;
    while (!stop) {
      // Whole at once, as every writer of ours puts it in place; a removal
      // that a reader's open holds up under Windows is simply tried again.
      testsupport::WriteBytes(ready, bytes);
      fs::rename(testsupport::FromUtf8(ready), testsupport::FromUtf8(db), ignored);
      fs::remove(testsupport::FromUtf8(db), ignored);
    }
  });
  int loaded = 0, missing = 0;
  // Enough loads to meet both states many times; a few more where the
  // writer was slow to start.
  for (int i = 0; i < 20000 || ((loaded == 0 || missing == 0) && i < 200000); ++i) {
    CTileCatalogue catalogue(nullptr, db);
    Reason why = Reason::kNone;
    if (catalogue.LoadDatabase(db.c_str(), nullptr, &why)) {
      ++loaded;
      ASSERT_EQ(catalogue.Count(), 1);
    } else {
      ++missing;
      ASSERT_EQ(why, Reason::kCatalogueMissing) << "after " << loaded << " loads and " << missing
                                                << " misses";
    }
  }
  stop = true;
  writer.join();
}

// Four scans of four folders started together, round after round, each
// round into a new catalogue: every record of every folder is there after
// each round, whichever scan wrote last.
TEST(ConcurrentProcesses, OverlappingScansKeepEveryRecord) {
  TempDir root;
  constexpr int kFolders = 4, kTiles = 25;
#if defined(_WIN32)
  constexpr int kRounds = 3;  // each start of a program costs a second under Wine
#else
  constexpr int kRounds = 10;
#endif
  std::set<std::string> expected;
  std::vector<std::string> folders;
  for (int f = 0; f < kFolders; ++f) {
    char leaf[16];
    std::snprintf(leaf, sizeof leaf, "f%d", f);
    const std::string folder = folders.emplace_back(root / leaf);
    fs::create_directory(testsupport::FromUtf8(folder));
    for (int t = 0; t < kTiles; ++t) {
      char name[32];
      std::snprintf(name, sizeof name, "M%03d%03d.stb", 100 + t, 100 + f);
      testsupport::WriteSparseTile(folder, name, 3251.0f * static_cast<float>(t),
                                   -3251.0f * static_cast<float>(f));
      expected.insert(name);
    }
  }
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string db = root / ("round" + std::to_string(round) + ".bin");
    std::vector<testsupport::Outcome> outcomes(kFolders);
    std::vector<std::thread> scans;
    for (int f = 0; f < kFolders; ++f) {
      // A working folder each: it holds the run's captured output.
      const fs::path cwd = root.path() / ("run" + std::to_string(round) + "-" + std::to_string(f));
      fs::create_directory(cwd);
      scans.emplace_back([&, f, cwd] {
        outcomes[static_cast<size_t>(f)] = testsupport::RunProgram(
            TESSARY_CLI, {"--db", db, "scan", folders[static_cast<size_t>(f)]}, cwd);
      });
    }
    for (auto& scan : scans) scan.join();
    for (const auto& outcome : outcomes) EXPECT_EQ(outcome.exit, 0) << outcome.err;

    CTileCatalogue catalogue(nullptr, db);
    int old = 0;
    ASSERT_EQ(catalogue.LoadDatabase(db.c_str(), &old), 1);
    std::set<std::string> found;
    for (const STBRecord& r : testsupport::Records(catalogue)) {
      found.insert(std::string(platform::FileNameOf(RecordPath(r))));
    }
    EXPECT_EQ(catalogue.Count(), kFolders * kTiles);
    EXPECT_EQ(found, expected);
  }
}

// A scan that finds another program writing says so on standard error and
// goes on once it may.
TEST(ConcurrentProcesses, AWaitingScanSaysWhatItWaitsFor) {
  TempDir root;
  const std::string folder = root / "tiles";
  fs::create_directory(testsupport::FromUtf8(folder));
  testsupport::WriteSparseTile(folder, "M001001.stb", 0, 0);
  const std::string db = root / "STBDB.bin";
  platform::FileLock other;
  ASSERT_TRUE(other.Open(WriterLockPath(db).c_str()));
  ASSERT_EQ(other.TryLock(), platform::LockAttempt::kTaken);
  // Held until the program says that it waits, however slowly it starts
  // (it gives up by itself after its limit), then let go.
  const fs::path cwd = root.path() / "run";
  fs::create_directory(cwd);
  std::atomic<bool> ended{false};
  std::thread release([&] {
    while (!ended && !testsupport::ErrorSoFarHas(cwd, "waiting for another")) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    other.Release();
  });
  const auto outcome = testsupport::RunProgram(TESSARY_CLI, {"--db", db, "scan", folder}, cwd);
  ended = true;
  release.join();
  EXPECT_EQ(outcome.exit, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "tessary-cli: waiting for another Tessary to finish writing STBDB.bin\n");
  EXPECT_EQ(outcome.out, "1 tile catalogued (1 new), 0 files passed over\n");
}

}  // namespace
