// How a coordinate operation failed: one value per rule, and where in the
// input it failed. Every operation of geo/ returns one; nothing throws.
// Texts for people are the front ends' business (cli::GeoText in
// src/cli/GeoCommands.cpp, GeoReasonText in src/dialog/GeoText.cpp).
#pragma once

#include <cstdint>

#include "platform/Reason.h"

namespace geo {

enum class GeoReason : uint8_t {
  kNone = 0,

  // A point as written (geo/PointText).
  kPointEmpty,         // nothing but blanks
  kPointUnreadable,    // a character that fits no form where it stands
  kPointIncomplete,    // the text ends where a number or the second coordinate should follow
  kPointTrailing,      // something after the second coordinate
  kPointMixedForms,    // one coordinate with hemisphere letters, the other without
  kPointSignAndLetter, // a minus sign and a hemisphere letter on one coordinate
  kPointHemispheres,   // two latitudes or two longitudes (N … S, E … W)
  kPointFraction,      // a fraction on degrees (or minutes) that minutes (or seconds) follow
  kPointMinutes,       // minutes of 60 or more
  kPointSeconds,       // seconds of 60 or more
  kLatitudeRange,      // beyond ±90°
  kLongitudeRange,     // beyond ±180°
  kPointLongitudeFirst, // latitude and longitude written the other way round
  kPointGridYFirst,    // a grid pair written Y X

  // The grid (geo/Taiwan).
  kOutsideZone,        // more than 3° from the zone's central meridian
  kTwd67Zone,          // TWD67 has no zone 119 grid here
  kDatumUnknown,       // latitude and longitude for a library grid whose datum is not known

  // GPX (geo/Gpx): the file, its XML, its points.
  kFileUnreadable,     // opening or reading the file failed; GeoStatus::file says why
  kXmlSyntax,          // not well-formed XML at this place
  kXmlCharacter,       // a byte sequence that is not UTF-8, or a character XML does not allow
  kXmlEncoding,        // an encoding other than UTF-8 declared
  kXmlDoctype,         // a document type declaration: refused, never read
  kXmlEntity,          // a reference to an entity other than the five predefined ones
  kXmlMismatchedTag,   // an end tag that does not close the element open
  kXmlTruncated,       // the file ends inside the document
  kXmlTooDeep,         // elements nested beyond the reader's limit
  kXmlTooLong,         // a name or kept text beyond the reader's limit
  kGpxNotGpx,          // the root element is not a GPX 1.0 or 1.1 gpx
  kGpxCoordinate,      // a point's lat or lon missing, unreadable or out of range
  kGpxNoPoints,        // no track point, route point nor waypoint

  // The magnetic field (geo/MagneticModel).
  kHeightRange,        // a height beyond the model's −1 … 850 km
  kModelPeriod,        // a date outside the model's years
  kDateUnreadable,     // a date not written YYYY-MM-DD
  kDateInvalid,        // a month or day that does not exist
};

struct GeoStatus {
  GeoReason reason = GeoReason::kNone;
  Reason file = Reason::kNone;  // with kFileUnreadable: the platform's reason
  // Where the fault was found, from 1: the character in a point's text
  // (line stays 0), or the line and character in a file. 0 when not known.
  uint32_t line = 0;
  uint32_t column = 0;

  bool ok() const { return reason == GeoReason::kNone; }
};

}  // namespace geo
