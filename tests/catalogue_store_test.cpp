#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "catalogue/Catalogue.h"
#include "platform/Bytes.h"
#include "platform/File.h"
#include "support/FileFaults.h"
#include "support/CatalogueSupport.h"
#include "support/TileBuilder.h"

namespace {

using testsupport::DatabaseBytes;
using testsupport::MakeRecord;
using testsupport::Records;
using testsupport::SetRecords;
using testsupport::TempDir;
namespace fs = std::filesystem;

// Stores three little-endian 32-bit values: version at byte 0, record count at 4, record size at
// 8. Nothing is checked, so a test can write a header the loader must refuse. Header(2, 0) is by
// itself the whole file of an empty catalogue.
std::vector<uint8_t> Header(int32_t version, int32_t count, int32_t recordSize = 288) {
  std::vector<uint8_t> bytes(12);
  platform::StoreLE32s(&bytes[0], version);
  platform::StoreLE32s(&bytes[4], count);
  platform::StoreLE32s(&bytes[8], recordSize);
  return bytes;
}

// Some fields are set by hand so that a value lost in loading or saving shows up in the
// comparison. Record 0 has record 1 as its right neighbour and that tile's left edge, 306000, as
// its right edge; record 2 has a negative coordinate and is selected.
std::vector<STBRecord> SampleRecords() {
  std::vector<STBRecord> records = {MakeRecord("/maps/M123045.stb", 302749.0f, 2787000.0f),
                                    MakeRecord("/maps/M124045.stb", 306000.0f, 2787000.0f),
                                    MakeRecord("/other/M001001.stb", -5.5f, 7.25f)};
  records[0].nRightIndex = 1;
  records[0].fRight = 306000.0f;
  records[2].bSelected = 1;
  return records;
}

// The files in a folder, to show that a failed save leaves no temporary.
std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct Loaded {
  int result;
  int oldVersion;
  Reason reason;
  std::vector<STBRecord> records;
};

// Keeps the records that keep selects; enough as enough says.
class KeepWhere : public RecordFilter {
 public:
  explicit KeepWhere(std::function<bool(const STBRecord&)> keep,
                     std::function<bool(std::span<const STBRecord>)> enough = nullptr)
      : keep_(std::move(keep)), enough_(std::move(enough)) {}
  bool Keep(const STBRecord& record) const override { return keep_(record); }
  bool Enough(std::span<const STBRecord> kept) const override {
    return !enough_ || enough_(kept);
  }

