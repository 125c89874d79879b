/*
 * Turns the sheet options of an Invocation into a print::PrintOptions and tells which of them take
 * a value. The options are gathered in a local object and copied to the caller only once every
 * value has passed its check, so the first bad value ends the parse with a message and leaves the
 * caller's options as they were.
 */
#include "cli/PrintOptions.h"

#include "print/PrintFile.h"

namespace cli {
namespace {

// --magnetic-lines is absent because it takes no value; TakePrintOptions reads it with TakeFlag
// instead.
constexpr std::string_view kValueOptions[] = {"--scale", "--paper", "--orientation", "--title",
                                              "--grid"};

}  // namespace

bool IsSheetOption(std::string_view option) {
  for (const std::string_view o : kValueOptions) {
    if (o == option) return true;
  }
  return false;
}

bool TakePrintOptions(Invocation* inv, print::PrintOptions* options, bool* given,
                      std::string* error) {
  print::PrintOptions o;
  std::string value;
  *given = false;
  if (TakeValue(inv, "--scale", &value)) {
    *given = true;
    // 1:25000 as the map's margin writes it, or the denominator alone.
    const std::string_view denominator =
        std::string_view(value).substr(value.compare(0, 2, "1:") == 0 ? 2 : 0);
    // Both "1:25000" and "25000" reach ParseInt32 as "25000"; a number that is no print scale is
    // refused just like text that is no number.
    if (!ParseInt32(std::string(denominator), &o.sheet.scale) ||
        !print::IsPrintScale(o.sheet.scale)) {
      *error = "--scale must be 1:N or N, N a whole number from " +
               std::to_string(print::kMinScale) + " to " + std::to_string(print::kMaxScale) +
               ", not '" + value + "'";
      return false;
    }
  }
  if (TakeValue(inv, "--paper", &value)) {
    *given = true;
    if (!print::PaperByName(value, &o.sheet.paper)) {
      *error = "--paper must be a4, a3 or letter, not '" + value + "'";
      return false;
    }
  }
  if (TakeValue(inv, "--orientation", &value)) {
    *given = true;
    if (!print::OrientationByName(value, &o.sheet.orientation)) {
      *error = "--orientation must be auto, portrait or landscape, not '" + value + "'";
      return false;
    }
  }
  if (TakeValue(inv, "--grid", &value)) {
    *given = true;
    const bool known = print::GridByName(value, &o.grid);
    if (!known) {
      *error = "--grid must be none, km or km,other, not '" + value + "'";
      return false;
    }
  }
  if (TakeValue(inv, "--title", &value)) {
    *given = true;
    o.sheet.title = value;
  }
  if (TakeFlag(inv, "--magnetic-lines")) {
    *given = true;
    o.magneticLines = true;
  }
  // Set even when no option was given, so *options is filled on every successful return.
  o.date = print::Today();
  *options = o;
  return true;
}

}  // namespace cli
