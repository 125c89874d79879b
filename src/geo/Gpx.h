// Reading a GPX 1.0 or 1.1 file: its track points, route points and
// waypoints, one at a time, in the order of the file.
//
// Only the subset of XML that GPX files use is read, and what is not needed
// is refused rather than expanded: a document type declaration (so no
// external or custom entity, no file or network access, no expansion),
// references to entities other than the five predefined ones (&amp; &lt;
// &gt; &quot; &apos;) and encodings other than UTF-8. Character references
// (&#65; &#x41;), comments, processing instructions and CDATA sections are
// read. Everything else about well-formedness is checked: one root element,
// matching end tags, quoted attribute values, no attribute twice, UTF-8
// that is well formed and characters that XML allows, and namespace
// prefixes that are declared.
//
// A point counts where GPX puts it: gpx/wpt, gpx/rte/rtept and
// gpx/trk/trkseg/trkpt, each in the GPX 1.0 or 1.1 namespace (or in none,
// as some old files have it), with its lat and lon attributes (decimal
// degrees, within ±90 and ±180) and the text of its first <name>.
//
// A file is read in pieces, never whole: the reader holds one buffer, the
// open elements (at most kMaxDepth, names of at most kMaxName bytes) and
// one point, whatever the file's length.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "geo/GeoStatus.h"

namespace geo {

struct GpxPoint {
  enum class Kind : uint8_t { kTrack, kRoute, kWaypoint };
  Kind kind = Kind::kTrack;
  double latitude = 0.0;
  double longitude = 0.0;
  std::string name;  // its first <name>'s text, up to kMaxName bytes; often empty
  // The track segment or route it belongs to, counted from 1 in the order of
  // the file; 0 for a waypoint. A line joins a segment's points only.
  uint32_t segment = 0;
  uint32_t line = 0;    // where its element begins
  uint32_t column = 0;
};

class GpxReader {
 public:
  static constexpr size_t kMaxDepth = 256;  // elements open at once
  static constexpr size_t kMaxName = 1024;  // bytes of a tag or attribute name, or a kept value

  // Reads the text, which must outlive the reader.
  explicit GpxReader(std::string_view text);
  // Reads the file at path (UTF-8) piece by piece. A file that cannot be
  // opened shows as the status once Next is called.
  explicit GpxReader(const char* path);
  ~GpxReader();
  GpxReader(const GpxReader&) = delete;
  GpxReader& operator=(const GpxReader&) = delete;

  // The next point. False at the end of the document (status() ok) or at
  // the first fault (status() says which, and where); false for good after
  // that. A document without any point ends with kGpxNoPoints. A point
  // returned may still be followed by a fault further on: a caller that
  // needs the whole file sound reads until false and checks status().
  bool Next(GpxPoint* point);

  const GeoStatus& status() const;

 private:
  class Parser;
  std::unique_ptr<Parser> parser_;
};

}  // namespace geo
