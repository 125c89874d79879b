// A picture as an RGB PNG file (8 bits a channel, no alpha, no interlace),
// what `tessary-cli view` writes: docs/formats/png.md, "The map window's picture".
#pragma once

#include "platform/Reason.h"
#include "view/PixelBuffer.h"

namespace view {

// Replaces the file at path with the picture (platform::FileReplacement:
// the earlier file stays whole on failure). Rows are filtered with "Up"
// (the first with "None") and deflated by zlib (level 1, runs only: Z_RLE), so
// that one picture gives the same bytes on every system. On false *reason
// (may be null) says why.
bool WriteRgbPng(const char* path, const PixelBuffer& picture, Reason* reason = nullptr);

}  // namespace view
