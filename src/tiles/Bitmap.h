// Writing a picture block as a 4-bit Windows bitmap file.
// Layout: docs/formats/bitmap.md.
#pragma once

#include <cstdint>

#include "tiles/BitmapInfo.h"

// Writes the 14-byte file header, then headerSize bytes from header, then
// pixelSize bytes from pixels, as the whole new content of path. Returns 1
// when every byte reached the file, 0 otherwise. The earlier file at path is
// replaced only on success (see platform::ReplaceFile); a length that does not
// fit the format's 32-bit size field is refused before anything is created.
int WriteBitmapFile(const char* path, const void* header, uint32_t headerSize, const void* pixels,
                    uint32_t pixelSize);

// Fills the 14-byte file header of a bitmap whose header part and pixel part
// have these sizes. Returns 0, out untouched, when the file's length would
// not fit the format's 32-bit size field.
int MakeBitmapFileHeader(uint32_t headerSize, uint64_t pixelSize, uint8_t (&out)[kFileHeaderSize]);