 private:
  std::function<bool(const STBRecord&)> keep_;
  std::function<bool(std::span<const STBRecord>)> enough_;
};

const KeepWhere kKeepAll([](const STBRecord&) { return true; });

// Loads the bytes as a file, from memory, and from memory piece by piece
// through a filter that keeps every record; all three ways must agree on
// everything, so each test below shows them all. A load of the part that
// is validated refuses what they refuse, for the same reason.
Loaded LoadBytes(const TempDir& dir, const std::vector<uint8_t>& bytes) {
  const std::string path = dir / "STBDB.bin";
  testsupport::WriteBytes(path, bytes);
  Loaded out[3] = {};
  for (int way : {0, 1, 2}) {
    CTileCatalogue catalogue(nullptr, path);
    Loaded& o = out[way];
    o.oldVersion = -1;
    o.reason = Reason::kNone;
    o.result = way == 0   ? catalogue.LoadDatabase(path.c_str(), &o.oldVersion, &o.reason)
               : way == 1 ? catalogue.LoadDatabaseBytes(bytes, &o.oldVersion, &o.reason)
                          : catalogue.LoadDatabaseBytes(bytes, &o.oldVersion, &o.reason, &kKeepAll);
    o.records = Records(catalogue);
  }
  for (int way : {1, 2}) {
    SCOPED_TRACE(way);
    EXPECT_EQ(out[0].result, out[way].result);
    EXPECT_EQ(out[0].oldVersion, out[way].oldVersion);
    EXPECT_EQ(out[0].reason, out[way].reason);
    EXPECT_EQ(testsupport::FirstDifference(out[0].records, out[way].records), "");
  }
  CTileCatalogue part(nullptr, path);
  Reason reason = Reason::kNone;
  EXPECT_EQ(part.LoadValidatedPart(path.c_str(), kKeepAll, &reason), out[0].result);
  EXPECT_EQ(reason, out[0].reason);
  return out[0];
}

TEST(LoadDatabase, ReadsBothVersionsAndFlagsTheOldOne) {
  TempDir dir;
  for (int32_t version : {1, 2}) {
    const Loaded loaded = LoadBytes(dir, DatabaseBytes(version, SampleRecords()));
    EXPECT_EQ(loaded.result, 1);
    EXPECT_EQ(loaded.oldVersion, version == 1 ? 1 : 0);
    EXPECT_EQ(testsupport::FirstDifference(loaded.records, SampleRecords()), "");
  }
  const Loaded empty = LoadBytes(dir, Header(2, 0));
  EXPECT_EQ(empty.result, 1);
  EXPECT_TRUE(empty.records.empty());
  // Bytes past the last record are ignored.
  std::vector<uint8_t> trailing = DatabaseBytes(2, SampleRecords());
  // The three records end at byte 876 and the file now at 976; the header's count, not the file
  // length, settles how much is read.
  trailing.insert(trailing.end(), 100, 0xAB);
  EXPECT_EQ(LoadBytes(dir, trailing).records.size(), 3u);
}

TEST(LoadDatabase, RefusesEveryBadHeader) {
  TempDir dir;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int oldVersion;  // the flag as the header gave it before the refusal
    Reason reason;
  };
  const std::vector<uint8_t> v2 = Header(2, 0);
  const Case cases[] = {
      {"empty file", {}, 0, Reason::kCatalogueTooShort},
      {"cut after the version", {v2.begin(), v2.begin() + 4}, 0, Reason::kCatalogueTooShort},
      {"version 3", Header(3, 0), 0, Reason::kCatalogueVersion},
      {"version 0", Header(0, 0), 0, Reason::kCatalogueVersion},
      {"version -1", Header(-1, 0), 0, Reason::kCatalogueVersion},
      {"record size 287", Header(2, 0, 287), 0, Reason::kCatalogueRecordSize},
      {"version 1, record size 287", Header(1, 0, 287), 0, Reason::kCatalogueRecordSize},
      {"record size 289", Header(2, 0, 289), 0, Reason::kCatalogueRecordSize},
      {"negative count", Header(2, -1), 0, Reason::kCatalogueCount},
      {"count too large for 32-bit bytes", Header(2, 14913081), 0, Reason::kCatalogueCount},
      {"version 1, count too large", Header(1, INT32_MAX), 1, Reason::kCatalogueCount},
      {"version 1, negative count", Header(1, INT32_MIN), 1, Reason::kCatalogueCount},
  };
  for (const Case& c : cases) {
    const Loaded loaded = LoadBytes(dir, c.bytes);
    EXPECT_EQ(loaded.result, 0) << c.what;
    EXPECT_EQ(loaded.oldVersion, c.oldVersion) << c.what;
    EXPECT_EQ(loaded.reason, c.reason) << c.what;
    EXPECT_TRUE(loaded.records.empty()) << c.what;
  }

  // Nothing there is missing (a scan starts a catalogue there); something
  // there that no catalogue can be read from is not.
  fs::create_directory(dir.path() / "folder.bin");
  const struct {
    const char* name;
    Reason reason;
  } places[] = {
      {"absent.bin", Reason::kCatalogueMissing},
      {"absent/STBDB.bin", Reason::kCatalogueMissing},
      {"folder.bin", Reason::kFileUnreadable},
  };
  for (const auto& place : places) {
    CTileCatalogue catalogue(nullptr, "");
    int flag = -1;
    Reason reason = Reason::kNone;
    EXPECT_EQ(catalogue.LoadDatabase((dir / place.name).c_str(), &flag, &reason), 0) << place.name;
    EXPECT_EQ(flag, 0) << place.name;
    EXPECT_EQ(reason, place.reason) << place.name;
    EXPECT_TRUE(catalogue.Records().empty()) << place.name;
  }
}

