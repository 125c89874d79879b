/*
 * Tests an output path's ending and formats the current UTC date.
 */
#include "print/PrintFile.h"

#include <chrono>
#include <cstdio>

#include "platform/Text.h"

namespace print {

bool IsPdfPath(std::string_view path) {
  // Without this, size() - 4 would wrap around for a shorter path.
  if (path.size() < 4) return false;
  return platform::EqualsNoCase(path.substr(path.size() - 4), ".pdf");
}

std::string Today() {
  // Flooring to whole days drops the time, as year_month_day requires.
  const auto days = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  const std::chrono::year_month_day date(days);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

}  // namespace print
