/*
 * Carries out the map window's actions on the dialog and builds the texts and overlays that the
 * window draws. The rectangle, catalogue, datum and track are asked of the dialog at each call,
 * and the print choices and window place of the settings, so a result reflects what they hold at
 * that moment. Only the track's path and extent are kept here, and OpenTrack sets them together
 * with the dialog's track. ChooseDatum runs OpenTrack again, because the track's grid positions
 * depend on the datum. Failures come back as false with a text in *why, which the two button
 * handlers pass to the window's Warn.
 */
#include "dialog/MapWindowCommands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "catalogue/Location.h"
#include "dialog/GeoText.h"
#include "compose/MapRect.h"
#include "dialog/ReasonText.h"
#include "geo/MapPlace.h"
#include "geo/PointText.h"
#include "platform/Path.h"
#include "view/OverviewCache.h"

namespace {

// snprintf keeps within the 64 bytes, so an enormous value is cut instead of overrunning the
// array. Fixed(3.0, 1) gives "3.0".
std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

}  // namespace

CMapWindowCommands::CMapWindowCommands(CTessaryCommands& dialog, ISettingsStore& settings)
    : m_dialog(dialog), m_settings(settings) {}

std::string CMapWindowCommands::Title() const {
  return "地圖 - " + std::string(LibraryDatumName(Datum()));
}

std::string MapWindowCachePath(const CTessaryCommands& dialog) {
  const std::string& catalogue = dialog.Catalogue().DatabasePath();
  CatalogueLocation location;
  // The order matters: location is filled by FindCatalogue, and its fields count only when that
  // succeeded. A portable location that is not the catalogue the dialog has open does not make the
  // cache portable.
  const bool portable = FindCatalogue(&location) && location.portable && location.path == catalogue;
  std::string cache;
  view::OverviewCachePath(catalogue, portable, &cache);
  return cache;
}

int CMapWindowCommands::DatumChoice() const {
  const LibraryDatum datum = Datum();
  // known is tested first, since datum.datum holds some value even when the library's datum is not
  // known.
  return !datum.known ? 2 : datum.datum == geo::Datum::kTwd67 ? 1 : 0;
}

bool CMapWindowCommands::ChooseDatumAt(int index, std::string* why) {
  // An index of -1 or 3 is answered with true and *why untouched, so the caller has no failure to
  // report.
  if (index < 0 || index >= int(std::size(kDatumChoices))) return true;
  LibraryDatum datum;
  datum.known = index != 2;
  // For index 2 this still puts kTwd97 in the field, but known is false, and readers must test
  // that before using it.
  datum.datum = index == 1 ? geo::Datum::kTwd67 : geo::Datum::kTwd97;
  return ChooseDatum(datum, why);
}

bool CMapWindowCommands::ChooseDatum(const LibraryDatum& datum, std::string* why) {
  // The datum belongs to folders: with none catalogued there is nothing to keep it for.
  if (m_dialog.Catalogue().Count() == 0) {
    if (why) *why = "圖庫還沒有圖檔: 請先在對話框按「選擇目錄...」, 再選擇它的大地基準.";
    return false;
  }
  // The new datum has to be stored before the track is read again, because OpenTrack takes its
  // datum from the dialog and not from an argument.
  if (!m_dialog.SetDatum(datum)) {
    if (why) *why = "大地基準沒有存進設定.";
    return false;
  }
  if (m_trackPath.empty()) return true;
  // The track's points are latitudes and longitudes: on another grid they
  // lie elsewhere, and without a datum nowhere.
  std::string fault;
  // OpenTrack takes its path by reference and assigns it to m_trackPath; the copy keeps the
  // argument apart from the member being written.
  const std::string path = m_trackPath;
  // OpenTrack writes its reason without testing the pointer, while why may be null here, hence the
  // local fault. Choosing "not known" always ends in this branch when a track is held, as
  // OpenTrack refuses to read without a datum.
  if (!OpenTrack(path, &fault)) {
    m_dialog.SetTrack({}, "");
    m_trackPath.clear();
    if (why) *why = fault;
  }
  // True even when the track was dropped, since the datum itself was stored. A caller that wants
  // to report the lost track must look at *why after success too, and should pass it in empty,
  // because a plain success leaves it as it was.
  return true;
}