TEST(LoadDatabase, RefusesToLoadOverRecordsItHolds) {
  TempDir dir;
  const std::string path = dir / "STBDB.bin";
  testsupport::WriteBytes(path, DatabaseBytes(2, SampleRecords()));
  CTileCatalogue catalogue(nullptr, path);
  // The file on disk is valid, so the record already held is the sole ground for refusal, and it
  // must survive the attempt.
  SetRecords(catalogue, {MakeRecord("/kept.stb")});
  int flag = -1;
  Reason reason = Reason::kNone;
  EXPECT_EQ(catalogue.LoadDatabase(path.c_str(), &flag, &reason), 0);
  EXPECT_EQ(reason, Reason::kCatalogueNotEmpty);
  ASSERT_EQ(catalogue.Count(), 1);
  EXPECT_EQ(RecordPath(catalogue.Records()[0]), "/kept.stb");
}

TEST(LoadDatabase, TruncatedFilesZeroFillWhatIsMissing) {
  TempDir dir;
  const std::vector<uint8_t> whole = DatabaseBytes(2, SampleRecords());
  // The cuts run from an empty file to the end of the second record, 12 + 2 * 288 = 588 bytes, so
  // the third record is missing in every case.
  const size_t through = 12 + 2 * sizeof(STBRecord);
  for (size_t length = 0; length <= through; ++length) {
    SCOPED_TRACE(length);
    const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(length));
    const Loaded loaded = LoadBytes(dir, cut);
    // The record size 288 is 20 01 00 00: its two high bytes are zero, so a
    // file cut after byte 10 still supplies the whole header.
    if (length < 10) {
      EXPECT_EQ(loaded.result, 0);
      EXPECT_EQ(loaded.oldVersion, 0);
      continue;
    }
    ASSERT_EQ(loaded.result, 1);
    ASSERT_EQ(loaded.records.size(), 3u) << "the header's count stands";
    // What a cut file must load as: all 864 bytes of three records, zero from where the file
    // ended. For a length of 100, the first 88 bytes come from the file and the other 776 are
    // zero.
    std::vector<uint8_t> expected(3 * sizeof(STBRecord), 0);
    // Lengths 10 to 12 hold no record bytes, and below 12 the unsigned subtraction would wrap to a
    // huge size.
    if (length > 12) std::memcpy(expected.data(), whole.data() + 12, length - 12);
    EXPECT_EQ(std::memcmp(loaded.records.data(), expected.data(), expected.size()), 0);
  }
}

TEST(LoadDatabase, HeaderPromisingFiveRecordsWithThreePresent) {
  TempDir dir;
  std::vector<uint8_t> bytes = DatabaseBytes(2, SampleRecords());
  // Raises the count from 3 to 5 and leaves the records as they are, so the file ends where record
  // 3 should begin.
  platform::StoreLE32s(&bytes[4], 5);
  const Loaded loaded = LoadBytes(dir, bytes);
  ASSERT_EQ(loaded.result, 1);
  ASSERT_EQ(loaded.records.size(), 5u);
  const STBRecord zero = MakeRecord("");
  for (size_t i : {3u, 4u}) EXPECT_EQ(std::memcmp(&loaded.records[i], &zero, sizeof zero), 0);
}

