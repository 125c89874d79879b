// Taking a folder's tiles out of the catalogue again: the only way a folder
// once scanned leaves it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "catalogue/WriterLock.h"
#include "platform/Reason.h"

class TessaryHost;

// What ForgetFolderInFile did, or the step where it stopped.
struct ForgetOutcome {
  enum class Step { kDone, kLoad, kSave };
  Step step = Step::kDone;
  Reason reason = Reason::kNone;  // why the step failed
  int32_t forgotten = 0;          // records dropped (and saved, when kDone)
  int32_t kept = 0;               // records left in the catalogue
};

// The whole change of the catalogue file at databasePath, as one step under
// the writers' lock (catalogue/WriterLock.h, waiting as `wait` says and
// telling host, which may be null): loaded, every record under `folder`
// dropped (CTileCatalogue::ForgetFolder), saved. A lock given up on is kLoad with
// kCatalogueBusy. A file
// that does not load as a catalogue (missing, unreadable, something else) is
// never written over: kLoad. Nothing dropped, nothing written.
ForgetOutcome ForgetFolderInFile(const std::string& databasePath, std::string_view folder,
                                 TessaryHost* host = nullptr, const WriterWait& wait = {});
