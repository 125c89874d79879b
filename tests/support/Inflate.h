// zlib's own inflate, as the judge of what the PDF writer deflates.
#pragma once

#include <string>

namespace testsupport {

// The zlib stream (header, data, Adler-32) inflated into *out: false when
// zlib finds it damaged, short or followed by more bytes.
bool Inflate(const std::string& zlibStream, std::string* out);

}  // namespace testsupport