TEST(SaveDatabase, WritesVersionTwoAndReadsBackByteForByte) {
  TempDir dir;
  const std::string path = dir / "STBDB.bin";
  CTileCatalogue catalogue(nullptr, path);
  SetRecords(catalogue, SampleRecords());
  ASSERT_EQ(catalogue.SaveDatabase(path.c_str()), 1);
  EXPECT_EQ(testsupport::ReadBytes(path), DatabaseBytes(2, SampleRecords()));

  // A version-1 catalogue is written back as version 2.
  testsupport::WriteBytes(path, DatabaseBytes(1, SampleRecords()));
  CTileCatalogue old(nullptr, path);
  int flag = 0;
  ASSERT_EQ(old.LoadDatabase(path.c_str(), &flag), 1);
  ASSERT_EQ(flag, 1);
  ASSERT_EQ(old.SaveDatabase(path.c_str()), 1);
  EXPECT_EQ(testsupport::ReadBytes(path), DatabaseBytes(2, SampleRecords()));

  CTileCatalogue empty(nullptr, path);
  ASSERT_EQ(empty.SaveDatabase(path.c_str()), 1);
  EXPECT_EQ(testsupport::ReadBytes(path), Header(2, 0));
}

// Every case starts from a valid earlier file and makes one step of the save fail: the first
// write, the second write or the rename. A result of 0 is not enough: the earlier bytes must
// remain, with no temporary beside them, and the records in memory must be unchanged.
TEST(SaveDatabase, AFailedSaveLeavesTheEarlierCatalogueWhole) {
  TempDir dir;
  const std::string path = dir / "STBDB.bin";
  const std::vector<uint8_t> earlier = DatabaseBytes(2, {MakeRecord("/earlier/M001001.stb")});
  CTileCatalogue catalogue(nullptr, path);
  SetRecords(catalogue, SampleRecords());
  struct Case {
    const char* what;
    testsupport::FileFaults::Plan plan;
  };
  const Case cases[] = {
      {"header write fails", {.failWrite = 1}},
      {"records write fails", {.failWrite = 2}},
      {"rename fails", {.failRename = 1}},
  };
  for (const Case& c : cases) {
    testsupport::WriteBytes(path, earlier);
    int result = -1;
    {
      // The inner block destroys this object before the checks read the file and the next case
      // writes it, so its faults stay with the save alone.
      testsupport::FileFaults faults(c.plan);
      result = catalogue.SaveDatabase(path.c_str());
    }
    EXPECT_EQ(result, 0) << c.what;
    EXPECT_EQ(testsupport::ReadBytes(path), earlier) << c.what;
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"STBDB.bin"}) << c.what;
    EXPECT_EQ(testsupport::FirstDifference(Records(catalogue), SampleRecords()), "") << c.what;
  }
  EXPECT_EQ(catalogue.SaveDatabase((dir / "missing/STBDB.bin").c_str()), 0);
  EXPECT_FALSE(fs::exists(dir.path() / "missing"));
  fs::create_directory(dir.path() / "taken.bin");
  EXPECT_EQ(catalogue.SaveDatabase((dir / "taken.bin").c_str()), 0);
  EXPECT_TRUE(fs::is_directory(dir.path() / "taken.bin"));
}

