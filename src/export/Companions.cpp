/*
 * Writes the companion texts in Begin and puts them in place in Commit, each time after the
 * wrapped map's own step succeeded.
 */
#include "export/Companions.h"

bool WithCompanions::Begin(int32_t width, int32_t height, const uint8_t* info) {
  if (!map_->Begin(width, height, info)) return false;
  for (size_t i = 0; i < files_.size(); ++i) {
    platform::FileReplacement& file = replacements_[i];
    if (!file.Begin(files_[i].path.c_str()) ||
        !file.Write(files_[i].text.data(), files_[i].text.size())) {
      // Left at kNone, reason_ would make LastReason answer for the map instead, hence the
      // kWriteFailed fallback.
      reason_ = file.LastReason() != Reason::kNone ? file.LastReason() : Reason::kWriteFailed;
      return false;
    }
  }
  return true;
}

bool WithCompanions::Commit() {
  // The map first: when it cannot be put in place, the others are
  // abandoned with it.
  if (!map_->Commit()) return false;
  for (platform::FileReplacement& file : replacements_) {
    // When the second of three fails, the first stays replaced and the third is not committed.
    if (!file.Commit()) {
      reason_ = file.LastReason() != Reason::kNone ? file.LastReason() : Reason::kWriteFailed;
      return false;
    }
  }
  return true;
}
