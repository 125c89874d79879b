#include "tiles/STBFile.h"

#include <cstdio>
#include <cstring>

#include "platform/File.h"
#include "platform/Path.h"
#include "tiles/Bitmap.h"
#include "tiles/BitmapInfo.h"

namespace {

int Fail(Reason* reason, Reason why) {
  if (reason) *reason = why;
  return 0;
}

int ReadFile(const char* pszPath, platform::Block* buffer, const uint32_t* headCount,
             uint32_t* fileLength, Reason* reason) {
  platform::File file;
  if (!platform::OpenForRead(pszPath, &file)) return Fail(reason, Reason::kFileUnreadable);
  uint32_t length = 0;
  if (!platform::FileLength32(file, &length)) return Fail(reason, Reason::kFileTooLarge);
  if (length == 0) return Fail(reason, Reason::kFileEmpty);
  const uint32_t want = headCount ? *headCount : length;
  platform::Block data = headCount ? platform::AllocateZeroedBlock(want) : platform::AllocateBlock(want);
  if (!data) return Fail(reason, Reason::kOutOfMemory);
  size_t got = 0;
  if (!platform::ReadFully(file, data.get(), want, &got))
    return Fail(reason, Reason::kFileUnreadable);
  // A whole read must deliver the length it allocated for: a file that shrank
  // after it was measured would otherwise leave bytes never written.
  if (!headCount && got != want) return Fail(reason, Reason::kFileUnreadable);
  *buffer = std::move(data);
  *fileLength = length;
  return 1;
}

}  // namespace

int ReadFileHead(const char* pszPath, platform::Block* buffer, uint32_t count, uint32_t* fileLength,
                 Reason* reason) {
  return ReadFile(pszPath, buffer, &count, fileLength, reason);
}

int ReadWholeFile(const char* pszPath, platform::Block* buffer, uint32_t* fileLength,
                  Reason* reason) {
  return ReadFile(pszPath, buffer, nullptr, fileLength, reason);
}

CSTBFile::CSTBFile() = default;
CSTBFile::~CSTBFile() = default;

int CSTBFile::Load(const char* pszPath, int bHeadOnly, Reason* reason) {
  uint32_t length = 0;
  Reason why = Reason::kNone;
  const int read = bHeadOnly ? ReadFileHead(pszPath, &m_pFileData, kSTBHeadLength, &length, &why)
                             : ReadWholeFile(pszPath, &m_pFileData, &length, &why);
  m_pTileBits = nullptr;
  if (!read) return Refuse(reason, why);
  return LoadBytes({m_pFileData.get(), bHeadOnly ? kSTBHeadLength : length}, length, bHeadOnly,
                   reason);
}

int CSTBFile::LoadBytes(std::span<const uint8_t> bytes, uint32_t fileLength, int bHeadOnly,
                        Reason* reason) {
  m_pTileBits = nullptr;
  if (fileLength < kSTBFileLength) return Refuse(reason, Reason::kTileTooShort);
  if (fileLength > kSTBFileLength) return Refuse(reason, Reason::kTileTooLong);
  // The caller's block must hold what a read of that file would have given.
  if (bytes.size() < (bHeadOnly ? kSTBHeadLength : kSTBFileLength))
    return Refuse(reason, Reason::kTileTooShort);

  const uint8_t* data = bytes.data();
  m_fLeft = platform::LoadLEFloat(data);
  m_fTop = platform::LoadLEFloat(data + 4);
  m_pInfoHeader = data + kSTBInfoOffset;
  if (InfoSizeField(m_pInfoHeader) != 40) return Refuse(reason, Reason::kTileInfoSize);
  if (InfoWidth(m_pInfoHeader) != kSubTileSize) return Refuse(reason, Reason::kTileWidth);
  if (InfoHeight(m_pInfoHeader) != kSubTileSize) return Refuse(reason, Reason::kTileHeight);

  m_nInfoSize = kInfoSize;
  m_nTileBytes = static_cast<uint32_t>(InfoWidth(m_pInfoHeader) * InfoHeight(m_pInfoHeader) / 2);
  m_nTileCount = kSTBPixelBytes / m_nTileBytes;
  // The sub-tiles are in memory only after a whole read.
  if (!bHeadOnly) m_pTileBits = data + kSTBTileOffset;
  return 1;
}

int CSTBFile::BuildMosaic(platform::Block* mosaic) const {
  if (!LoadedWhole()) return 0;
  platform::Block block = platform::AllocateBlock(size_t{m_nInfoSize} + size_t{m_nTileBytes} * m_nTileCount);
  if (!block) return 0;
  uint8_t* info = block.get();
  std::memcpy(info, m_pInfoHeader, m_nInfoSize);
  const int32_t tileWidth = InfoWidth(m_pInfoHeader);
  const int32_t tileHeight = InfoHeight(m_pInfoHeader);
  const int32_t bands = static_cast<int32_t>(m_nTileCount / 8);
  SetInfoWidth(info, tileWidth * 8);
  SetInfoHeight(info, tileHeight * bands);

  // Sub-tile rows keep their bottom-up order; only the bands turn over, so
  // the file's northern band becomes the top of the bottom-up mosaic.
  const size_t tileRow = static_cast<size_t>(tileWidth / 2);
  const size_t mosaicRow = tileRow * 8;
  uint8_t* pixels = info + m_nInfoSize;
  for (int32_t c = 0; c < 8; ++c) {
    for (int32_t r = 0; r < bands; ++r) {
      const uint8_t* tile = m_pTileBits + static_cast<size_t>(c + 8 * r) * m_nTileBytes;
      for (int32_t j = 0; j < tileHeight; ++j) {
        const size_t row = static_cast<size_t>((bands - 1 - r) * tileHeight + j);
        std::memcpy(pixels + row * mosaicRow + tileRow * static_cast<size_t>(c), tile + tileRow * static_cast<size_t>(j),
                    tileRow);
      }
    }
  }
  *mosaic = std::move(block);
  return 1;
}

int CSTBFile::SaveTiles(const char* pszPrefix) const {
  if (!LoadedWhole()) return 0;
  for (uint32_t k = 0; k < m_nTileCount; ++k) {
    char name[platform::kPathFieldBytes];
    const int n = std::snprintf(name, sizeof name, "%sTopo_%u.bmp", pszPrefix, k + 1);
    // A name that would not fit a path is refused, never truncated.
    if (n < 0 || static_cast<size_t>(n) > platform::kMaxPathBytes) return 0;
    if (!WriteBitmapFile(name, m_pInfoHeader, m_nInfoSize, m_pTileBits + size_t{k} * m_nTileBytes,
                         m_nTileBytes)) {
      return 0;
    }
  }
  return 1;
}

int CSTBFile::SaveMosaic(const char* pszPrefix) const {
  platform::Block mosaic;
  if (!BuildMosaic(&mosaic)) return 0;
  char name[platform::kPathFieldBytes];
  const int n = std::snprintf(name, sizeof name, "%sTopo.bmp", pszPrefix);
  if (n < 0 || static_cast<size_t>(n) > platform::kMaxPathBytes) return 0;
  return WriteBitmapFile(name, mosaic.get(), m_nInfoSize, mosaic.get() + m_nInfoSize,
                         m_nTileBytes * m_nTileCount);
}