// The worked example of docs/formats/stbdb.md, linked and saved.
TEST(SaveDatabase, WorkedExampleOfTheFormatPage) {
  TempDir dir;
  const std::string path = dir / "STBDB.bin";
  CTileCatalogue catalogue(nullptr, path);
  // The names differ by one in their first number and the tiles touch: 302749 plus the tile width
  // of 3251 is 306000, the left edge of the second.
  SetRecords(catalogue, {MakeRecord("/maps/M123045.stb", 302749.0f, 2787000.0f),
                         MakeRecord("/maps/M124045.stb", 306000.0f, 2787000.0f)});
  catalogue.LinkNeighbours();
  ASSERT_EQ(catalogue.SaveDatabase(path.c_str()), 1);
  const std::vector<uint8_t> bytes = testsupport::ReadBytes(path);
  ASSERT_EQ(bytes.size(), 588u);
  const auto hex = [&](size_t at) {
    char text[12];
    std::snprintf(text, sizeof text, "%02x %02x %02x %02x", bytes[at], bytes[at + 1], bytes[at + 2],
                  bytes[at + 3]);
    return std::string(text);
  };
  EXPECT_EQ(hex(0) + " " + hex(4) + " " + hex(8), "02 00 00 00 02 00 00 00 20 01 00 00");
  // The path starts right after the header. The string stops at its first zero byte, though the
  // field runs on for 260 bytes, up to 0x110.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[0x0c])), "/maps/M123045.stb");
  // Floats are little-endian, so a0 d3 93 48 is 0x4893d3a0, or 302749. The top edge 2787000
  // follows, then the right edge 306000 and the bottom edge 2783749, which is the top less 3251.
  EXPECT_EQ(hex(0x110), "a0 d3 93 48");
  EXPECT_EQ(hex(0x114), "e0 1a 2a 4a");
  EXPECT_EQ(hex(0x118), "00 6a 95 48");
  EXPECT_EQ(hex(0x11c), "14 e8 29 4a");
  EXPECT_EQ(hex(0x120), "01 00 00 00");
  EXPECT_EQ(hex(0x124), "00 00 00 00");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[0x12c])), "/maps/M124045.stb");
  // These are the same bytes as the first tile's right edge at 0x118. With no neighbour to its
  // right, this tile ends at its own left edge plus 3251, which is 309251.
  EXPECT_EQ(hex(0x230), "00 6a 95 48");
  EXPECT_EQ(hex(0x238), "60 00 97 48");
  EXPECT_EQ(hex(0x23c), "14 e8 29 4a");
  EXPECT_EQ(hex(0x240) + " " + hex(0x244) + " " + hex(0x248),
            "00 00 00 00 00 00 00 00 00 00 00 00");
}

class ValidateDatabase : public ::testing::Test {
 protected:
  // One byte is no tile, yet validation keeps the record: it looks for the file and not at its
  // contents.
  std::string Present(const std::string& sub, const std::string& name) {
    fs::create_directories(dir_.path() / sub);
    const std::string path = dir_ / (sub + "/" + name);
    testsupport::WriteBytes(path, {1});
    return path;
  }
  std::string Absent(const std::string& sub, const std::string& name) {
    return dir_ / (sub + "/" + name);
  }
  std::vector<std::string> PathsAfterValidation(const std::vector<std::string>& paths) {
    CTileCatalogue catalogue(nullptr, "");
    std::vector<STBRecord> records;
    for (const std::string& p : paths)
      records.push_back(MakeRecord(p, static_cast<float>(records.size())));
    SetRecords(catalogue, records);
    EXPECT_EQ(catalogue.ValidateDatabase(), 1);
    std::vector<std::string> out;
    for (const STBRecord& r : Records(catalogue)) out.emplace_back(RecordPath(r));
    return out;
  }
  TempDir dir_;
};

TEST_F(ValidateDatabase, OneOpenFileSettlesItsFolder) {
  const std::string a1 = Present("a", "M001001.stb"), a2 = Absent("a", "M001002.stb");
  const std::string b1 = Absent("b", "M009009.stb");
  // The first probe in folder a succeeds, so the later missing file of a is
  // never probed and stays; folder b's only file has gone.
  EXPECT_EQ(PathsAfterValidation({a1, a2, b1}), (std::vector<std::string>{a1, a2}));
  // When the first probe of a folder fails, the next record of it is probed.
  const std::string c1 = Absent("c", "x.stb"), c2 = Present("c", "y.stb"),
                    c3 = Absent("c", "z.stb");
  // c1 fails and goes, c2 is found and settles folder c, and c3 stays without a probe though its
  // file is missing. a1 is then probed for its own folder.
  EXPECT_EQ(PathsAfterValidation({c1, c2, c3, a1}), (std::vector<std::string>{c2, c3, a1}));
  // A folder whose files have all gone loses every record; the rest keep order.
  const std::string d1 = Absent("d", "1.stb"), d2 = Absent("d", "2.stb");
  EXPECT_EQ(PathsAfterValidation({a1, d1, a2, d2}), (std::vector<std::string>{a1, a2}));
  EXPECT_EQ(PathsAfterValidation({}), std::vector<std::string>{});
}

