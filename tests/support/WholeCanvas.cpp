/*
 * Holds a whole map in one block and feeds it to the band transfer as a single band covering every
 * row. CreateCanvas comes first: CopyToMap takes the map's size from the header written there.
 */
#include "support/WholeCanvas.h"

#include <cstring>

#include "compose/Transfer.h"
#include "tiles/BitmapInfo.h"

namespace testsupport {

namespace {
const TilePart kWholePicture = {0, kMosaicSize, 0, kMosaicSize};
}  // namespace

int CreateCanvas(const CSTBFile& tile, int32_t width, int32_t height, platform::Block* canvas,
                 uint32_t* headerSize, uint32_t* pixelSize) {
  if (!tile.Holds(kWholePicture) || width < 0 || height < 0) return 0;
  // Sizes in 64 bits: the largest request must not wrap before it is refused.
  const uint64_t pixels = static_cast<uint64_t>(RowStride(width)) * static_cast<uint64_t>(height);
  // The limit counts the file header, though the block leaves it out.
  if (kFileHeaderSize + kInfoSize + pixels > UINT32_MAX) return 0;
  const size_t size = kInfoSize + static_cast<size_t>(pixels);
  platform::Block block = platform::AllocateZeroedBlock(size);
  if (!block) return 0;
  // Copied before the size is set, or the tile's own width and height would overwrite the
  // canvas's.
  std::memcpy(block.get(), tile.InfoHeader(), kInfoSize);
  SetInfoWidth(block.get(), width);
  SetInfoHeight(block.get(), height);
  *canvas = std::move(block);
  *headerSize = kInfoSize;
  *pixelSize = static_cast<uint32_t>(pixels);
  return 1;
}

int CopyToMap(const CSTBFile& tile, uint8_t* canvas, int32_t x, int32_t y, int32_t w, int32_t h,
              float east, float south) {
  if (!tile.Holds(kWholePicture)) return 0;
  const int32_t canvasW = InfoWidth(canvas), canvasH = InfoHeight(canvas);
  // A negative size has no pixels to fill, so this counts as success.
  if (canvasW < 0 || canvasH < 0) return 1;
  const CanvasBand whole{canvas + kInfoSize, nullptr, canvasW, canvasH, 0, canvasH};
  return CopyTileToBand(tile, whole, x, y, w, h, east, south);
}

}  // namespace testsupport
