// Catalogue fixtures for tests and benchmarks: records built by hand, sparse
// tile files, a host that records what the core showed, and the plain
// quadratic procedures that the catalogue's own linking and scanning must
// match record for record.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "catalogue/Catalogue.h"
#include "support/TileBuilder.h"

namespace testsupport {

// A record with the given path and corner and every other field 0.
STBRecord MakeRecord(const std::string& path, float left = 0, float top = 0);

// Replaces the catalogue with one that holds exactly these records, as a
// load of a file holding them gives it; its host and catalogue path stay,
// its other settings start afresh.
void SetRecords(CTileCatalogue& catalogue, const std::vector<STBRecord>& records);
// A copy of the catalogue's records, to compare with later.
std::vector<STBRecord> Records(const CTileCatalogue& catalogue);
// STBDB.bin as a file of that version holding these records.
std::vector<uint8_t> DatabaseBytes(int32_t version, const std::vector<STBRecord>& records);

// Where two record lists first differ, byte for byte; empty when they are equal.
std::string FirstDifference(std::span<const STBRecord> a, std::span<const STBRecord> b);

// A tile file of the right length whose head (corner and header) is written
// and whose pixels are a hole: what a scan reads of a file is only its head.
std::string WriteSparseTile(const PathArg& dir, const std::string& name, float left, float top);

// What the core showed, in order: "busy", "count N", "idle", "chain TEXT",
// "waiting DB", "unprotected DB".
class RecordingHost : public TessaryHost {
 public:
  void BeginBusy() override { events.push_back("busy"); }
  void EndBusy() override { events.push_back("idle"); }
  void ShowCount(int32_t count) override { events.push_back("count " + std::to_string(count)); }
  void ShowDirectoryList(std::string_view chain) override {
    events.push_back("chain " + std::string(chain));
  }
  void ShowWaitingForWriter(std::string_view db) override {
    events.push_back("waiting " + std::string(db));
  }
  void ShowUnprotectedWrite(std::string_view db) override {
    events.push_back("unprotected " + std::string(db));
  }
  std::vector<std::string> events;
};

// The linking and the folder scan as plain walks over every record: each
// record's neighbours searched among all later records by base name, each
// listed name compared with every record by full path and file name.
// *saved (may be null) receives whether the scan's save succeeded, and
// *passedOver (may be null) the files passed over, in the order listed, each
// with the reason its load gave.
int ReferenceLinkNeighbours(CTileCatalogue& catalogue);
void ReferenceParseTileName(const std::string& path, int32_t* column, int32_t* row);
int ReferenceScanDirectory(CTileCatalogue& catalogue, const char* pszFolder, bool* saved = nullptr,
                           std::vector<PassedOverFile>* passedOver = nullptr);

}  // namespace testsupport