TEST_F(ValidateDatabase, EmptyPathsAndTheSubstringRule) {
  const std::string a1 = Present("a", "t.stb"), b1 = Absent("b", "t.stb");
  // Probed while no folder is confirmed: the probe fails and it goes.
  EXPECT_EQ(PathsAfterValidation({"", a1}), (std::vector<std::string>{a1}));
  // Once a folder is confirmed, " + " alone occurs in the confirmed text: the
  // empty record is skipped, and stays unless some other probe fails.
  EXPECT_EQ(PathsAfterValidation({a1, ""}), (std::vector<std::string>{a1, ""}));
  // The failed probe of b1 brings on the removal, and the empty record, skipped earlier, goes with
  // it.
  EXPECT_EQ(PathsAfterValidation({a1, "", b1}), (std::vector<std::string>{a1}));
  // A relative folder text that repeats the end of a confirmed one is not
  // probed, so its missing file stays.
  const std::string tail = "a/gone.stb";
  // The confirmed text ends in "/a/ + ", which contains "a/ + ", so the relative folder counts as
  // settled.
  EXPECT_EQ(PathsAfterValidation({a1, tail}), (std::vector<std::string>{a1, tail}));
  // Folder texts compare with case: "/A/" is not settled by "/a/" and is
  // probed on its own (Windows names files without regard to case, so there
  // the probe finds the file).
  std::string upper = a1;
  // The last 7 characters are "a/t.stb", so this index is the folder's letter and the rest of the
  // path stays the same.
  upper[upper.size() - std::string("a/t.stb").size()] = 'A';
#if defined(_WIN32)
  EXPECT_EQ(PathsAfterValidation({a1, upper}), (std::vector<std::string>{a1, upper}));
#else
  EXPECT_EQ(PathsAfterValidation({a1, upper}), (std::vector<std::string>{a1}));
#endif
}

// A load of the part a caller needs leaves what a whole load and validation
// leave of that part. Validation keeps a record whose file has gone when an
// earlier record, needed or not, settled its folder: probing only the
// needed records would drop it.
TEST_F(ValidateDatabase, APartLoadKeepsWhatValidationKeepsOfIt) {
  const std::string a1 = Present("a", "M001001.stb"), a2 = Absent("a", "M001002.stb"),
                    a3 = Present("a", "M001003.stb");
  const std::string b1 = Absent("b", "M002001.stb"), b2 = Present("b", "M002002.stb");
  const struct Case {
    const char* what;
    std::vector<std::string> paths;
    std::vector<int> needed;  // indices in paths
    bool enoughWhenAny;       // else whatever is kept is enough
    std::vector<std::string> expected;
  } cases[] = {
      {"every needed file opens", {a1, a2, a3, b2}, {2, 3}, false, {a3, b2}},
      {"a needed file gone, its folder settled before", {a1, a2, a3}, {1}, false, {a2}},
      {"a needed file gone after a needed one of its folder", {a1, a2, a3}, {0, 1}, false, {a1, a2}},
      {"a needed file gone after a needed one of another folder", {a1, b1}, {0, 1}, false, {a1}},
      {"a needed file gone, the first of its folder", {b1, b2, a1}, {0, 1}, false, {b2}},
      {"none needed and that is not enough: the whole", {b1, b2, a1, a2}, {}, true, {b2, a1, a2}},
      {"the needed one dropped, not enough: the whole", {b1, a1}, {0}, true, {a1}},
  };
  const std::string path = dir_ / "STBDB.bin";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<STBRecord> records;
    for (const std::string& p : c.paths)
      records.push_back(MakeRecord(p, static_cast<float>(records.size())));
    testsupport::WriteBytes(path, DatabaseBytes(2, records));
    const KeepWhere needed(
        [&](const STBRecord& r) {
          return std::find(c.needed.begin(), c.needed.end(), static_cast<int>(r.fLeft)) !=
                 c.needed.end();
        },
        [&](std::span<const STBRecord> kept) { return !c.enoughWhenAny || !kept.empty(); });
    CTileCatalogue catalogue(nullptr, path);
    ASSERT_EQ(catalogue.LoadValidatedPart(path.c_str(), needed), 1);
    std::vector<std::string> paths;
    for (const STBRecord& r : catalogue.Records()) paths.emplace_back(RecordPath(r));
    EXPECT_EQ(paths, c.expected);
  }
}

