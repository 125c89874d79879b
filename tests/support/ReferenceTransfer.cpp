// The plain transfer, kept as the yardstick for the real one.
#include "support/ReferenceTransfer.h"

#include "compose/Compose.h"
#include "compose/TransferWindow.h"
#include "support/WholeCanvas.h"
#include "tiles/Bitmap.h"
#include "tiles/BitmapInfo.h"

namespace testsupport {

int ReferenceCopyToMap(const CSTBFile& tile, uint8_t* canvas, int32_t x, int32_t y, int32_t w,
                       int32_t h, float east, float south) {
  // The window arithmetic is shared; what is kept plain here is the copy.
  TransferWindow win;
  const bool any = ComputeTransferWindow(tile.Left(), tile.Top(), east, south, InfoWidth(canvas),
                                         InfoHeight(canvas), x, y, w, h, &win);
  // The whole picture is built even when nothing of it will be copied.
  platform::Block mosaic;
  // A picture that cannot be built gives 0, even for a tile outside the window, and
  // ReferenceGenerateMap then gives up the whole map; a tile with nothing to copy gives 1 and the
  // map goes on.
  if (!tile.BuildMosaic(&mosaic)) return 0;
  if (!any) return 1;
  const auto [sx0, sx1, sy0, sy1, dx0, dy0, canvasW, canvasH] = win;
  const uint8_t* src = mosaic.get() + kInfoSize;
  uint8_t* dst = canvas + kInfoSize;
  const int64_t srcStride = RowStride(kMosaicSize);
  const int64_t dstStride = RowStride(canvasW);

  for (int64_t sy = sy0; sy < sy1; ++sy) {
    const int64_t dy = dy0 + (sy - sy0);
    // dy only grows, so past the bottom edge no later row can fit, while a row above the top edge
    // may be followed by ones that do.
    if (dy >= canvasH) break;
    if (dy < 0) continue;
    // Both pictures are stored bottom row first, so picture row 0 is the last stored row.
    const uint8_t* srcRow = src + (kMosaicSize - 1 - sy) * srcStride;
    uint8_t* dstRow = dst + (canvasH - 1 - dy) * dstStride;
    for (int64_t sx = sx0; sx < sx1; ++sx) {
      const int64_t dx = dx0 + (sx - sx0);
      if (dx < 0 || dx >= canvasW) continue;
      const int nibble = (sx % 2 == 0) ? srcRow[sx / 2] >> 4 : srcRow[sx / 2] & 15;
      // The nibble is ORed in, so it arrives unchanged only where the canvas holds 0; 5 laid over
      // 2 gives 7. Even columns use the high half of the byte.
      dstRow[dx / 2] =
          static_cast<uint8_t>(dstRow[dx / 2] | ((dx % 2 == 0) ? nibble << 4 : nibble));
    }
  }
  return 1;
}

int ReferenceGenerateMap(CTileCatalogue& catalogue, const char* pszPath, int32_t x, int32_t y,
                         int32_t w, int32_t h) {
  MarkTiles(catalogue, {x, y, w, h});

  platform::Block canvas;
  uint32_t headerSize = 0;
  uint32_t pixelSize = 0;
  for (const STBRecord& record : catalogue.Records()) {
    if (record.bSelected != 1) continue;
    CSTBFile tile;
    // A marked tile that does not load is skipped, and the first one that does load supplies the
    // canvas header. If none loads, there is no canvas and the result is 0.
    if (!tile.Load(record.szPath, 0)) continue;
    if (!canvas) {
      int32_t width = 0, height = 0;
      if (!MapCanvasSize(w, h, &width, &height)) return 0;
      if (!CreateCanvas(tile, width, height, &canvas, &headerSize, &pixelSize)) return 0;
    }
    if (!ReferenceCopyToMap(tile, canvas.get(), x, y, w, h, record.fRight, record.fBottom))
      return 0;
  }

  if (!canvas) return 0;
  return WriteBitmapFile(pszPath, canvas.get(), headerSize, canvas.get() + headerSize, pixelSize);
}

}  // namespace testsupport
