#include "output/WriteMap.h"

#include <algorithm>
#include <string>

#include "output/OutputKinds.h"
#include "platform/FileSystem.h"
#include "platform/Path.h"
#include "platform/Text.h"
#include "tiles/STBFile.h"

namespace {

// Whether the record's path names a file called `name`, letters compared
// without case. A name that matches ends its path in the same number of
// bytes, which rules out nearly every record before its name is looked
// for.
bool ListedUnder(const STBRecord& record, std::string_view name) {
  const std::string_view path = RecordPath(record);
  return path.size() >= name.size() &&
         platform::EqualsNoCase(path.substr(path.size() - name.size()), name) &&
         platform::EqualsNoCase(platform::FileNameOf(path), name);
}

MapReport Refused(MapReport report, Reason reason) {
  report.reason = reason;
  report.bytesWritten = 0;
  report.uncoveredPixels = 0;
  report.mixedFolders.clear();
  report.mixedPixels = 0;
  return report;
}

}  // namespace

MapReport WriteMap(CTileCatalogue& catalogue, const MapRect& rect, const char* path,
                   const MapOptions& options) {
  // Nothing the catalogue relies on is ever written over by a map.
  const Reason protectedPath = ProtectedOutput(catalogue, path);
  if (protectedPath != Reason::kNone) return Refused({}, protectedPath);
  const OutputKind* kind = OutputKindOf(path);
  if (!kind) return Refused({}, Reason::kOutputKindUnknown);
  MapComposition map(catalogue, rect);
  if (!map.Prepare()) return map.TakeReport();
  SinkPlan plan;
  Reason why = Reason::kNone;
  if (!kind->make(SinkRequest{path, map.Frame(), options}, &plan, &why)) {
    return Refused(map.TakeReport(), why);
  }
  // Nor by a file the kind writes beside it.
  for (const std::string& file : plan.files) {
    if (file == path) continue;
    const Reason refused = ProtectedOutput(catalogue, file.c_str());
    if (refused != Reason::kNone) {
      MapReport report = map.TakeReport();
      report.size = plan.size;
      return Refused(std::move(report), refused);
    }
  }
  if (!options.force && plan.size.figure > plan.size.limit) {
    MapReport report = map.TakeReport();
    report.size = plan.size;
    return Refused(std::move(report), Reason::kOutputTooLarge);
  }
  map.ComposeInto(*plan.sink);
  MapReport report = map.TakeReport();
  report.size = plan.size;
  report.trackCut = report.Written() && plan.trackCut;
  return report;
}

Reason ProtectedOutput(const CTileCatalogue& catalogue, const char* path) {
  if (platform::KindOf(path) != platform::EntryKind::kFile) return Reason::kNone;
  if (!catalogue.DatabasePath().empty() &&
      platform::SameFile(path, catalogue.DatabasePath().c_str())) {
    return Reason::kOutputNamesCatalogue;
  }
  CSTBFile tile;
  if (tile.Load(path, 1)) return Reason::kOutputNamesTile;
  // A listed tile that no longer reads as one is still the library's: found
  // by its name first, so that only a few paths are asked about.
  const std::string_view name = platform::FileNameOf(path);
  for (const STBRecord& record : catalogue.Records()) {
    if (ListedUnder(record, name) &&
        platform::SameFile(path, std::string(RecordPath(record)).c_str())) {
      return Reason::kOutputNamesTile;
    }
  }
  return Reason::kNone;
}

MapRecordFilter::MapRecordFilter(const MapRect& rect, const char* path) : rect_(rect) {
  const std::string_view name = platform::FileNameOf(path);
  stem_ = name.substr(0, name.find('.'));
}

bool MapRecordFilter::Keep(const STBRecord& record) const {
  if (RecordMeetsRect(record, rect_)) return true;
  const std::string_view name = platform::FileNameOf(RecordPath(record));
  return name.size() >= stem_.size() && platform::EqualsNoCase(name.substr(0, stem_.size()), stem_);
}

bool MapRecordFilter::Enough(std::span<const STBRecord> kept) const {
  return std::any_of(kept.begin(), kept.end(),
                     [this](const STBRecord& record) { return RecordMeetsRect(record, rect_); });
}