// Read piece by piece through a filter, a catalogue of many records cut
// anywhere, or promising more than it holds, gives what a whole load holds
// of it, zero-filled records included.
TEST(LoadDatabase, AFilteredLoadKeepsWhatTheWholeLoadHoldsOfIt) {
  std::mt19937 random(20270103);
  std::vector<STBRecord> records;
  for (int i = 0; i < 700; ++i) {
    records.push_back(MakeRecord("/maps/M" + std::to_string(100000 + i) + ".stb",
                                 static_cast<float>(random() % 1000), 2787000.0f));
  }
  const std::vector<uint8_t> whole = DatabaseBytes(2, records);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    std::vector<uint8_t> bytes(whole.begin(),
                               whole.begin() + static_cast<long>(12 + random() % (whole.size() - 11)));
    if (round % 3 == 0) platform::StoreLE32s(&bytes[4], 700 + static_cast<int32_t>(random() % 300));
    const bool keepEmpty = round % 2 == 0;
    const KeepWhere odd([&](const STBRecord& r) {
      return static_cast<int>(r.fLeft) % 2 == 1 || (keepEmpty && r.szPath[0] == '\0');
    });
    CTileCatalogue all(nullptr, ""), part(nullptr, "");
    ASSERT_EQ(all.LoadDatabaseBytes(bytes, nullptr), 1);
    ASSERT_EQ(part.LoadDatabaseBytes(bytes, nullptr, nullptr, &odd), 1);
    std::vector<STBRecord> expected;
    for (const STBRecord& r : all.Records()) {
      if (odd.Keep(r)) expected.push_back(r);
    }
    EXPECT_EQ(testsupport::FirstDifference(Records(part), expected), "");
  }
}

TEST(DirectoryList, EachFolderOnceInOrderOfFirstUse) {
  struct Case {
    std::vector<std::string> paths;
    std::string chain;
  };
  // A folder is left out when its text followed by " + " already occurs anywhere in the chain. So
  // "a/" is dropped after "/x/a/", and "plain.stb", whose folder text is empty, adds nothing once
  // a " + " is there. An empty path that comes first still adds its " + ", since the chain is
  // empty then.
  const Case cases[] = {
      {{}, ""},
      {{"/a/1.stb", "/b/2.stb", "/a/3.stb"}, "/a/ + /b/ + "},
      {{"/T/1.stb", "/t/1.stb"}, "/T/ + /t/ + "},
      {{"C:\\maps\\M001001.stb", "C:M2.stb", "plain.stb"}, "C:\\maps\\ + C: + "},
      {{"", "/x/1.stb"}, " + /x/ + "},
      {{"/x/a/1.stb", "a/2.stb"}, "/x/a/ + "},
  };
  for (const Case& c : cases) {
    testsupport::RecordingHost host;
    CTileCatalogue catalogue(&host, "");
    std::vector<STBRecord> records;
    for (const std::string& p : c.paths) records.push_back(MakeRecord(p));
    SetRecords(catalogue, records);
    EXPECT_EQ(catalogue.DirectoryList(), c.chain);
    EXPECT_EQ(catalogue.UpdateDirectoryList(), 1);
    EXPECT_EQ(host.events, std::vector<std::string>{"chain " + c.chain});
  }
}

