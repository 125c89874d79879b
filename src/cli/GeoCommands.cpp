// convert, and map's rectangle from a point or a GPS track: the coordinate
// options, their checks and their messages.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "cli/Cli.h"
#include "cli/PrintOptions.h"
#include "cli/ReasonText.h"
#include "compose/MapRect.h"
#include "geo/MagneticModel.h"
#include "geo/MapPlace.h"
#include "geo/PointText.h"
#include "geo/Taiwan.h"
#include "platform/Console.h"
#include "platform/Path.h"
#include "platform/Text.h"
#include "print/PrintFile.h"
#include "geo/Track.h"

namespace cli {
namespace {

using geo::Datum;
using geo::GeoReason;
using geo::GeoStatus;

// Said by RunConvert when a point passes between latitude/longitude and one named grid.
constexpr const char* kSameDatum =
    "WGS84 latitude/longitude is taken as TWD97 (the two agree within about 1 m)";

}  // namespace

// Gives the reason as a clause with neither subject nor full stop, because the callers put the
// command and the point, date or file in front. The switch has no default, so a compiler that
// warns of unhandled enumerators will point at a reason added without a text.
std::string GeoText(const GeoStatus& status) {
  switch (status.reason) {
    case GeoReason::kNone:
      return "failed";
    case GeoReason::kPointEmpty:
      return "no point given";
    case GeoReason::kPointUnreadable:
      return "unexpected character";
    case GeoReason::kPointIncomplete:
      return "the point ends too early";
    case GeoReason::kPointTrailing:
      return "more after the second coordinate";
    case GeoReason::kPointMixedForms:
      return "one coordinate has a hemisphere letter and the other none";
    case GeoReason::kPointSignAndLetter:
      return "a minus sign and a hemisphere letter on one coordinate";
    case GeoReason::kPointHemispheres:
      return "both coordinates are latitudes or both longitudes";
    case GeoReason::kPointFraction:
      return "a fraction may stand on the last part only (degrees with minutes, or minutes with "
             "seconds)";
    case GeoReason::kPointMinutes:
      return "minutes must be under 60";
    case GeoReason::kPointSeconds:
      return "seconds must be under 60";
    case GeoReason::kLatitudeRange:
      return "latitude beyond ±90°";
    case GeoReason::kLongitudeRange:
      return "longitude beyond ±180°";
    case GeoReason::kPointLongitudeFirst:
      return "longitude first? latitude comes first (25.1826 121.5412), or mark each with its "
             "hemisphere (E121.5412 N25.1826)";
    case GeoReason::kPointGridYFirst:
      return "Y first? a grid pair is X (easting) then Y (northing): 304000 2786000";
    case GeoReason::kOutsideZone:
      return "more than 3° from the zone's central meridian (121° E in zone 121, 119° E in zone "
             "119); try the other --zone";
    case GeoReason::kTwd67Zone:
      return "TWD67 is offered in zone 121 only";
    // The same words as the map command uses when it finds the datum missing, so the advice reads
    // alike from both paths.
    case GeoReason::kDatumUnknown:
      return kChooseDatum;
    case GeoReason::kFileUnreadable:
      return "cannot be read (missing, no access, or a read error)";
    case GeoReason::kXmlSyntax:
      return "not well-formed XML";
    case GeoReason::kXmlCharacter:
      return "not UTF-8, or a character XML does not allow";
    case GeoReason::kXmlEncoding:
      return "an encoding other than UTF-8 (save the file as UTF-8)";
    case GeoReason::kXmlDoctype:
      return "a document type declaration, which is refused";
    case GeoReason::kXmlEntity:
      return "an entity other than &amp; &lt; &gt; &quot; &apos;, which is refused";
    case GeoReason::kXmlMismatchedTag:
      return "an end tag that does not match the element open";
    case GeoReason::kXmlTruncated:
      return "the file ends inside the document (cut short?)";
    case GeoReason::kXmlTooDeep:
      return "elements nested too deep";
    case GeoReason::kXmlTooLong:
      return "a name, value or attribute list beyond the reader's limits";
    case GeoReason::kGpxNotGpx:
      return "not a GPX file (the root element is not a GPX 1.0 or 1.1 <gpx>)";
    case GeoReason::kGpxCoordinate:
      return "a point whose lat or lon is missing, unreadable or out of range";
    case GeoReason::kGpxNoPoints:
      return "no track point, route point nor waypoint";
    // The limits are built from the model's constants here, and from its first and last day below,
    // so the messages follow a change of model.
    case GeoReason::kHeightRange:
      return "a height beyond the magnetic model's " + Number(geo::kMagneticLowestKm) + " to " +
             Number(geo::kMagneticHighestKm) + " km";
    case GeoReason::kModelPeriod:
      return "a date outside " + std::string(geo::kMagneticModelName) + "'s years, " +
             geo::MagneticFirstDay() + " to " + geo::MagneticLastDay();
    case GeoReason::kDateUnreadable:
      return "a date must be written YYYY-MM-DD";
    case GeoReason::kDateInvalid:
      return "no such day";
  }
  // Reached just for a value that is none of the cases above; the function still has to return a
  // text.
  return "failed";
}

std::string GridName(Datum datum, int zone) {
  return std::string(geo::DatumName(datum)) + " grid, zone " + std::to_string(zone);
}

// Quotes the text as it was read, joined operands included, so that the character position added
// at the end can be counted in it.
std::string PointFault(const std::string& text, const GeoStatus& status) {
  std::string message = "cannot read the point '" + text + "': " + GeoText(status);
  // Column 0 means that no position is known, and then none is printed. A column of 4 adds " at
  // character 4".
  if (status.column) message += " at character " + std::to_string(status.column);
  return message;
}

namespace {

// Digits after the point are kept even when they are zeros: Fixed(2.5, 3) gives "2.500".
std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// --zone, 121 when absent. False after printing a usage error.
bool TakeZone(Invocation* inv, int* zone, int* exitCode) {
  std::string text;
  *zone = geo::kZone121;
  // Absent is not an error: the zone stays at the 121 set above, and exitCode is left as the
  // caller set it.
  if (!TakeValue(inv, "--zone", &text)) return true;
  // The text is compared as written, so "0121" or "121E" is refused and not read as a number.
  if (text == "121" || text == "119") {
    *zone = text == "121" ? geo::kZone121 : geo::kZone119;
    return true;
  }
  *exitCode = UsageError("--zone must be 121 or 119, not '" + text + "'");
  // The usage error is already printed at this point; the caller should return exitCode and say no
  // more.
  return false;
}


// Warns and does nothing else: the position is still used. Whether TWD67 matters at all is for the
// caller to decide, so each call stands behind its own test.
void WarnBeyondTwd67(const geo::LatLon& p) {
  if (geo::WithinTwd67Extent(p)) return;
  PrintError("tessary-cli: warning: " + Fixed(p.latitude, 6) + " " + Fixed(p.longitude, 6) +
             " lies beyond Taiwan's main island, where the TWD67 transformation holds; its TWD67 "
             "grid position may be off by more than 2 m\n");
}

// The plain pair of a point as latitude and longitude, range checked.
GeoStatus AsLatLon(const geo::WrittenPoint& p, geo::LatLon* out) {
  // Written as a negated <= so that a NaN, which fails every comparison, is refused too. The
  // status carries the column of the coordinate at fault, which PointFault turns into a character
  // position.
  if (!(std::fabs(p.first) <= 90.0)) return {GeoReason::kLatitudeRange, Reason::kNone, 0, p.firstColumn};
  // Tested after the latitude, so when both are out of range the latitude is the one reported.
  if (!(std::fabs(p.second) <= 180.0)) {
    return {GeoReason::kLongitudeRange, Reason::kNone, 0, p.secondColumn};
  }
  *out = {p.first, p.second};
  return {};
}

// kUnset has a meaning on each side of convert: for --from the numbers decide what they are, and
// for --to all the systems are listed.
enum class System { kUnset, kWgs84, kTwd97, kTwd67 };

// Upper and lower case are alike. On false *system is left as it was.
bool ParseSystem(const std::string& text, System* system) {
  if (platform::EqualsNoCase(text, "wgs84")) {
    *system = System::kWgs84;
  } else if (platform::EqualsNoCase(text, "twd97")) {
    *system = System::kTwd97;
  } else if (platform::EqualsNoCase(text, "twd67")) {
    *system = System::kTwd67;
  } else {
    return false;
  }
  return true;
}

}  // namespace

// Tells which options of a command carry a value. The lists must keep in step with the code that
// takes those values: an option added to RunConvert, RunDeclination or the map functions needs its
// name here as well. A command not named here has none.
bool TakesValue(std::string_view command, std::string_view option) {
  if (command == "convert") return option == "--from" || option == "--to" || option == "--zone";
  if (command == "declination") {
    return option == "--date" || option == "--height" || option == "--datum" || option == "--zone";
  }
  if (command == "map") {
    // The place options are listed here, while the ones about the printed sheet are left to
    // IsSheetOption.
    return option == "--corner" || option == "--centre" || option == "--gpx" ||
           option == "--margin" || option == "--datum" || option == "--zone" ||
           IsSheetOption(option);
  }
  return false;
}

// Works in three steps: settle what the numbers are, bring them to latitude and longitude, then go
// out from there to the grids. All input passes through latLon, so a pair from one grid to the
// other is converted by way of it as well.
int RunConvert(const Invocation& given) {
  Invocation inv = given;
  std::string fromText, toText;
  System from = System::kUnset, to = System::kUnset;
  // An absent option passes with the system unset; the error is for a value that was given and
  // names no system.
  if (TakeValue(&inv, "--from", &fromText) && !ParseSystem(fromText, &from)) {
    return UsageError("convert: --from must be wgs84, twd97 or twd67, not '" + fromText + "'");
  }
  if (TakeValue(&inv, "--to", &toText) && !ParseSystem(toText, &to)) {
    return UsageError("convert: --to must be wgs84, twd97 or twd67, not '" + toText + "'");
  }
  int zone = 0, exitCode = kExitOk;
  if (!TakeZone(&inv, &zone, &exitCode)) return exitCode;
  // Comes after the known options have been taken, so that what is left can be named as unknown.
  if (!inv.flags.empty()) return UsageError("convert: unknown option " + inv.flags[0]);
  if (inv.args.empty()) return UsageError("convert needs POINT");
  std::string text;
  for (const std::string& a : inv.args) text += (text.empty() ? "" : " ") + a;

  geo::WrittenPoint written;
  GeoStatus status = geo::ParsePoint(text, &written);
  // Checks for swapped coordinates unless --from names a grid. For a named grid the same check
  // runs further down, where just the Y-first answer counts.
  if (status.ok() && from != System::kTwd97 && from != System::kTwd67) {
    status = geo::PlainPairOrder(written);
  }
  if (!status.ok()) return UsageError("convert: " + PointFault(text, status));

  // Where the point is, as TWD97 latitude and longitude.
  geo::LatLon latLon{};
  // A plain pair is a grid pair when --from names a grid, or when nothing was said and the numbers
  // cannot be latitude and longitude. For example, 304000 2786000 is far beyond 90 and 180.
  const bool grid = written.plainPair && (from == System::kTwd97 || from == System::kTwd67 ||
                                          (from == System::kUnset && !geo::CouldBeLatLon(written)));
  if (grid) {
    // The numbers show that this is a grid pair but not which of the two grids it is on, so the
    // datum is asked for and not assumed.
    if (from == System::kUnset) {
      return UsageError("convert: '" + text +
                        "' is no latitude/longitude (beyond ±90° or ±180°); for a grid pair in "
                        "metres say which with --from twd97 or --from twd67");
    }
    status = geo::PlainPairOrder(written);
    // Other answers of the order check are passed over, because --from has already said that these
    // are grid metres.
    if (status.reason == GeoReason::kPointGridYFirst) {
      return UsageError("convert: " + PointFault(text, status));
    }
    const Datum datum = from == System::kTwd67 ? Datum::kTwd67 : Datum::kTwd97;
    status = geo::ToLatLon({written.first, written.second}, datum, zone, &latLon);
    if (!status.ok()) return Failure("convert: " + text + ": " + GeoText(status));
  } else {
    // Reached with --from twd67 when the point is not a plain pair, such as one with hemisphere
    // letters. The same point with --from twd97 goes on, since WGS84 is taken as TWD97.
    if (from == System::kTwd67) {
      return UsageError(
          "convert: a TWD67 point is a grid pair X Y in metres; latitude and longitude are read "
          "as WGS84 (--from wgs84)");
    }
    // A plain pair gets its range check here, with the column for the message. Other forms are
    // used as ParsePoint gave them.
    if (written.plainPair) {
      status = AsLatLon(written, &latLon);
      if (!status.ok()) return UsageError("convert: " + PointFault(text, status));
    } else {
      latLon = {written.first, written.second};
    }
  }
  const bool fromLatLon = !grid;

  // Latitude/longitude to latitude/longitude needs no grid: any point will do.
  if (fromLatLon && to == System::kWgs84) {
    // Leaves before any grid is worked out, so a point far outside the zone, which ToGrid would
    // refuse, can still be printed in decimal degrees.
    return Print(Fixed(latLon.latitude, 8) + " " + Fixed(latLon.longitude, 8) + "\n") ? kExitOk
                                                                                      : kExitFailed;
  }
  geo::GridPoint twd97{}, twd67{};
  // Both grid positions are worked out whatever --to asks for. Without a TWD97 position the
  // command fails, but a missing TWD67 one matters just when TWD67 was named.
  status = geo::ToGrid(latLon, Datum::kTwd97, zone, &twd97);
  if (!status.ok()) return Failure("convert: " + text + ": " + GeoText(status));
  const GeoStatus twd67Status = geo::ToGrid(latLon, Datum::kTwd67, zone, &twd67);
  const bool twd67Involved = from == System::kTwd67 || to == System::kTwd67;
  // With neither side naming TWD67 the failure is kept in twd67Status, and the full listing then
  // prints "none" for that line.
  if (twd67Involved && !twd67Status.ok()) {
    return Failure("convert: " + text + ": " + GeoText(twd67Status));
  }

  std::string out;
  // Eight decimals of a degree are about 1 mm on the ground (0.00000001 × 111 km), which matches
  // the three decimals of the metres.
  if (to == System::kWgs84) {
    out = Fixed(latLon.latitude, 8) + " " + Fixed(latLon.longitude, 8) + "\n";
  } else if (to == System::kTwd97) {
    out = Fixed(twd97.x, 3) + " " + Fixed(twd97.y, 3) + "\n";
  } else if (to == System::kTwd67) {
    out = Fixed(twd67.x, 3) + " " + Fixed(twd67.y, 3) + "\n";
  } else {
    // No --to: one line for each system. This listing states the WGS84 and TWD97 assumption
    // itself, which is why the note below is skipped for it.
    out = "WGS84  " + Fixed(latLon.latitude, 8) + " " + Fixed(latLon.longitude, 8) + "  " +
          geo::FormatDms(latLon.latitude, true, 3) + " " +
          geo::FormatDms(latLon.longitude, false, 3) +
          "  (taken as TWD97, within about 1 m)\n";
    out += "TWD97  " + Fixed(twd97.x, 3) + " " + Fixed(twd97.y, 3) + "  (zone " +
           std::to_string(zone) + ")\n";
    out += twd67Status.ok() ? "TWD67  " + Fixed(twd67.x, 3) + " " + Fixed(twd67.y, 3) +
                                  "  (zone 121, four-parameter transformation, about 1-2 m)\n"
                            : "TWD67  none (offered in zone 121 only)\n";
  }
  // Between latitude/longitude and a grid the datums are taken as one.
  if (to != System::kUnset && fromLatLon != (to == System::kWgs84)) {
    // Printed when exactly one side is latitude and longitude: a point to a grid, or a grid to
    // wgs84. From grid to grid both sides of the comparison are false, and nothing is said.
    PrintError(std::string("tessary-cli: note: ") + kSameDatum + "\n");
  }
  // Judged on the latitude and longitude, so it works the same whichever system the point came in.
  // The full listing counts too, because it shows a TWD67 position.
  if (twd67Status.ok() && (twd67Involved || to == System::kUnset)) WarnBeyondTwd67(latLon);
  return Print(out) ? kExitOk : kExitFailed;
}

// Settles datum and zone in one place for declination and map. The answer is built in a local and
// copied to *out at the end, so after an error code *out is untouched. Not knowing the datum is no
// error here; known says so, and the callers decide whether they can do without it.
int TakeLibraryDatum(Invocation* inv, std::string_view command, LibraryDatum* out) {
  LibraryDatum d;
  std::string datumText;
  // Looked up before TakeZone, which gives 121 both for an absent --zone and for --zone 121 and so
  // cannot tell the two apart.
  const bool zoneGiven = std::any_of(inv->values.begin(), inv->values.end(),
                                     [](const auto& v) { return v.first == "--zone"; });
  int exitCode = kExitOk;
  if (!TakeZone(inv, &d.zone, &exitCode)) return exitCode;
  // The option, else the environment, else unknown.
  d.optionGiven = TakeValue(inv, "--datum", &datumText);
  // The environment is asked just when the option is absent, so --datum wins.
  d.known = d.optionGiven || platform::EnvironmentVariable("TESSARY_DATUM", &datumText);
  // From here optionGiven covers --zone as well. The environment variable does not set it, so
  // RunMap can refuse an option that has no use without refusing a user who keeps TESSARY_DATUM
  // set.
  d.optionGiven = d.optionGiven || zoneGiven;
  // A wrong name from the environment stops the command as one from the option does, which is why
  // the message names both sources.
  if (d.known && !geo::DatumByName(datumText, &d.datum)) {
    return UsageError(std::string(command) +
                      ": the datum (--datum or TESSARY_DATUM) must be twd97 or twd67, not '" +
                      datumText + "'");
  }
  *out = d;
  return kExitOk;
}

// Looks without taking, so the options are still there for MapRectangleFromPlace. --margin counts
// although it gives no place: on its own it leads to that function's error instead of being passed
// over.
bool MapUsesPlace(const Invocation& inv) {
  for (const auto& [option, value] : inv.values) {
    if (option == "--corner" || option == "--centre" || option == "--gpx" ||
        option == "--margin") {
      return true;
    }
  }
  return false;
}

// Fills in the parts of a PDF sheet that depend on the datum, checks the sheet options against it,
// and reads the track when the rectangle comes from elsewhere. RunMap must call it before it asks
// MapUsesPlace, since it may take --gpx away.
int TakeSheetPlace(Invocation* inv, const LibraryDatum& library, print::PrintOptions* sheet) {
  sheet->datumKnown = library.known;
  sheet->datum = library.datum;
  sheet->zone = library.zone;
  Reason why = Reason::kNone;
  // Must follow the three assignments above: some of the reasons it gives are about a missing
  // datum.
  if (!print::CheckPrintOptions(*sheet, &why)) {
    // Said with the option that asked for what cannot be printed.
    const bool grid = why == Reason::kDatumNeeded || why == Reason::kNoOtherGrid;
    const char* option = grid ? " --grid km,other"
                         : why == Reason::kMagneticNeedsDatum ? " --magnetic-lines"
                                                              : "";
    return UsageError("map" + std::string(option) + ": " + std::string(ReasonText(why)));
  }
  // Searched from the back, so the last --gpx counts. It is only looked at here, because it may
  // have to stay for MapRectangleFromPlace.
  const auto given = std::find_if(inv->values.rbegin(), inv->values.rend(),
                                  [](const auto& v) { return v.first == "--gpx"; });
  if (given == inv->values.rend()) return kExitOk;
  std::string gpx = given->second;
  // Five operands are X Y W H OUT; --corner and --centre give a rectangle too. In these cases the
  // track is drawn on the map but does not set its bounds.
  const bool rectangleGiven = inv->args.size() == 5 || std::any_of(
      inv->values.begin(), inv->values.end(),
      [](const auto& v) { return v.first == "--corner" || v.first == "--centre"; });
  // Track points are latitude and longitude, and without a datum there is no grid to put them on.
  if (!library.known) return UsageError(std::string("map --gpx: ") + kChooseDatum);
  sheet->trackName = std::string(platform::FileNameOf(gpx));
  // Without a rectangle of its own the sheet is the track's, as a bitmap's
  // is: MapRectangleFromPlace reads the file once for both.
  if (!rectangleGiven) return kExitOk;
  // Taken away here because MapRectangleFromPlace allows one place option: --corner with --gpx
  // would otherwise count as two.
  TakeValue(inv, "--gpx", &gpx);
  // No extent is asked for, since the rectangle is already settled; the warnings about stray
  // points therefore belong to the other path.
  const GeoStatus status = geo::ReadTrack(gpx.c_str(), library.datum, library.zone, &sheet->track);
  if (!status.ok()) {
    std::string where;
    if (status.line) {
      where = " line " + std::to_string(status.line) + " column " + std::to_string(status.column);
    }
    return Failure("map: " + gpx + where + ": " + GeoText(status));
  }
  return kExitOk;
}

// Turns one place option into the map's rectangle and leaves just the output name in the operands.
// On success it also fills *summary, which PrintWritten adds to the result line. On a code other
// than kExitOk the message is already printed, and the caller should return that code. quiet
// silences warnings, not errors.
int MapRectangleFromPlace(Invocation* inv, const LibraryDatum& library, bool metres, bool quiet,
                          geo::Track* track, MapRect* rectangle, std::string* summary) {
  std::string corner, centre, gpx, marginText;
  const bool hasCorner = TakeValue(inv, "--corner", &corner);
  const bool hasCentre = TakeValue(inv, "--centre", &centre);
  const bool hasGpx = TakeValue(inv, "--gpx", &gpx);
  const bool hasMargin = TakeValue(inv, "--margin", &marginText);
  const int zone = library.zone;
  // The three flags add up as 0 or 1 each, so both none and more than one are refused.
  if (hasCorner + hasCentre + hasGpx != 1) {
    return UsageError("map takes one of --corner POINT, --centre POINT or --gpx FILE");
  }
  if (hasMargin && !hasGpx) return UsageError("map: --margin goes with --gpx");
  // A track brings its own size and needs OUT alone; a point needs W H OUT. The exact count makes
  // the later reading of args[0] and args[1] valid.
  const size_t operands = hasGpx ? 1 : 3;
  if (inv->args.size() != operands) {
    return UsageError(hasGpx ? "map --gpx FILE needs OUT.bmp" : "map --corner/--centre POINT needs W H OUT.bmp");
  }
  const bool datumKnown = library.known;
  const Datum datum = library.datum;
  bool fromLatLon = false;

  if (hasGpx) {
    if (!datumKnown) return UsageError(std::string("map --gpx: ") + kChooseDatum);
    // Kept in kilometres like the option, so that the default and a given value share the one
    // multiplication by 1000 below.
    double margin = geo::kTrackMarginMetres / 1000.0;  // kilometres
    if (hasMargin) {
      const char* end = marginText.data() + marginText.size();
      const auto [ptr, ec] = std::from_chars(marginText.data(), end, margin);
      // Trailing text is refused, and the negated range test also turns away a NaN, which a plain
      // "below 0 or above 1000" would let through.
      if (ec != std::errc() || ptr != end || !(margin >= 0.0 && margin <= 1000.0)) {
        return UsageError("map: --margin must be kilometres from 0 to 1000, not '" + marginText +
                          "'");
      }
    }
    geo::TrackExtent extent;
    // track may be null, as RunMap passes it for an output other than PDF; the extent is what the
    // rectangle is made from.
    const GeoStatus status = geo::ReadTrack(gpx.c_str(), datum, zone, track, &extent);
    if (!status.ok()) {
      std::string where;
      if (status.line) {
        where = " line " + std::to_string(status.line) + " column " + std::to_string(status.column);
      }
      return Failure("map: " + gpx + where + ": " + GeoText(status));
    }
    // A track is latitude and longitude by nature, so the summary has to say that WGS84 was taken
    // as TWD97.
    fromLatLon = true;
    if (!quiet && extent.beyondTwd67 > 0) {
      WarnBeyondTwd67(extent.firstBeyondTwd67);
      // The first point is named in full and the others are counted: with 5 beyond the extent, the
      // second line says "and 4 more points".
      if (extent.beyondTwd67 > 1) {
        PrintError("tessary-cli: warning: and " + std::to_string(extent.beyondTwd67 - 1) +
                   " more points of " + gpx + "\n");
      }
    }
    // One stray fix far off the rest makes a map hundreds of kilometres
    // wide: said, whichever edge it pulls out.
    for (const geo::StrayPoint& stray : quiet ? std::vector<geo::StrayPoint>{} : extent.Strays()) {
      // The distance is cut to whole kilometres, so 45900 m is given as 45 km.
      PrintError("tessary-cli: warning: point " + std::to_string(stray.number) + " (" +
                 Fixed(stray.written.latitude, 6) + " " + Fixed(stray.written.longitude, 6) +
                 ") lies " + std::to_string(static_cast<int64_t>(stray.metres / 1000)) +
                 " km from the rest of the track, and widens the rectangle to hold it\n");
    }
    if (!geo::TrackRectangle(extent, margin * 1000.0, rectangle)) {
      return Failure("map: the track's rectangle does not fit 32-bit metres");
    }
  } else {
    // One of the three options is set and it is not --gpx, so without a corner it must be the
    // centre.
    const std::string& text = hasCorner ? corner : centre;
    geo::WrittenPoint written;
    geo::GridPoint g;
    GeoStatus status = geo::ParsePoint(text, &written);
    if (status.ok()) {
      // A null datum tells PlaceOnGrid that none is known; library.datum must not be used as an
      // answer then. A grid pair can still pass, while latitude and longitude come back as
      // kDatumUnknown.
      status = geo::PlaceOnGrid(written, datumKnown ? &datum : nullptr, zone, &g, &fromLatLon);
    }
    // Sorts the outcome by who can mend it: a point that cannot be read or lacks its datum is a
    // usage error, while one that reads well but lies outside what the grid offers is a failure.
    switch (status.reason) {
      case GeoReason::kNone:
        break;
      case GeoReason::kDatumUnknown:
        return UsageError("map: " + text + " is latitude/longitude; " + kChooseDatum);
      case GeoReason::kOutsideZone:
      case GeoReason::kTwd67Zone:
        return Failure("map: " + text + ": " + GeoText(status));
      default:
        return UsageError("map: " + PointFault(text, status));
    }
    // A point given on the grid is not warned about, because no transformation was used for it.
    if (fromLatLon && datum == Datum::kTwd67 && !quiet) {
      WarnBeyondTwd67({written.first, written.second});
    }
    int32_t size[2];
    static const char* const kNames[] = {"W", "H"};
    for (int i = 0; i < 2; ++i) {
      Reason why = Reason::kNone;
      if (!ParseInt32(inv->args[i], &size[i])) {
        return UsageError("map: " + std::string(kNames[i]) +
                          " must be a whole decimal number within 32 bits, not '" + inv->args[i] +
                          "'");
      }
      // Without --metres the size is converted in place, so 2 becomes 2000; from here on size is
      // in metres either way.
      if (!metres && !KilometresToMetres(size[i], &size[i], &why)) {
        return UsageError("map: " + std::string(ReasonText(why)) + " (or use --metres)");
      }
    }
    // The flag before the rectangle says that the point is the centre and not the corner.
    if (!geo::PointRectangle(g, size[0], size[1], !hasCorner, rectangle)) {
      return Failure("map: the rectangle does not fit 32-bit metres");
    }
    // Drops W and H, so that just the output name is left, as in the --gpx form.
    inv->args.erase(inv->args.begin(), inv->args.begin() + 2);
  }
  *summary = "; rectangle X " + std::to_string(rectangle->x) + " Y " +
             std::to_string(rectangle->y) + ", " + std::to_string(rectangle->w) + " m × " +
             std::to_string(rectangle->h) + " m";
  if (fromLatLon) {
    *summary += " on the " + GridName(datum, zone) + " (WGS84 taken as TWD97, within about 1 m)";
  } else {
    *summary += " on the library's grid";
  }
  return kExitOk;
}

}  // namespace cli