// Works in two steps: the text is parsed into a written point, then that point is placed on the
// grid of zone 121. Unlike in ChooseDatum, why must not be null.
bool CMapWindowCommands::PointOnGrid(std::string_view text, geo::GridPoint* out,
                                     std::string* why) const {
  geo::WrittenPoint written;
  geo::GeoStatus status = geo::ParsePoint(text, &written);
  if (!status.ok()) {
    *why = PointFaultText(text, status);
    return false;
  }
  const LibraryDatum library = Datum();
  // A null datum stands for "not known". It is not refused beforehand, because a plain grid pair
  // can be placed without one.
  status = geo::PlaceOnGrid(written, library.known ? &library.datum : nullptr, geo::kZone121, out);
  if (!status.ok()) {
    *why = status.reason == geo::GeoReason::kDatumUnknown ? std::string(kChooseDatumText)
                                                          : PointFaultText(text, status);
    return false;
  }
  return true;
}

// The point, the present size and the moved rectangle are all settled before SetFieldRectangle, so
// a failure at any step leaves the fields alone. Only the width and height of the present
// rectangle are used; its corner is replaced.
bool CMapWindowCommands::CentreRectangleAt(std::string_view text, std::string* why) {
  geo::GridPoint centre;
  MapRect now, moved;
  if (!PointOnGrid(text, &centre, why)) return false;
  if (!m_dialog.GetFieldRectangle(&now)) {
    *why = "圖幅的寬或高太大.";
    return false;
  }
  if (!geo::PointRectangle(centre, now.w, now.h, true, &moved)) {
    *why = "矩形超出 32 位元的公尺範圍.";
    return false;
  }
  m_dialog.SetFieldRectangle(moved);
  return true;
}

bool CMapWindowCommands::OpenTrack(const std::string& path, std::string* why) {
  // Refused before the file is touched: latitudes and longitudes have no grid position until the
  // datum is known.
  const LibraryDatum library = Datum();
  if (!library.known) {
    *why = kChooseDatumText;
    return false;
  }
  // Read into locals, so that a file that fails halfway cannot disturb the track already held.
  geo::Track track;
  geo::TrackExtent extent;
  const geo::GeoStatus status =
      geo::ReadTrack(path.c_str(), library.datum, geo::kZone121, &track, &extent);
  if (!status.ok()) {
    *why = TrackFaultText(path, status);
    return false;
  }
  // From here nothing is refused any more: the dialog's track, the extent and the path are
  // replaced together and describe the same file. The dialog gets the bare file name, while the
  // full path stays here for reading the file again.
  m_dialog.SetTrack(std::move(track), std::string(platform::FileNameOf(path)));
  m_extent = std::move(extent);
  m_trackPath = path;
  return true;
}

void CMapWindowCommands::OnOpenGpx(IMapWindowView& window) {
  FileChooserRequest request;
  request.mode = FileChooserRequest::Mode::kOpen;
  request.filters = {{"GPX Files (*.gpx)", "*.gpx"}};
  std::string chosen, why;
  // Cancelling is not a failure, so it passes without a message.
  if (!window.ChooseFile(request, &chosen)) return;
  if (!OpenTrack(chosen, &why)) {
    window.Warn(why);
    return;
  }
  window.Refresh();
  // The track in view, with the rectangle where it is.
  view::GroundBox box;
  // The overlays are built afresh and so hold the track just opened. When they give no box, the
  // view stays where it is.
  if (view::TrackBox(Overlays(), &box)) window.ShowBox(box);
}

void CMapWindowCommands::OnFitTrack(IMapWindowView& window) {
  // Fitted, why may still name stray points that widened the rectangle.
  std::string why;
  // The window is redrawn before the warning, because Warn is modal and the user should see the
  // new rectangle behind the box. A failure leaves the fields as they were and needs no redraw.
  if (FitRectangleToTrack(&why)) window.Refresh();
  if (!why.empty()) window.Warn(why);
}