// A path that fills all 260 bytes without a terminator is read as those 260
// bytes: the bytes of fLeft that follow it (here slashes) never join it.
TEST(CatalogueBadInput, UnterminatedPathIsReadAsItsTwoHundredSixtyBytes) {
  TempDir dir;
  STBRecord record = MakeRecord("");
  std::memset(record.szPath, 'a', sizeof record.szPath);
  // The separator at index 250 ends a folder text of 251 bytes and leaves 9 bytes for the file
  // name.
  record.szPath[250] = '/';
  // A reader that ran past the field would take one of these slashes as the last separator, and
  // the folder text checked below would change.
  std::memcpy(&record.fLeft, "////", 4);
  std::memcpy(&record.fTop, "M001", 4);
  const std::string path = dir / "STBDB.bin";
  testsupport::WriteBytes(path, DatabaseBytes(2, {record, MakeRecord("/b/M001001.stb")}));

  CTileCatalogue catalogue(nullptr, path);
  int flag = 0;
  ASSERT_EQ(catalogue.LoadDatabase(path.c_str(), &flag), 1);
  EXPECT_EQ(RecordPath(catalogue.Records()[0]).size(), 260u);
  EXPECT_EQ(catalogue.DirectoryList(), std::string(250, 'a') + "/ + /b/ + ");
  catalogue.LinkNeighbours();
  int32_t column = -1, row = -1;
  CTileCatalogue::ParseTileName("aaaa/aaaaaaaaa", &column, &row);
  EXPECT_EQ(catalogue.ValidateDatabase(), 1);
  EXPECT_EQ(catalogue.Count(), 0) << "neither file exists";
}

// Random files, some with a plausible header: loading, validating, linking,
// listing and saving them never crash, leak or read outside a buffer, and
// whatever is left saves to a file that loads back as it was saved.
TEST(CatalogueBadInput, RandomBytesAreHandled) {
  TempDir dir;
  // The fixed seed gives the same files on every run, so a failing round can be repeated.
  std::mt19937 random(20240611);
  const std::string path = dir / "STBDB.bin";
  for (int round = 0; round < 300; ++round) {
    std::vector<uint8_t> bytes(random() % 2400);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    if (round % 2 == 0 && bytes.size() >= 12) {
      platform::StoreLE32s(&bytes[0], 1 + static_cast<int32_t>(random() % 2));
      // Counts run from 0 to 11, while the largest file, 2399 bytes, has room for 8 whole records
      // after the header, so a header can promise more than its file contains.
      platform::StoreLE32s(&bytes[4], static_cast<int32_t>(random() % 12));
      platform::StoreLE32s(&bytes[8], 288);
      // Now and then a path-like prefix, so folder texts have separators.
      if (bytes.size() > 20 && round % 4 == 0) std::memcpy(&bytes[12], "/tmp/\\x/", 8);
    }
    testsupport::WriteBytes(path, bytes);
    CTileCatalogue catalogue(nullptr, path);
    int flag = 0;
    // The result is ignored: a refused load leaves the catalogue empty, and the calls after it
    // must cope with that as well.
    catalogue.LoadDatabase(path.c_str(), &flag);
    catalogue.DirectoryList();
    catalogue.LinkNeighbours();
    int32_t index = 0;
    catalogue.FindTileAt(1.0f, 1.0f, &index);
    catalogue.ValidateDatabase();
    const std::string copy = dir / "copy.bin", again = dir / "again.bin";
    ASSERT_EQ(catalogue.SaveDatabase(copy.c_str()), 1) << "round " << round;
    CTileCatalogue reloaded(nullptr, copy);
    ASSERT_EQ(reloaded.LoadDatabase(copy.c_str(), &flag), 1) << "round " << round;
    ASSERT_EQ(reloaded.SaveDatabase(again.c_str()), 1);
    // The files are compared as bytes because random coordinates may be NaN, which does not equal
    // itself.
    EXPECT_EQ(testsupport::ReadBytes(again), testsupport::ReadBytes(copy)) << "round " << round;
  }
}

}  // namespace
