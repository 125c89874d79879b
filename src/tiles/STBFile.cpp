#include "tiles/STBFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/File.h"
#include "platform/FilePrimitives.h"
#include "platform/Path.h"
#include "tiles/Bitmap.h"
#include "tiles/BitmapInfo.h"

namespace {

// Everything read from a tile's head: corner, info header, all 16 palette entries.
constexpr uint32_t kHeadWithPalette = kSTBInfoOffset + kInfoSize;
static_assert(kHeadWithPalette == kSTBTileOffset);

int Fail(Reason* reason, Reason why) {
  if (reason) *reason = why;
  return 0;
}

int CheckLength(uint32_t fileLength, Reason* reason) {
  if (fileLength < kSTBFileLength) return Fail(reason, Reason::kTileTooShort);
  if (fileLength > kSTBFileLength) return Fail(reason, Reason::kTileTooLong);
  return 1;
}

// Opens an existing file and measures it: the first rules of every read.
int OpenMeasured(const char* pszPath, platform::File* file, uint32_t* length, Reason* reason) {
  platform::File opened;
  uint64_t n = 0;
  if (!platform::OpenForRead(pszPath, &opened, &n)) return Fail(reason, Reason::kFileUnreadable);
  // Every length the tool handles is a 32-bit quantity: a truncated one
  // would let a huge file pass for a small one.
  if (n > UINT32_MAX) return Fail(reason, Reason::kFileTooLarge);
  if (n == 0) return Fail(reason, Reason::kFileEmpty);
  *file = std::move(opened);
  *length = static_cast<uint32_t>(n);
  return 1;
}

int ReadFile(const char* pszPath, platform::Block* buffer, const uint32_t* headCount,
             uint32_t* fileLength, Reason* reason) {
  platform::File file;
  uint32_t length = 0;
  if (!OpenMeasured(pszPath, &file, &length, reason)) return 0;
  const uint32_t want = headCount ? *headCount : length;
  platform::Block data =
      headCount ? platform::AllocateZeroedBlock(want) : platform::AllocateBlock(want);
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
  m_held = {0, 0, 0, 0};
  m_pData = nullptr;
  m_file = platform::File();
  const int read = bHeadOnly ? ReadFileHead(pszPath, &m_pFileData, kSTBHeadLength, &length, &why)
                             : ReadWholeFile(pszPath, &m_pFileData, &length, &why);
  if (!read) {
    m_pFileData.reset();
    return Fail(reason, why);
  }
  return LoadBytes({m_pFileData.get(), bHeadOnly ? kSTBHeadLength : length}, length, bHeadOnly,
                   reason);
}

int CSTBFile::LoadBytes(std::span<const uint8_t> bytes, uint32_t fileLength, int bHeadOnly,
                        Reason* reason) {
  m_held = {0, 0, 0, 0};
  m_pData = nullptr;
  if (!CheckLength(fileLength, reason)) return 0;
  // The caller's block must hold what a read of that file would have given.
  if (bytes.size() < (bHeadOnly ? kSTBHeadLength : kSTBFileLength))
    return Fail(reason, Reason::kTileTooShort);
  m_nPictureFrom = 0;
  if (!CheckHeader(bytes.data(), reason)) return 0;
  // The sub-tiles are in memory only after a whole read.
  if (!bHeadOnly) m_held = {0, kMosaicSize, 0, kMosaicSize};
  return 1;
}

int CSTBFile::CheckHeader(const uint8_t* data, Reason* reason) {
  // Left and Top change even when a rule below then refuses the tile, so the corner counts only
  // after a success.
  m_fLeft = platform::LoadLEFloat(data);
  m_fTop = platform::LoadLEFloat(data + 4);
  const uint8_t* info = data + kSTBInfoOffset;
  if (InfoSizeField(info) != 40) return Fail(reason, Reason::kTileInfoSize);
  // The stored header describes one 128 × 128 sub-tile, not the whole picture; BuildMosaic puts
  // the full size into its copy.
  if (InfoWidth(info) != kSubTileSize) return Fail(reason, Reason::kTileWidth);
  if (InfoHeight(info) != kSubTileSize) return Fail(reason, Reason::kTileHeight);
  m_pData = data;
  return 1;
}

int CSTBFile::GrowPartBuffer(int32_t bands, Reason* reason) {
  if (m_pPartBlock && bands <= m_nPartBands) return 1;
  // Reused for every tile after: a map touches the pages of its largest
  // part. The head starts a page, so that every byte read lands as far into
  // the buffer's page as it lies into the file's: the system's copy runs at a
  // fraction of its speed when bytes land just past that place
  // (platform/Memory.h), as they did 16 bytes into a heap block (a 512 KiB
  // part in 220 µs, not 50).
  const size_t bytes = kSTBTileOffset + static_cast<size_t>(bands) * kSubTileBandBytes;
  platform::PageAlignedBlock block(static_cast<uint8_t*>(platform::AllocatePageAligned(bytes)));
  if (!block) return Fail(reason, Reason::kOutOfMemory);
  if (m_pPartBlock) std::memcpy(block.get(), m_pPartBlock.get(), kHeadWithPalette);
  if (m_pData && m_pData == m_pPartBlock.get()) m_pData = block.get();
  m_pPartBlock = std::move(block);
  m_nPartBands = bands;
  m_nPartBacked = 0;
  return 1;
}

int CSTBFile::OpenPart(const char* pszPath, Reason* reason) {
  m_held = {0, 0, 0, 0};
  m_pData = nullptr;
  m_nPictureFrom = 0;
  m_file = platform::File();
  platform::File file;
  uint32_t length = 0;
  if (!OpenMeasured(pszPath, &file, &length, reason)) return 0;
  if (!GrowPartBuffer(1, reason)) return 0;
  if (!CheckLength(length, reason)) return 0;
  platform::IoError error = platform::IoError::kOther;
  if (!platform::CurrentFilePrimitives().ReadAt(file, 0, m_pPartBlock.get(), kHeadWithPalette,
                                                &error)) {
    return Fail(reason, Reason::kFileUnreadable);
  }
  if (!CheckHeader(m_pPartBlock.get(), reason)) return 0;
  m_file = std::move(file);
  return 1;
}

int CSTBFile::ReadPart(const TilePart& part, Reason* reason) {
  if (!m_file.IsOpen() || !m_pData) return Fail(reason, Reason::kFileUnreadable);
  m_held = {0, 0, 0, 0};
  const int32_t x0 = std::max(part.x0, 0), x1 = std::min(part.x1, kMosaicSize);
  const int32_t y0 = std::max(part.y0, 0), y1 = std::min(part.y1, kMosaicSize);
  if (x0 >= x1 || y0 >= y1) return 1;
  const int32_t c0 = x0 / kSubTileSize, c1 = (x1 - 1) / kSubTileSize + 1;
  const int32_t b0 = y0 / kSubTileSize, b1 = (y1 - 1) / kSubTileSize + 1;
  if (!GrowPartBuffer(b1 - b0, reason)) return 0;
  m_nPictureFrom = static_cast<uint32_t>(b0) * kSubTileBandBytes;
  // Each band of sub-tiles holds the part's rows as one run of bytes: from
  // the southernmost row of the western sub-tile to the northernmost of the
  // eastern one. Runs of neighbouring bands that touch are read as one. The
  // first band's bytes go right after the head.
  uint32_t runBegin = 0, runEnd = 0;
  platform::FilePrimitives& files = platform::CurrentFilePrimitives();
  auto readRun = [&]() {
    const size_t n = runEnd - runBegin;
    if (n == 0) return true;
    uint8_t* into = m_pPartBlock.get() + kSTBTileOffset + (runBegin - m_nPictureFrom);
    // Pages an earlier part was read into are backed already.
    const size_t end = static_cast<size_t>(into - m_pPartBlock.get()) + n;
    if (end > m_nPartBacked) {
      platform::Prefault(m_pPartBlock.get() + m_nPartBacked, end - m_nPartBacked);
      m_nPartBacked = end;
    }
    platform::IoError error = platform::IoError::kOther;
    return files.ReadAt(m_file, uint64_t{kSTBTileOffset} + runBegin, into, n, &error);
  };
  for (int32_t top = y0; top < y1;) {
    const int32_t end = std::min(y1, (top / kSubTileSize + 1) * kSubTileSize);
    const uint32_t begin = SubTileRowOffset(c0, end - 1);
    const uint32_t stop = SubTileRowOffset(c1 - 1, top) + kSubTileRowBytes;
    if (begin != runEnd) {
      if (!readRun()) return Fail(reason, Reason::kFileUnreadable);
      runBegin = begin;
    }
    runEnd = stop;
    top = end;
  }
  if (!readRun()) return Fail(reason, Reason::kFileUnreadable);
  m_held = {c0 * kSubTileSize, c1 * kSubTileSize, y0, y1};
  return 1;
}

bool CSTBFile::Holds(const TilePart& part) const {
  if (!m_pData) return false;
  if (part.Empty()) return true;
  return part.x0 >= m_held.x0 && part.x1 <= m_held.x1 && part.y0 >= m_held.y0 &&
         part.y1 <= m_held.y1;
}

const uint8_t* CSTBFile::PictureRow(int32_t column, int32_t row) const {
  const int32_t x = column * kSubTileSize;
  if (!Holds({x, x + kSubTileSize, row, row + 1})) return nullptr;
  return TileBits() + (SubTileRowOffset(column, row) - m_nPictureFrom);
}

int CSTBFile::BuildMosaic(platform::Block* mosaic) const {
  if (!HoldsWhole()) return 0;
  platform::Block block = platform::AllocateBlock(size_t{kInfoSize} + kSTBPixelBytes);
  if (!block) return 0;
  uint8_t* info = block.get();
  std::memcpy(info, InfoHeader(), kInfoSize);
  SetInfoWidth(info, kMosaicSize);
  SetInfoHeight(info, kMosaicSize);

  // The mosaic is stored bottom-up: picture row 0, the northern edge, is its
  // last row.
  constexpr size_t kMosaicRow = kMosaicSize / 2;
  uint8_t* pixels = info + kInfoSize;
  for (int32_t row = 0; row < kMosaicSize; ++row) {
    // Row 0 goes to byte 1023 × 512 = 523776 and row 1023 to byte 0.
    uint8_t* out = pixels + static_cast<size_t>(kMosaicSize - 1 - row) * kMosaicRow;
    for (int32_t c = 0; c < kSubTilesAcross; ++c) {
      std::memcpy(out + static_cast<size_t>(c) * kSubTileRowBytes, PictureRow(c, row),
                  kSubTileRowBytes);
    }
  }
  *mosaic = std::move(block);
  return 1;
}

std::string DumpFileName(int32_t number) {
  return number < kDumpFiles - 1 ? "Topo_" + std::to_string(number + 1) + ".bmp" : "Topo.bmp";
}

Reason CSTBFile::SaveDumpFile(int32_t number, const std::string& path) const {
  if (!HoldsWhole() || number < 0 || number >= kDumpFiles) return Reason::kFileUnreadable;
  if (path.size() > platform::kMaxPathBytes) return Reason::kPathTooLong;
  const uint8_t* header = InfoHeader();
  const uint8_t* pixels = TileBits() + size_t{kSubTileBytes} * static_cast<size_t>(number);
  uint32_t pixelBytes = kSubTileBytes;
  platform::Block mosaic;
  if (number == kDumpFiles - 1) {
    // The tile is whole in memory, so only the allocation can fail.
    if (!BuildMosaic(&mosaic)) return Reason::kOutOfMemory;
    header = mosaic.get();
    pixels = mosaic.get() + kInfoSize;
    pixelBytes = kSTBPixelBytes;
  }
  Reason why = Reason::kWriteFailed;
  return WriteBitmapFile(path.c_str(), header, kInfoSize, pixels, pixelBytes, &why) ? Reason::kNone
                                                                                    : why;
}

int CSTBFile::SaveTiles(const char* pszPrefix) const {
  for (int32_t k = 0; k < kDumpFiles - 1; ++k) {
    // The prefix is joined without a separator, so one that names a folder must end in its own.
    // Files written before a failure stay.
    if (SaveDumpFile(k, pszPrefix + DumpFileName(k)) != Reason::kNone) return 0;
  }
  return 1;
}

int CSTBFile::SaveMosaic(const char* pszPrefix) const {
  return SaveDumpFile(kDumpFiles - 1, pszPrefix + DumpFileName(kDumpFiles - 1)) == Reason::kNone;
}
