// Several processes scanning into one STBDB.bin at once, and maps generated
// meanwhile: whatever the interleaving, the catalogue on disk always loads,
// and no scan's records are lost to another's write.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "catalogue/Catalogue.h"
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
  EXPECT_EQ(catalogue.m_nSTBCount, 24) << "both folders, whichever scan ran last";
  // The lock file stays: it is harmless, and removing it could let a third
  // writer lock a new file while a second still waits on the old one.
  for (const auto& e : fs::directory_iterator(root.path())) {
    if (e.is_directory()) continue;
    EXPECT_TRUE(e.path().filename() == "STBDB.bin" || e.path().filename() == "STBDB.bin.lock")
        << "no temporary left: " << e.path();
  }
}

}  // namespace
