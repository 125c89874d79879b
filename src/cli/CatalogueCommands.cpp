// scan, list, forget, and the tile commands info and dump.
#include <charconv>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "catalogue/Catalogue.h"
#include "catalogue/Forget.h"
#include "cli/Cli.h"
#include "cli/ReasonText.h"
#include "platform/Console.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/Path.h"
#include "tiles/BitmapInfo.h"
#include "tiles/STBFile.h"
#include "tiles/TileDump.h"

namespace cli {
namespace {

// Shows a scan's growing count on standard error, and only on a terminal,
// and a wait for another program's write: standard output carries the final
// count line alone.
class ProgressHost : public TessaryHost {
 public:
  explicit ProgressHost(bool quiet) : quiet_(quiet) {}
  void ShowCount(int32_t count) override {
    if (!interactive_) return;
    PrintError("\rscanning: " + std::to_string(count) + " tiles");
    shown_ = true;
  }
  void EndBusy() override { EndLine(); }
  // Said once, whatever --quiet: without it a wait would look like a hang.
  void ShowWaitingForWriter(std::string_view databasePath) override {
    EndLine();
    PrintError("tessary-cli: waiting for another Tessary to finish writing " +
               std::string(platform::FileNameOf(databasePath)) + "\n");
  }
  void ShowUnprotectedWrite(std::string_view databasePath) override {
    if (quiet_) return;
    EndLine();
    PrintError("tessary-cli: " + std::string(databasePath) +
               ": its file system keeps no locks, so a scan that overlaps this one may lose "
               "records\n");
  }

 private:
  void EndLine() {
    if (shown_) PrintError("\n");
    shown_ = false;
  }

