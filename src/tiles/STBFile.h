// One STB tile: its north-west corner in metres and a 1024 × 1024 picture in
// 16 colours, stored as 64 sub-tiles of 128 × 128. Layout: docs/formats/stb.md.
#pragma once

#include <cstdint>
#include <span>

#include "platform/Memory.h"
#include "platform/Reason.h"
#include "tiles/TileLayout.h"

class CSTBFile {
 public:
  CSTBFile();
  virtual ~CSTBFile();
  CSTBFile(const CSTBFile&) = delete;
  CSTBFile& operator=(const CSTBFile&) = delete;

  // Reads the file whole (bHeadOnly 0) or its first 96 bytes (non-zero) and
  // checks its length and header. Returns 1 when the tile is usable. After a
  // head-only load only m_fLeft and m_fTop may be used. On 0, *reason (may
  // be null) says which rule refused the file.
  int Load(const char* pszPath, int bHeadOnly, Reason* reason = nullptr);

  // The checks of Load on bytes already in memory: `bytes` is what was read
  // of a file whose whole length is fileLength, its first 96 bytes (or more)
  // for a head-only load, all of it otherwise. On 1 the object points into
  // `bytes`, which the caller keeps alive and unchanged while it uses the
  // tile; nothing is copied or allocated.
  int LoadBytes(std::span<const uint8_t> bytes, uint32_t fileLength, int bHeadOnly,
                Reason* reason = nullptr);

  // Assembles the 64 sub-tiles into one 1024 × 1024 picture block. On success
  // *mosaic owns it; on failure *mosaic is untouched. Needs a whole load.
  int BuildMosaic(platform::Block* mosaic) const;

  // Diagnostic dumps: each sub-tile as "<prefix>Topo_<k>.bmp" (k = 1..64), or
  // the mosaic as "<prefix>Topo.bmp". The prefix is used as it stands.
  int SaveTiles(const char* pszPrefix) const;
  int SaveMosaic(const char* pszPrefix) const;

  // Makes an all-zero canvas of width × height pixels that carries this tile's
  // header and palette. On success writes the block and its header and pixel
  // byte counts; on failure writes nothing. Refuses a negative size and one
  // whose bitmap file would not fit the format's 32-bit length.
  int CreateCanvas(int32_t width, int32_t height, platform::Block* canvas, uint32_t* headerSize,
                   uint32_t* pixelSize) const;

  // Puts the part of this tile that lies inside the map rectangle (west x,
  // north y, width w, height h, metres) into the canvas, pixel for pixel,
  // combining nibbles by OR. east and south are the tile's catalogued east and
  // south edges. Returns 0 only for a tile that was not loaded whole; it
  // allocates nothing, so it cannot fail for memory.
  // Defined with the map composition (src/compose/CopyToMap.cpp).
  int CopyToMap(uint8_t* canvas, int32_t x, int32_t y, int32_t w, int32_t h, float east,
                float south) const;

  float m_fLeft = 0;                       // west edge, metres, as stored in the file
  float m_fTop = 0;                        // north edge, metres, as stored in the file
  platform::Block m_pFileData;             // what Load read of the file
  const uint8_t* m_pInfoHeader = nullptr;  // file offset 8: info header and palette
  uint32_t m_nInfoSize = 0;                // 104
  const uint8_t* m_pTileBits = nullptr;    // file offset 112: sub-tile 0 (whole load only)
  uint32_t m_nTileBytes = 0;               // 8192
  uint32_t m_nTileCount = 0;               // 64

 private:
  bool LoadedWhole() const { return m_pTileBits != nullptr; }
  static int Refuse(Reason* out, Reason reason) {
    if (out) *out = reason;
    return 0;
  }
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
