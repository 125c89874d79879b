/*
 * Turns paths, grid names and the clock into what a print needs, and refuses options that
 * contradict each other. One table translates grid names in both directions, and no state is kept
 * between calls.
 */
#include "print/PrintFile.h"

#include <chrono>
#include <cstdio>

#include "platform/Text.h"

namespace print {

bool IsPdfPath(std::string_view path) {
  if (path.size() < 4) return false;
  return platform::EqualsNoCase(path.substr(path.size() - 4), ".pdf");
}

namespace {

// Searched from the top, so order matters: kWithOther is read from either name but given back as
// "both".
constexpr struct {
  GridLines grid;
  const char* name;
} kGrids[] = {
    {GridLines::kNone, "none"},
    {GridLines::kKilometres, "km"},
    {GridLines::kWithOther, "both"},
    {GridLines::kWithOther, "km,other"},
};

}  // namespace

bool GridByName(std::string_view name, GridLines* grid) {
  for (const auto& entry : kGrids) {
    if (platform::EqualsNoCase(name, entry.name)) {
      *grid = entry.grid;
      return true;
    }
  }
  return false;
}

const char* GridName(GridLines grid) {
  for (const auto& entry : kGrids) {
    if (entry.grid == grid) return entry.name;
  }
  return "km";
}

int CheckPrintOptions(const PrintOptions& o, Reason* reason) {
  auto fail = [reason](Reason why) {
    if (reason) *reason = why;
    return 0;
  };
  const bool other = o.grid == GridLines::kWithOther;
  if (other && !o.datumKnown) return fail(Reason::kDatumNeeded);
  // Tested before the other grid's zone: a TWD67 library outside zone 121 with both grids gives
  // kDatumZone, not kNoOtherGrid.
  if (o.datumKnown && o.datum == geo::Datum::kTwd67 && o.zone != geo::kZone121) {
    return fail(Reason::kDatumZone);
  }
  if (other && o.zone != geo::kZone121) return fail(Reason::kNoOtherGrid);
  if (o.magneticLines && !o.datumKnown) return fail(Reason::kMagneticNeedsDatum);
  return 1;
}

std::string Today() {
  // Flooring to whole days leaves a calendar date in UTC, since no time zone is applied.
  const auto days = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  const std::chrono::year_month_day date(days);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

}  // namespace print
