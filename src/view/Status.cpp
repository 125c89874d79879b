/*
 * Works out the figures shown for a map rectangle and the coordinates shown for a cursor position.
 * The two functions share no state, and both report trouble as reasons inside the result, beside
 * whatever was already worked out. FiguresOf needs the canvas size first, since the file size, the
 * coverage and the sheet plan all derive from it.
 */
#include "view/Status.h"

#include <cmath>

#include "compose/Compose.h"
#include "compose/Coverage.h"
#include "compose/TransferWindow.h"
#include "tiles/BitmapInfo.h"

namespace view {

RectFigures FiguresOf(std::span<const STBRecord> records, const MapRect& rect,
                      const print::SheetRequest* print) {
  RectFigures f;
  f.widthKm = rect.w / 1000.0;
  f.heightKm = rect.h / 1000.0;
  int32_t cw = 0, ch = 0;
  // The order matters: the canvas size is asked for only when there is area, and cw and ch are
  // tested only once it has succeeded.
  if (!rect.HasArea()) f.sizeReason = Reason::kMapNoArea;
  else if (!MapCanvasSize(rect.w, rect.h, &cw, &ch)) f.sizeReason = Reason::kMapTooLarge;
  else if (cw < 1 || ch < 1) f.sizeReason = Reason::kMapNoPixel;
  if (f.sizeReason != Reason::kNone) {
    // Sheets are planned from the pixel size, so they fail for the same reason.
    f.sheetsReason = f.sizeReason;
    return f;
  }
  f.widthPixels = cw;
  f.heightPixels = ch;
  f.bitmapBytes = kFileHeaderSize + kInfoSize + static_cast<uint64_t>(RowStride(cw)) * uint64_t(ch);
  // The pixels the catalogued tiles would put on the map, as the records say.
  std::vector<PixelRect> drawn;
  for (const STBRecord& r : records) {
    if (!RecordMeetsRect(r, rect)) continue;
    TransferWindow win;
    if (!ComputeTransferWindow(r.fLeft, r.fTop, r.fRight, r.fBottom, cw, ch, rect.x, rect.y, rect.w,
                               rect.h, &win))
      continue;
    // The window may start off the canvas, so it is clipped: dx0 of -30 with 100 source pixels
    // covers columns 0 to 70, the end being exclusive.
    drawn.push_back({std::max<int64_t>(win.dx0, 0), std::max<int64_t>(win.dy0, 0),
                     std::min<int64_t>(win.dx0 + (win.sx1 - win.sx0), cw),
                     std::min<int64_t>(win.dy0 + (win.sy1 - win.sy0), ch)});
  }
  uint64_t covered = 0;
  const double pixels = double(cw) * double(ch);
  // On a canvas of 1000000 pixels, 750000 covered leaves 0.25. If the count fails, the share keeps
  // its initial value.
  if (CoveredPixels(drawn, &covered)) f.uncoveredShare = (pixels - double(covered)) / pixels;
  if (print) {
    print::SheetPlan plan;
    Reason why = Reason::kNone;
    if (print::PlanSheets(*print, cw, ch, &plan, &why)) f.sheets = plan.Count();
    else f.sheetsReason = why;
  }
  return f;
}

CursorReadout ReadCursor(GroundPoint grid, const geo::Datum* datum, int zone) {
  CursorReadout c;
  // Set first, so the grid position is there even when the conversion below fails.
  c.grid = grid;
  if (!datum) {
    c.reason = Reason::kDatumNeeded;
    return c;
  }
  geo::LatLon ll;
  const geo::GeoStatus s = geo::ToLatLon({grid.x, grid.y}, *datum, zone, &ll);
  if (!s.ok()) {
    c.geoReason = s.reason;
    return c;
  }
  c.hasLatLon = true;
  c.wgs84 = ll;
  // The other datum is reached through the latitude and longitude, in the same zone.
  c.otherDatum = *datum == geo::Datum::kTwd97 ? geo::Datum::kTwd67 : geo::Datum::kTwd97;
  geo::GridPoint other;
  const geo::GeoStatus o = geo::ToGrid(ll, c.otherDatum, zone, &other);
  if (o.ok()) {
    c.hasOther = true;
    c.other = {other.x, other.y};
  } else {
    // The latitude and longitude stay valid here, so hasLatLon tells whether they can be shown,
    // not geoReason.
    c.geoReason = o.reason;
  }
  return c;
}

}  // namespace view