  bool quiet_;
  bool interactive_ = platform::IsTerminal(platform::Stream::kErr);
  bool shown_ = false;
};

// "1 tile", "2 tiles".
std::string Count(int32_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The shortest text that reads back to the same float.
std::string FloatText(float value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

bool OnlyOperands(const Invocation& inv, const char* command, size_t count, const char* operands,
                  int* exitCode) {
  if (!inv.flags.empty()) {
    *exitCode = UsageError(std::string(command) + " takes no option " + inv.flags.front());
    return false;
  }
  if (inv.args.size() != count) {
    *exitCode = UsageError(count == 0 ? std::string(command) + " takes no operand"
                                      : std::string(command) + " needs " + operands);
    return false;
  }
  return true;
}

// Makes FOLDER when it is missing, though not its parents: a mistyped path
// should not grow a tree of folders. True when FOLDER is a folder now; else
// the reason is printed and *exitCode set.
bool DumpFolder(const std::string& folder, int* exitCode) {
  switch (platform::KindOf(folder.c_str())) {
    case platform::EntryKind::kFolder:
      return true;
    case platform::EntryKind::kFile:
    case platform::EntryKind::kOther:
      *exitCode = Failure(folder + ": " + std::string(ReasonText(Reason::kScanNotAFolder)) +
                          "; nothing written");
      return false;
    case platform::EntryKind::kMissing:
      break;
  }
  std::string bare = folder;
  while (bare.size() > 1 && (bare.back() == '/' || bare.back() == '\\')) bare.pop_back();
  const std::string parent = platform::FolderText(bare);
  if (!parent.empty() && platform::KindOf(parent.c_str()) != platform::EntryKind::kFolder) {
    *exitCode = Failure("cannot make " + folder + ": " +
                        std::string(ReasonText(Reason::kFolderMissing)) + "; nothing written");
    return false;
  }
  if (!platform::CreateFolders(folder)) {
    *exitCode = Failure("cannot make " + folder + "; nothing written");
    return false;
  }
  return true;
}

// FOLDER made absolute, so that the stored paths do not depend on where the
// tool was started, and ended by a separator (as given, else the system's).
bool ScanFolder(const std::string& given, std::string* folder) {
  std::string text;
  if (!platform::MakeAbsolutePath(given, &text)) return false;
  if (platform::FolderText(text).size() != text.size()) text += platform::kNativeSeparator;
  *folder = std::move(text);
  return true;
}

}  // namespace

int RunScan(const Invocation& inv) {
  int exitCode = kExitOk;
  Invocation operands = inv;
  const bool quiet = TakeFlag(&operands, "--quiet");
  if (!OnlyOperands(operands, "scan", 1, "one FOLDER", &exitCode)) return exitCode;
  if (inv.args[0].empty()) return UsageError("scan needs a FOLDER that is not empty");
  std::string folder;
  if (!ScanFolder(inv.args[0], &folder)) return Failure("cannot find the current folder");

  ProgressHost host(quiet);
  std::unique_ptr<CTileCatalogue> catalogue;
  // A file that is not a catalogue is refused here, before anything could
  // write over it.
  if (!OpenCatalogue(inv, &host, true, &catalogue, &exitCode)) return exitCode;
  ScanReport report;
  if (!catalogue->ScanDirectory(folder.c_str(), &report)) {
    // A wait given up on is about the catalogue, not the folder.
    const std::string what = report.reason == Reason::kCatalogueBusy
                                 ? catalogue->DatabasePath() + ": "
                                 : std::string();
    return Failure("cannot scan " + folder + ": " + what + std::string(ReasonText(report.reason)) +
                   "; the catalogue is unchanged");
  }
  if (!quiet) {
    for (const PassedOverFile& file : report.passedOver) {
      PrintError("tessary-cli: passed over " + file.path + ": " +
                 std::string(ReasonText(file.reason)) + "\n");
    }
  }
  if (!quiet && !report.overOtherFolders.empty()) {
    const size_t n = report.overOtherFolders.size();
    PrintError("tessary-cli: " + std::to_string(n) + (n == 1 ? " new tile lies" : " new tiles lie") +
               " over tiles of another folder; a map there combines both:\n");
    for (const std::string& path : report.overOtherFolders) PrintError("  " + path + "\n");
  }
  // The line scripts read: the count first, then what changed.
  Print(Count(catalogue->Count(), "tile", "tiles") + " catalogued (" +
        std::to_string(report.added) + " new), " +
        Count(static_cast<int32_t>(report.passedOver.size()), "file", "files") + " passed over\n");
  if (report.saveReason != Reason::kNone) {
    return Failure("the catalogue could not be saved to " + catalogue->DatabasePath() + ": " +
                   std::string(ReasonText(report.saveReason)));
  }
  return kExitOk;
}

int RunList(const Invocation& given) {
  Invocation inv = given;
  const bool header = !TakeFlag(&inv, "--no-header");
  int exitCode = kExitOk;
  if (!OnlyOperands(inv, "list", 0, "", &exitCode)) return exitCode;
  // An empty list would hide a mistyped --db or a copy that never scanned.
  std::unique_ptr<CTileCatalogue> catalogue;
  if (!OpenCatalogue(inv, nullptr, false, &catalogue, &exitCode)) return exitCode;
  // Index 0 in a neighbour field means none, though record 0 exists: "-".
  const auto neighbour = [](int32_t index) {
    return index == 0 ? std::string("-") : std::to_string(index);
  };
  std::ostringstream out;
  if (header) out << "index\tpath\tleft\ttop\tright\tbottom\tright_index\tbelow_index\tselected\n";
  for (int32_t i = 0; i < catalogue->Count(); ++i) {
    const STBRecord& r = catalogue->Records()[i];
    out << i << '\t' << RecordPath(r) << '\t' << FloatText(r.fLeft) << '\t' << FloatText(r.fTop)
        << '\t' << FloatText(r.fRight) << '\t' << FloatText(r.fBottom) << '\t'
        << neighbour(r.nRightIndex) << '\t' << neighbour(r.nBelowIndex) << '\t' << r.bSelected
        << '\n';
  }
  return Print(out.str()) ? kExitOk : Failure("cannot write the list");
}

int RunForget(const Invocation& inv) {
  int exitCode = kExitOk;
  if (!OnlyOperands(inv, "forget", 1, "one FOLDER", &exitCode)) return exitCode;
  if (inv.args[0].empty()) return UsageError("forget needs a FOLDER that is not empty");
  // The folder as scan stores it, so that `forget X` undoes `scan X`.
  std::string folder;
  if (!ScanFolder(inv.args[0], &folder)) return Failure("cannot find the current folder");
  std::string db;
  if (!DatabasePathOrFailure(inv, &db, &exitCode)) return exitCode;
  if (platform::KindOf(db.c_str()) == platform::EntryKind::kMissing) {
    return Failure("no catalogue at " + db + ", so nothing to forget");
  }
  ProgressHost host(false);
  const ForgetOutcome outcome = ForgetFolderInFile(db, folder, &host);
  switch (outcome.step) {
    case ForgetOutcome::Step::kLoad:
      return Failure(db + ": " + std::string(ReasonText(outcome.reason)) + "; left as it is");
    case ForgetOutcome::Step::kSave:
      return Failure("nothing forgotten: the catalogue " + db + " could not be saved (" +
                     std::string(ReasonText(outcome.reason)) + ")");
    case ForgetOutcome::Step::kDone:
      break;
  }
  return Print(Count(outcome.forgotten, "tile", "tiles") + " forgotten, " +
               std::to_string(outcome.kept) + " kept\n")
             ? kExitOk
             : kExitFailed;
}

int RunInfo(const Invocation& inv) {
  int exitCode = kExitOk;
  if (!OnlyOperands(inv, "info", 1, "one FILE.stb", &exitCode)) return exitCode;
  const char* path = inv.args[0].c_str();
  CSTBFile tile;
  Reason why = Reason::kNone;
  if (!tile.Load(path, 1, &why)) return Failure(inv.args[0] + ": " + std::string(ReasonText(why)));
  platform::Block head;
  uint32_t length = 0;
  if (!ReadFileHead(path, &head, kSTBTileOffset, &length, &why)) {
    return Failure(inv.args[0] + ": " + std::string(ReasonText(why)));
  }
  const uint8_t* info = head.get() + kSTBInfoOffset;
  const auto u16 = [&](size_t offset) { return platform::LoadLE16(info + offset); };
  const auto u32 = [&](size_t offset) { return platform::LoadLE32(info + offset); };
  const auto s32 = [&](size_t offset) { return platform::LoadLE32s(info + offset); };
  std::ostringstream out;
  out << "origin X\t" << FloatText(tile.Left()) << '\n'
      << "origin Y\t" << FloatText(tile.Top()) << '\n'
      << "biSize\t" << u32(0) << '\n'
      << "biWidth\t" << s32(4) << '\n'
      << "biHeight\t" << s32(8) << '\n'
      << "biPlanes\t" << u16(12) << '\n'
      << "biBitCount\t" << u16(14) << '\n'
      << "biCompression\t" << u32(16) << '\n'
      << "biSizeImage\t" << u32(20) << '\n'
      << "biXPelsPerMeter\t" << s32(24) << '\n'
      << "biYPelsPerMeter\t" << s32(28) << '\n'
      << "biClrUsed\t" << u32(32) << '\n'
      << "biClrImportant\t" << u32(36) << '\n'
      << "palette";
  // RGBQUAD entries are blue, green, red, reserved; shown as RRGGBB.
  for (int i = 0; i < 16; ++i) {
    const uint8_t* q = info + 40 + 4 * i;
    char rgb[8];
    std::snprintf(rgb, sizeof rgb, "%02x%02x%02x", q[2], q[1], q[0]);
    out << (i == 0 ? '\t' : ' ') << rgb;
  }
  out << '\n';
  return Print(out.str()) ? kExitOk : Failure("cannot write the fields");
}

int RunDump(const Invocation& inv) {
  int exitCode = kExitOk;
  if (!OnlyOperands(inv, "dump", 2, "a TILE.stb and a FOLDER", &exitCode)) return exitCode;
  const std::string& tilePath = inv.args[0];
  const std::string& folder = inv.args[1];
  if (folder.empty()) return UsageError("dump needs a FOLDER that is not empty");
  CTileDump dump;
  Reason why = Reason::kNone;
  // The tile first: a file that is no tile leaves no new folder behind.
  if (!dump.Read(tilePath.c_str(), &why)) {
    return Failure(tilePath + ": " + std::string(ReasonText(why)) + "; nothing written");
  }
  if (!DumpFolder(folder, &exitCode)) return exitCode;
  // A damaged tile is shown as far as it goes, and said to be damaged.
  const uint32_t length = dump.FileLength();
  if (length < kSTBFileLength) {
    PrintError("tessary-cli: " + tilePath + ": " +
               std::string(ReasonText(Reason::kTileTooShort)) + ": its " +
               std::to_string(length) + " bytes shown, the missing pixels in colour 0\n");
  } else if (length > kSTBFileLength) {
    PrintError("tessary-cli: " + tilePath + ": " + std::string(ReasonText(Reason::kTileTooLong)) +
               ": the " + std::to_string(length - kSTBFileLength) + " bytes past " +
               std::to_string(kSTBFileLength) + " left out\n");
  }
  const TileDumpReport report = dump.WriteInto(folder);
  if (!report.Written()) {
    return Failure("cannot write " + report.failedPath + ": " +
                   std::string(ReasonText(report.reason)) + "; " +
                   Count(report.filesWritten, "file", "files") + " written before it");
  }
  return Print(Count(report.filesWritten, "file", "files") + " written to " + folder + "\n")
             ? kExitOk
             : kExitFailed;
}

}  // namespace cli
