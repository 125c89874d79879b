#include "tiles/Bitmap.h"

#include <cstring>

#include "platform/Bytes.h"
#include "platform/File.h"
#include "tiles/BitmapInfo.h"
#include "tiles/STBFile.h"

// docs/formats/bitmap.md
int MakeBitmapFileHeader(uint32_t headerSize, uint64_t pixelSize, uint8_t (&out)[kFileHeaderSize]) {
  const uint64_t fileSize = uint64_t{kFileHeaderSize} + headerSize + pixelSize;
  if (fileSize > UINT32_MAX) return 0;  // bfSize could not say it
  out[0] = 'B';
  out[1] = 'M';
  platform::StoreLE32(out + 2, static_cast<uint32_t>(fileSize));
  platform::StoreLE16(out + 6, 0);
  platform::StoreLE16(out + 8, 0);
  platform::StoreLE32(out + 10, kFileHeaderSize + headerSize);
  return 1;
}

int WriteBitmapFile(const char* path, const void* header, uint32_t headerSize, const void* pixels,
                    uint32_t pixelSize) {
  uint8_t fileHeader[kFileHeaderSize];
  if (!MakeBitmapFileHeader(headerSize, pixelSize, fileHeader)) return 0;
  const platform::ConstBytes parts[] = {
      {fileHeader, sizeof fileHeader}, {header, headerSize}, {pixels, pixelSize}};
  return platform::ReplaceFile(path, parts) ? 1 : 0;
}

int CSTBFile::CreateCanvas(int32_t width, int32_t height, platform::Block* canvas, uint32_t* headerSize,
                           uint32_t* pixelSize) const {
  if (!LoadedWhole() || width < 0 || height < 0) return 0;
  // Sizes in 64 bits: the largest request must not wrap before it is refused.
  const uint64_t pixels = static_cast<uint64_t>(RowStride(width)) * static_cast<uint64_t>(height);
  if (kFileHeaderSize + m_nInfoSize + pixels > UINT32_MAX) return 0;
  const size_t size = m_nInfoSize + static_cast<size_t>(pixels);

  platform::Block block = platform::AllocateZeroedBlock(size);
  if (!block) return 0;
  std::memcpy(block.get(), m_pInfoHeader, m_nInfoSize);
  SetInfoWidth(block.get(), width);
  SetInfoHeight(block.get(), height);
  *canvas = std::move(block);
  *headerSize = m_nInfoSize;
  *pixelSize = static_cast<uint32_t>(pixels);
  return 1;
}