bool CMapWindowCommands::FitRectangleToTrack(std::string* why) {
  MapRect rect;
  // This test also covers a track that ChooseDatum let go: m_extent is not cleared there, so it
  // may be used only while the dialog holds a track.
  if (Track().empty()) {
    *why = "請先開啟 GPX 檔.";
    return false;
  }
  if (!geo::TrackRectangle(m_extent, geo::kTrackMarginMetres, &rect)) {
    *why = "航跡的範圍超出 32 位元的公尺範圍.";
    return false;
  }
  // Whole kilometres, rounded up, so that the fields' size still holds it.
  auto upToKm = [](int32_t m) {
    // 2301 m becomes (2301 + 999) / 1000 = 3, so 3000 m, while 3000 m gives 3999 / 1000 = 3 and
    // stays 3000. The sum is taken in 64 bits because adding 999 to a side near the 32-bit limit
    // would overflow. Sizes above kMaxKilometres are held to it.
    return static_cast<int32_t>(std::min<int64_t>((int64_t{m} + 999) / 1000, kMaxKilometres) *
                                1000);
  };
  // The corner x, y is kept and only the width and height grow, so the rounding extends the
  // rectangle on the sides away from that corner.
  m_dialog.SetFieldRectangle({rect.x, rect.y, upToKm(rect.w), upToKm(rect.h)});
  // One stray fix can make the map far larger than the walk: say which.
  why->clear();
  // One line for each stray point, added to the emptied *why; with no strays it stays empty and
  // OnFitTrack shows no box. A distance of 12340 m reads as 12.3.
  for (const geo::StrayPoint& stray : m_extent.Strays()) {
    *why += "第 " + std::to_string(stray.number) + " 個點 (" + Fixed(stray.written.latitude, 6) +
            ", " + Fixed(stray.written.longitude, 6) + ") 離其他點 " +
            Fixed(stray.metres / 1000.0, 1) + " 公里, 矩形因它而變大.\n";
  }
  return true;
}

bool CMapWindowCommands::StoredPlace(WindowPlace* out) const {
  WindowPlace place;
  place.left = m_settings.GetProfileInt(kMapWindowSection, "Left", 0);
  place.top = m_settings.GetProfileInt(kMapWindowSection, "Top", 0);
  place.width = m_settings.GetProfileInt(kMapWindowSection, "Width", 0);
  place.height = m_settings.GetProfileInt(kMapWindowSection, "Height", 0);
  auto sound = [](int32_t side) { return side >= kMinWindowSide && side <= kMaxWindowSide; };
  // A side that was never stored reads as 0, below kMinWindowSide, so a first run ends here with
  // *out untouched. Left and top are not checked.
  if (!sound(place.width) || !sound(place.height)) return false;
  *out = place;
  return true;
}

// Writes any place as it is given; the limits on the sides are applied when StoredPlace reads it
// back.
void CMapWindowCommands::StorePlace(const WindowPlace& place) {
  m_settings.WriteProfileInt(kMapWindowSection, "Left", place.left);
  m_settings.WriteProfileInt(kMapWindowSection, "Top", place.top);
  m_settings.WriteProfileInt(kMapWindowSection, "Width", place.width);
  m_settings.WriteProfileInt(kMapWindowSection, "Height", place.height);
}

MapRect CMapWindowCommands::Rectangle() const {
  MapRect r;
  // A fresh empty rectangle is returned instead of r, so nothing a failed read may have left in r
  // gets out.
  if (!m_dialog.GetFieldRectangle(&r)) return {};
  return r;
}

MapRect CMapWindowCommands::DragRectangle(const MapRect& rect) {
  return m_dialog.SetFieldRectangle(rect);
}

