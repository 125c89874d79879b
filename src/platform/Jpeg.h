// JPEG through the system's codec: libjpeg-turbo on POSIX, the Windows
// Imaging Component on Windows. Only what a map's images need: a baseline
// (sequential, Huffman-coded) file from 8-bit RGB, and the way back for
// checking it. docs/formats/kmz.md says where the files go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Reason.h"

namespace platform {

// Encodes width × height pixels, rows top first, 3 bytes each (red, green,
// blue), as a baseline JFIF file at quality 1–100 (the codecs' common
// scale: 100 the finest), colour not subsampled (4:4:4) where the codec
// allows. On success *out holds the file; on failure it is
// untouched and *reason (may be null) says why: kOutOfMemory, or
// kImageCodec when the codec refused or is missing.
bool EncodeJpeg(const uint8_t* rgb, int32_t width, int32_t height, int quality,
                std::vector<uint8_t>* out, Reason* reason = nullptr);

// Decodes a JPEG file into *rgb (rows top first, red, green, blue) and its
// size. On failure nothing is written (kImageCodec).
bool DecodeJpeg(const uint8_t* data, size_t size, std::vector<uint8_t>* rgb, int32_t* width,
                int32_t* height, Reason* reason = nullptr);

}  // namespace platform
