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

}  // namespace testsupport