view::Overlays CMapWindowCommands::Overlays() const {
  view::Overlays overlays;
  overlays.rect = Rectangle();
  overlays.hasRect = overlays.rect.HasArea();
  const geo::Track& track = Track();
  for (const auto& line : track.lines) {
    std::vector<view::GroundPoint>& points = overlays.lines.emplace_back();
    points.reserve(line.size());
    for (const geo::GridPoint& p : line) points.push_back({p.x, p.y});
  }
  for (const geo::TrackWaypoint& w : track.waypoints) {
    overlays.waypoints.push_back({{w.at.x, w.at.y}, w.name});
  }
  // Sheets are laid out only for a rectangle with an area and an output that is a PDF; otherwise
  // the list stays empty.
  if (overlays.hasRect && m_dialog.OutputIsPdf()) {
    // A rectangle the print refuses simply shows no sheets; the status says why.
    view::SheetOutlines(overlays.rect, Print().sheet, &overlays.sheets);
  }
  return overlays;
}

std::string CMapWindowCommands::StatusText() const {
  const MapRect rect = Rectangle();
  const bool pdf = m_dialog.OutputIsPdf();
  const PrintChoices print = Print();
  // A null sheet tells FiguresOf that no print is wanted; the sheet figures are read below only
  // when pdf is true.
  const view::RectFigures f =
      view::FiguresOf(m_dialog.Catalogue().Records(), rect, pdf ? &print.sheet : nullptr);
  std::string text = "矩形 " + Fixed(f.widthKm, 1) + " × " + Fixed(f.heightKm, 1) + " 公里";
  // When the size itself is refused, the text ends with the reason, and the pixel, bitmap and
  // sheet figures are left out.
  if (f.sizeReason != Reason::kNone) return text + ": " + FileReasonText(f.sizeReason);
  text += ", " + std::to_string(f.widthPixels) + " × " + std::to_string(f.heightPixels) +
          " 像素, BMP " + Fixed(f.bitmapBytes / 1048576.0, 1) + " MB";
  // The share is a fraction of 1, so 0.25 reads as 25%. A fully covered rectangle gets no mention.
  if (f.uncoveredShare > 0) text += ", 無圖檔 " + Fixed(f.uncoveredShare * 100.0, 0) + "%";
  if (pdf) {
    text += ", PDF 1:" + std::to_string(print.sheet.scale) + " ";
    // The scale is already in the text at this point, so the reason stands where the number of
    // sheets would have been.
    if (f.sheetsReason != Reason::kNone) return text + FileReasonText(f.sheetsReason);
    text += std::to_string(f.sheets) + " 張";
  }
  return text;
}

std::string CMapWindowCommands::StatusText(int32_t unreadableTiles) const {
  std::string text = StatusText();
  if (unreadableTiles > 0) text += "; " + std::to_string(unreadableTiles) + " 個圖檔現在無法讀取";
  return text;
}

std::string CMapWindowCommands::CursorText(view::GroundPoint at) const {
  const LibraryDatum library = Datum();
  const view::CursorReadout r = view::ReadCursor(at, library.known ? &library.datum : nullptr);
  // std::round takes halves away from zero, while printf commonly takes them to the even
  // neighbour: 2.5 gives 3 here, where "%.0f" alone would usually give 2.
  std::string text = "X " + Fixed(std::round(r.grid.x), 0) + "  Y " + Fixed(std::round(r.grid.y), 0);
  // The text grows in stages, each resting on the one before: the grid alone, then latitude and
  // longitude, then the other datum's grid. The first stage that is missing ends the line with its
  // reason.
  if (!library.known) return text + "  (大地基準未知)";
  if (!r.hasLatLon) return text + "  (" + GeoReasonText(r.geoReason) + ")";
  text += "  WGS84 " + Fixed(r.wgs84.latitude, 6) + ", " + Fixed(r.wgs84.longitude, 6) + "  " +
          geo::FormatDms(r.wgs84.latitude, true, 1) + " " +
          geo::FormatDms(r.wgs84.longitude, false, 1);
  if (r.hasOther) {
    text += std::string("  ") + geo::DatumName(r.otherDatum) + " X " +
            Fixed(std::round(r.other.x), 0) + " Y " + Fixed(std::round(r.other.y), 0);
  }
  return text;
}
