// One STB tile: its north-west corner in metres and a 1024 × 1024 picture in
// 16 colours, stored as 64 sub-tiles of 128 × 128. Layout: docs/formats/stb.md.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/File.h"
#include "platform/Memory.h"
#include "platform/Reason.h"
#include "tiles/TileLayout.h"

// Picture pixels [x0, x1) × [y0, y1) of a tile, row 0 at its northern edge.
struct TilePart {
  int32_t x0, x1, y0, y1;
  bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

// The dump's files in the order they are written: Topo_1.bmp to Topo_64.bmp
// (sub-tile k + 1; sub-tile 0 is the north-west corner), then Topo.bmp, the
// mosaic.
inline constexpr int32_t kDumpFiles = kSubTilesAcross * kSubTilesAcross + 1;
std::string DumpFileName(int32_t number);

class CSTBFile {
 public:
  CSTBFile();
  virtual ~CSTBFile();
  CSTBFile(const CSTBFile&) = delete;
  CSTBFile& operator=(const CSTBFile&) = delete;

  // Reads the file whole (bHeadOnly 0) or its first 96 bytes (non-zero) and
  // checks its length and header. Returns 1 when the tile is usable. After a
  // head-only load only the corner may be used. On 0, *reason (may be null)
  // says which rule refused the file.
  int Load(const char* pszPath, int bHeadOnly, Reason* reason = nullptr);

  // The checks of Load on bytes already in memory: `bytes` is what was read
  // of a file whose whole length is fileLength, its first 96 bytes (or more)
  // for a head-only load, all of it otherwise. On 1 the object points into
  // `bytes`, which the caller keeps alive and unchanged while it uses the
  // tile; nothing is copied or allocated.
  int LoadBytes(std::span<const uint8_t> bytes, uint32_t fileLength, int bHeadOnly,
                Reason* reason = nullptr);

  // The load of map generation, which reads only what a map needs, in
  // steps. OpenPart opens the file, reads its head (corner, info header and
  // all 16 palette entries) and checks the file as Load does, with the same
  // reasons; each ReadPart then reads the sub-tile rows that hold `part`,
  // in place of the part read before; EndPart lets the file go (as does the
  // next OpenPart). All read into one buffer that the object keeps from one
  // file to the next and that grows to the largest part's bands of
  // sub-tiles; every part's first band lies right after the head, so that
  // the parts of one tile after another reuse the same memory. The reads go
  // through the file primitives in use (platform/FilePrimitives.h), where a
  // test can make one fail. After ReadPart, PictureRow serves that part. On
  // 0, *reason says why.
  int OpenPart(const char* pszPath, Reason* reason = nullptr);
  int ReadPart(const TilePart& part, Reason* reason = nullptr);
  void EndPart() { m_file = platform::File(); }

  // The corner, in metres, as stored in the file; after any successful load.
  float Left() const { return m_fLeft; }
  float Top() const { return m_fTop; }
  // The info header and palette (kInfoSize bytes, tiles/BitmapInfo.h), once
  // loaded whole or through OpenPart; a head-only load holds only the first
  // 12 palette entries.
  const uint8_t* InfoHeader() const { return m_pData ? m_pData + kSTBInfoOffset : nullptr; }
  // The 64 bytes of picture row `row` (0 north) in sub-tile column `column`
  // (0 west): pixels 128 × column to 128 × column + 127. Null when that row
  // is not in memory.
  const uint8_t* PictureRow(int32_t column, int32_t row) const;
  // Whether every pixel of `part` is in memory.
  bool Holds(const TilePart& part) const;

  // Assembles the 64 sub-tiles into one 1024 × 1024 picture block. On success
  // *mosaic owns it; on failure *mosaic is untouched. Needs a whole load.
  int BuildMosaic(platform::Block* mosaic) const;

  // Diagnostic dumps: each sub-tile as "<prefix>Topo_<k>.bmp" (k = 1..64), or
  // the mosaic as "<prefix>Topo.bmp". The prefix is used as it stands. Need a
  // whole load.
  int SaveTiles(const char* pszPrefix) const;
  int SaveMosaic(const char* pszPrefix) const;
  // One file of the dump: number k < kDumpFiles - 1 is sub-tile k as it lies
  // in the file, under the tile's own header; the last is the mosaic. A path
  // longer than a path may be is refused, never cut short. kNone when it was
  // written, else why not. Needs a whole load.
  Reason SaveDumpFile(int32_t number, const std::string& path) const;

 private:
  // The header rules on a file's first 96 bytes or more; on 1 the tile's
  // offsets count from data.
  int CheckHeader(const uint8_t* data, Reason* reason);
  const uint8_t* TileBits() const { return m_pData + kSTBTileOffset; }
  // Makes room for bands bands of sub-tiles after the head, keeping it.
  int GrowPartBuffer(int32_t bands, Reason* reason);
  bool HoldsWhole() const { return Holds({0, kMosaicSize, 0, kMosaicSize}); }

  float m_fLeft = 0;            // west edge, metres
  float m_fTop = 0;             // north edge, metres
  platform::Block m_pFileData;  // what Load read of the file, at the file's own offsets
  // OpenPart's buffer, kept from one file to the next: the head, then
  // m_nPartBands bands of sub-tiles.
  platform::PageAlignedBlock m_pPartBlock;
  int32_t m_nPartBands = 0;
  size_t m_nPartBacked = 0;  // its first bytes that a read has backed with memory
  const uint8_t* m_pData = nullptr;  // the head: in one of those, or in LoadBytes' block
  // The picture's bytes from this offset (counted from the first sub-tile)
  // on follow the head: 0 after a whole load, a band's start after ReadPart.
  uint32_t m_nPictureFrom = 0;
  TilePart m_held = {0, 0, 0, 0};  // the part of the picture in memory
  platform::File m_file;           // OpenPart's file, until EndPart or the next OpenPart
};

// Read the first `count` bytes, or all, of an existing regular file into a new
// buffer, and report the file's whole length. A file shorter than `count`
// still reads (the rest of the buffer is zero); an empty file, a length that
// does not fit 32 bits and a whole read that comes up short all fail. The out
// parameters are written only on success; *reason (may be null) only on failure.
int ReadFileHead(const char* pszPath, platform::Block* buffer, uint32_t count, uint32_t* fileLength,
                 Reason* reason = nullptr);
int ReadWholeFile(const char* pszPath, platform::Block* buffer, uint32_t* fileLength,
                  Reason* reason = nullptr);
