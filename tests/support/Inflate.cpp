/*
 * Turns deflated, row-filtered data back into plain rows in two separate steps, Inflate first and
 * Unpredict on its result. Both build their result aside and leave the caller's string untouched
 * on failure.
 */
#include "support/Inflate.h"

#include <zlib.h>

namespace testsupport {

bool Inflate(const std::string& zlibStream, std::string* out) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return false;
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zlibStream.data()));
  zs.avail_in = static_cast<uInt>(zlibStream.size());
  std::string inflated;
  char buffer[1 << 16];
  int rc = Z_OK;
  // A stream cut short ends the loop too: with no input left and no progress made, inflate returns
  // Z_BUF_ERROR.
  while (rc == Z_OK) {
    zs.next_out = reinterpret_cast<Bytef*>(buffer);
    zs.avail_out = sizeof buffer;
    rc = inflate(&zs, Z_NO_FLUSH);
    inflated.append(buffer, sizeof buffer - zs.avail_out);
  }
  const bool whole = rc == Z_STREAM_END && zs.avail_in == 0;
  inflateEnd(&zs);
  if (whole) *out = std::move(inflated);
  return whole;
}

bool Unpredict(const std::string& filtered, size_t bytes, std::string* rows) {
  if (filtered.size() % (bytes + 1) != 0) return false;
  std::string out;
  for (size_t at = 0; at < filtered.size(); at += bytes + 1) {
    const char type = filtered[at];
    if (type != 0 && type != 2) return false;
    // Up takes the row above, zeros above the first.
    const size_t above = out.size() - (out.empty() ? 0 : bytes);
    for (size_t i = 0; i < bytes; ++i) {
      // In the first row above is 0 and out holds i bytes, so out[i] is the string's terminating
      // zero.
      const char up = type == 2 && !out.empty() ? out[above + i] : 0;
      out += static_cast<char>(filtered[at + 1 + i] + up);
    }
  }
  *rows = std::move(out);
  return true;
}

}  // namespace testsupport
