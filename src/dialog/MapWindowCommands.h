// The map window's behaviour beyond its picture, once for every front end:
// the library's datum, the GPS point field, the GPS track, the print
// choices and the texts the window shows. It keeps the dialog in step
// through the dialog's commands (the rectangle lives in the dialog's fields,
// the track is drawn on the dialog's PDF saves) and reads and writes the
// settings; the window only draws and forwards.
#pragma once

#include <string>
#include <string_view>

#include "dialog/LibraryDatum.h"
#include "dialog/PrintSettings.h"
#include "dialog/SettingsStore.h"
#include "dialog/TessaryCommands.h"
#include "geo/MapPlace.h"
#include "geo/Taiwan.h"
#include "view/Overlays.h"
#include "view/RectEdit.h"
#include "view/Status.h"

// Where the window stands on the screen, pixels; kept in the section
// "MapWindow" ("Left", "Top", "Width", "Height").
struct WindowPlace {
  int32_t left = 0, top = 0, width = 0, height = 0;
};
inline constexpr char kMapWindowSection[] = "MapWindow";

// The map window's choosers, in the order of their enumerations (the datum:
// geo::Datum, then not known; print::Paper; print::Orientation;
// print::GridLines), and the step of its scale box.
inline constexpr const char* kDatumChoices[] = {"TWD97", "TWD67", "未知"};
inline constexpr const char* kPaperChoices[] = {"A4", "A3", "Letter"};
inline constexpr const char* kOrientationChoices[] = {"自動", "直向", "橫向"};
inline constexpr const char* kGridChoices[] = {"無方格", "公里方格", "公里方格及另一基準"};
inline constexpr char kMagneticLinesLabel[] = "磁北線";  // the print's magnetic-north lines box
inline constexpr int32_t kScaleStep = 5000;
inline constexpr int32_t kMinWindowSide = 200;    // pixels: smaller is not kept
inline constexpr int32_t kMaxWindowSide = 16384;  // and neither is larger

// What the map window's own buttons ask of the window (beyond the dialog's
// IDialogView): each front end implements it by forwarding to its toolkit.
class IMapWindowView {
 public:
  virtual ~IMapWindowView() = default;
  // A modal file chooser over the map window. True with the chosen file's
  // full path (UTF-8) in *path; false when cancelled, *path untouched.
  virtual bool ChooseFile(const FileChooserRequest& request, std::string* path) = 0;
  // A modal box over the map window: the text (UTF-8), the warning icon, OK.
  virtual void Warn(std::string_view text) = 0;
  // The rectangle, track, sheets, status and title drawn again from the
  // commands.
  virtual void Refresh() = 0;
  // The view moved and zoomed so that the box fills it.
  virtual void ShowBox(const view::GroundBox& box) = 0;
};

// The overview cache of the dialog's catalogue: beside it in a portable
// copy, else in the user's own cache folder (the local application data on
// Windows); empty when there is nowhere to keep one.
std::string MapWindowCachePath(const CTessaryCommands& dialog);

class CMapWindowCommands {
 public:
  // dialog and settings are borrowed and must outlive this object.
  CMapWindowCommands(CTessaryCommands& dialog, ISettingsStore& settings);

  // "地圖 - TWD97": the window's title names the library's datum.
  std::string Title() const;

  LibraryDatum Datum() const { return m_dialog.Datum(); }
  // The user's choice for every catalogued folder. A track held is read
  // again onto the new datum's grid; where that fails it is let go, and
  // *why (may be null) says so. False, with *why, when nothing is catalogued
  // or the choice could not be stored.
  bool ChooseDatum(const LibraryDatum& datum, std::string* why);
  // The same through the datum chooser: the library's datum as an index of
  // kDatumChoices, and the datum chosen by that index (an index outside
  // them, nothing chosen, changes nothing).
  int DatumChoice() const;
  bool ChooseDatumAt(int index, std::string* why);

  // A point as `tessary-cli convert` reads it onto the library's grid: a
  // plain pair that cannot be latitude and longitude is the grid itself, in
  // metres; anything else is WGS84 and needs the datum. On failure *why
  // says it and *out is untouched.
  bool PointOnGrid(std::string_view text, geo::GridPoint* out, std::string* why) const;
  // Moves the dialog's rectangle so that its centre lies at the point,
  // keeping its width and height. On failure the fields are untouched.
  bool CentreRectangleAt(std::string_view text, std::string* why);

  // Reads the GPX file onto the library's grid and hands it to the dialog,
  // so that PDF saves draw it. On failure *why says which rule, where, and
  // the track held before stays.
  bool OpenTrack(const std::string& path, std::string* why);
  const geo::Track& Track() const { return m_dialog.Track(); }
  // The 開啟 GPX... button: a .gpx chosen in window's chooser is opened and
  // shown whole, or its reason is shown and the track and view stay.
  void OnOpenGpx(IMapWindowView& window);
  // The dialog's rectangle round every point of the track's file with
  // geo::kTrackMarginMetres, outward to whole metres, its size up to whole kilometres
  // for the fields. False, fields untouched, without a track. On true,
  // *why names the stray points that widened it (empty when none).
  bool FitRectangleToTrack(std::string* why);
  // The 矩形套合航跡 button: FitRectangleToTrack, then what it said in a box.
  void OnFitTrack(IMapWindowView& window);

  // The dialog's rectangle on the ground; empty when its fields give none.
  MapRect Rectangle() const;
  // A drag in the window: into the dialog's fields, which round the size
  // to whole kilometres; returns the rectangle they now give.
  MapRect DragRectangle(const MapRect& rect);

  // What the window draws over the library: the rectangle, the track with
  // its waypoints, and for a PDF output the sheets a print takes.
  view::Overlays Overlays() const;
  // The status line: the rectangle's size in km and pixels, the bitmap's
  // MB, the share without tiles, and for a PDF the sheets at the chosen
  // scale and paper.
  std::string StatusText() const;
  // The same, followed by how many of the library's tiles cannot be read
  // now (view::OverviewProgress::unreadable) when there are any: a folder
  // that went away while the window is open says so here.
  std::string StatusText(int32_t unreadableTiles) const;
  // The read-out under the cursor: the grid X Y always; with the datum the
  // WGS84 latitude and longitude, decimal and in degrees, minutes and
  // seconds, and the other datum's grid.
  std::string CursorText(view::GroundPoint at) const;

  PrintChoices Print() const { return ReadPrintChoices(m_settings); }
  bool SetPrint(const PrintChoices& choices) { return WritePrintChoices(m_settings, choices); }

  // The stored place when there is a sound one.
  bool StoredPlace(WindowPlace* out) const;
  void StorePlace(const WindowPlace& place);

 private:
  CTessaryCommands& m_dialog;
  ISettingsStore& m_settings;
  std::string m_trackPath;  // the file of the track held, to read it again
  geo::TrackExtent m_extent;  // every point of that file
};
