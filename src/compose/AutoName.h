// The output name the dialog's auto-name command builds from the rectangle.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Replaces the file name of pszPath by "%03d%dK%04d%dK" of x / 1000, w,
// y / 1000 and h (x and y in metres, w and h as typed, in kilometres),
// keeping the drive, the folder and the last extension. Returns 0, leaving
// *result untouched, beyond the folder, extension or path limit
// (platform/Path.h).
int BuildAutoName(std::string_view path, int32_t x, int32_t y, int32_t w, int32_t h,
                  std::string* result);
