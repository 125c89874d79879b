// declination: the magnetic declination at a point and, on the library's
// grid, the grid convergence and the grid-magnetic angle a compass needs.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "cli/Cli.h"
#include "geo/MagneticModel.h"
#include "geo/PointText.h"
#include "print/PrintFile.h"

namespace cli {
namespace {

using geo::GeoReason;
using geo::GeoStatus;

// "-5.03°" with the sign always written.
std::string Signed(double value, int decimals, const char* unit) {
  char text[64];
  // The + flag signs zero too, so 0.0 with two decimals gives "+0.00°". The size passed to
  // snprintf cuts an overlong result to the buffer instead of running past it.
  std::snprintf(text, sizeof text, "%+.*f%s", decimals, value, unit);
  return text;
}

// "5.03° W" or "5.03° E" of the two decimals printed; 0.00 has no side.
std::string Side(double degrees) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f°", std::fabs(degrees));
  std::string out = text;
  // The side is decided on the printed text, not on the value: -0.004 prints as 0.00° and gets no
  // letter, while -0.006 prints as 0.01° and gets W. Negative is west.
  if (out != "0.00°") out += degrees < 0 ? " W" : " E";
  return out;
}

}  // namespace

// Takes the options first, then reads the point, brings it to latitude and longitude and, where it
// can, to the grid, and asks the model for the field there. The result is gathered in one string
// and printed last, after the notes, so a failure on the way prints no partial result. It works on
// its own copy because the option helpers are handed a pointer to the invocation.
int RunDeclination(const Invocation& given) {
  Invocation inv = given;
  LibraryDatum library;
  if (const int code = TakeLibraryDatum(&inv, "declination", &library); code != kExitOk) return code;
  std::string dateText = print::Today(), heightText;
  // dateText already holds today's date, which stands when --date is absent. dateGiven remembers
  // where the text came from, so that an unreadable date is a usage error from the option but a
  // plain failure from the clock.
  const bool dateGiven = TakeValue(&inv, "--date", &dateText);
  double year = 0.0, height = 0.0;
  GeoStatus status = geo::DecimalYearOfText(dateText, &year);
  if (!status.ok()) {
    if (dateGiven) return UsageError("declination: --date '" + dateText + "': " + GeoText(status));
    return Failure("declination: the clock's date '" + dateText + "' is unreadable");
  }
  if (TakeValue(&inv, "--height", &heightText)) {
    const char* end = heightText.data() + heightText.size();
    const auto [ptr, ec] = std::from_chars(heightText.data(), end, height);
    // The whole text must be used up: "1.5km" stops at the k, so ptr is not end. from_chars also
    // reads "inf" and "nan" as numbers, hence the isfinite test. The model's own height limits are
    // not tested here; they come back as kHeightRange.
    if (ec != std::errc() || ptr != end || !std::isfinite(height)) {
      return UsageError("declination: --height must be kilometres above the ellipsoid, not '" +
                        heightText + "'");
    }
  }
  if (!inv.flags.empty()) return UsageError("declination: unknown option " + inv.flags[0]);
  if (inv.args.empty()) return UsageError("declination needs POINT");
  std::string text;
  // Operands are joined with one blank, so a point typed as two words reads the same as one quoted
  // argument.
  for (const std::string& a : inv.args) text += (text.empty() ? "" : " ") + a;
  geo::WrittenPoint written;
  status = geo::ParsePoint(text, &written);
  if (!status.ok()) return UsageError("declination: " + PointFault(text, status));

  // Where the point is, as WGS84 latitude and longitude and, with the
  // library's datum, on its grid. A bare pair that cannot be latitude and
  // longitude is the library's grid, in metres.
  const bool gridPair = written.plainPair && !geo::CouldBeLatLon(written);
  // A grid pair means nothing without its datum, so this stops the command. Latitude and longitude
  // go on without one and lose just the two grid lines.
  if (gridPair && !library.known) {
    return UsageError("declination: '" + text +
                      "' is a grid pair: pass the library's datum, --datum twd97 or --datum "
                      "twd67 (or set TESSARY_DATUM)");
  }
  geo::LatLon at{written.first, written.second};
  geo::GridPoint grid{written.first, written.second};
  // For a grid pair this stays kNone, since the point was given on the grid. It also stays kNone
  // when no datum is known, so the test further down must ask library.known as well.
  GeoStatus onGrid{GeoReason::kNone};
  if (gridPair) {
    status = geo::ToLatLon(grid, library.datum, library.zone, &at);
    if (!status.ok()) return Failure("declination: " + text + ": " + GeoText(status));
  } else if (library.known) {
    // A failure here does not end the command: the declination needs no grid, and the reason is
    // kept for the note printed later.
    onGrid = geo::ToGrid(at, library.datum, library.zone, &grid);
  }

  geo::MagneticField field;
  status = geo::MagneticFieldAt(at, height, year, &field);
  if (!status.ok()) {
    // The message names whichever input is to blame: the date when it is outside the model's
    // years, otherwise the point.
    const bool date = status.reason == GeoReason::kModelPeriod;
    return Failure("declination: " + (date ? dateText : text) + ": " + GeoText(status));
  }
  const std::string heightWords = Number(height);
  std::string out = "declination       " + Signed(field.declination, 2, "°") + "  (" +
                    Side(field.declination) + "; changes by " +
                    Signed(field.declinationPerYear, 2, "°") + " a year)\n";
  if (library.known && onGrid.ok()) {
    geo::GridMagnetic g;
    status = geo::GridMagneticAt(grid, library.datum, library.zone, height, year, &g);
    if (!status.ok()) return Failure("declination: " + text + ": " + GeoText(status));
    out += "grid convergence  " + Signed(g.convergence, 2, "°") + "  (grid north " +
           Side(g.convergence) + " of true north; " + GridName(library.datum, library.zone) +
           ")\n";
    // The mils are rounded to a whole number without a sign, because the side beside the degrees
    // already gives the direction.
    out += "grid-magnetic     " + Signed(g.angle, 2, "°") + "  (magnetic north " + Side(g.angle) +
           " of grid north, " + std::to_string(std::lround(std::fabs(geo::DegreesToMils(g.angle)))) +
           " mils)\n";
  }
  out += std::string(geo::kMagneticModelName) + " on " + dateText + ", height " + heightWords +
         " km\n";

  if (!library.known) {
    PrintError("tessary-cli: note: no grid convergence nor grid-magnetic angle without the "
               "library's datum (--datum twd97|twd67 or TESSARY_DATUM)\n");
  } else if (!onGrid.ok()) {
    PrintError("tessary-cli: note: no grid convergence nor grid-magnetic angle: " +
               GeoText(onGrid) + "\n");
  }
  if (field.zone != geo::CompassZone::kNormal) {
    // There are two steps of severity: blackout is a warning and any other zone but normal is a
    // note. The same flag picks the threshold quoted, so the number and the wording agree.
    const bool blackout = field.zone == geo::CompassZone::kBlackout;
    char strength[128];
    std::snprintf(strength, sizeof strength, "the horizontal field here is %.0f nT, under %.0f nT",
                  field.h, blackout ? geo::kBlackoutNanotesla : geo::kCautionNanotesla);
    PrintError(blackout ? "tessary-cli: warning: " + std::string(strength) +
                              ": the model's blackout zone near a magnetic pole, where a compass "
                              "is unreliable and the declination may be far off\n"
                        : "tessary-cli: note: " + std::string(strength) +
                              ": the model's caution zone, where a compass is less reliable\n");
  }
  // The notes above do not change the exit code; it depends on whether the result could be
  // printed.
  return Print(out) ? kExitOk : kExitFailed;
}

}  // namespace cli
