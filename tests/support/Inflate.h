// zlib's own inflate and PNG's row filters undone, as the judges of what
// the PDF writer deflates.
#pragma once

#include <string>

namespace testsupport {

// The zlib stream (header, data, Adler-32) inflated into *out: false when
// zlib finds it damaged, short or followed by more bytes.
bool Inflate(const std::string& zlibStream, std::string* out);

// The rows of a PNG-predicted image (a filter byte before each row of
// `bytes`), as a reader undoes them into *rows: false for a filter other
// than None and Up, the two the writer uses, or a partial row.
bool Unpredict(const std::string& filtered, size_t bytes, std::string* rows);

}  // namespace testsupport
