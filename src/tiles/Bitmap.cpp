/*
 * Puts a 14-byte file header in front of a ready info header and pixel block and hands the three
 * to ReplaceFile as one file's content.
 */
#include "tiles/Bitmap.h"

#include <cstring>

#include "platform/Bytes.h"
#include "platform/File.h"
#include "tiles/BitmapInfo.h"

// docs/formats/bitmap.md
int MakeBitmapFileHeader(uint32_t headerSize, uint64_t pixelSize, uint8_t (&out)[kFileHeaderSize]) {
  // Summed in 64 bits so that an oversized picture is caught instead of wrapping; a sub-tile gives
  // 14 + 104 + 8192 = 8310.
  const uint64_t fileSize = uint64_t{kFileHeaderSize} + headerSize + pixelSize;
  if (fileSize > UINT32_MAX) return 0;  // bfSize could not say it
  out[0] = 'B';
  out[1] = 'M';
  platform::StoreLE32(out + 2, static_cast<uint32_t>(fileSize));
  platform::StoreLE16(out + 6, 0);
  platform::StoreLE16(out + 8, 0);
  // Where the pixels start: 14 + 104 = 118 for a picture block.
  platform::StoreLE32(out + 10, kFileHeaderSize + headerSize);
  return 1;
}

int WriteBitmapFile(const char* path, const void* header, uint32_t headerSize, const void* pixels,
                    uint32_t pixelSize, Reason* reason) {
  uint8_t fileHeader[kFileHeaderSize];
  if (!MakeBitmapFileHeader(headerSize, pixelSize, fileHeader)) {
    if (reason) *reason = Reason::kMapTooLarge;
    return 0;
  }
  const platform::ConstBytes parts[] = {
      {fileHeader, sizeof fileHeader}, {header, headerSize}, {pixels, pixelSize}};
  return platform::ReplaceFile(path, parts, platform::Flush::kNone, reason) ? 1 : 0;
}
