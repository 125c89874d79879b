// The main dialog's behaviour, once for every front end: the opening
// sequence, the seven commands behind its buttons and Cancel, in their order
// of effects, and what the map window shares with the dialog. It owns the tile catalogue and talks to the window only through
// IDialogView and to the settings only through ISettingsStore, so it runs
// the same under Qt, under Win32 and in tests with no toolkit at all.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "catalogue/Catalogue.h"
#include "catalogue/Host.h"
#include "compose/Compose.h"
#include "compose/MapRect.h"
#include "dialog/DialogView.h"
#include "dialog/LibraryDatum.h"
#include "dialog/SettingsStore.h"
#include "geo/Track.h"

// The section that holds every setting, and the value names.
inline constexpr char kSettingsSection[] = "Dialog";

// The text F1 shows, followed by the catalogue file in use; the tool ships
// no help file.
extern const char kHelpText[];

class CTessaryCommands final : private TessaryHost {
 public:
  // view and settings are borrowed and must outlive this object.
  // databasePath is the catalogue file that the opening reads and every
  // scan rewrites.
  CTessaryCommands(IDialogView& view, ISettingsStore& settings, std::string databasePath);
  ~CTessaryCommands() override;
  CTessaryCommands(const CTessaryCommands&) = delete;
  CTessaryCommands& operator=(const CTessaryCommands&) = delete;

  // The opening: shows the remembered folder, loads and checks the catalogue
  // (rescanning that folder after a version-1 file), shows the count and the
  // folders in use, and restores the output path and the rectangle. The
  // window's own part (icon, focus on IDOK) is the front end's.
  void OnInitDialog();

  // Runs the command of button nId (IDOK, IDCANCEL or one of the five
  // IDC_ buttons, the map window's among them). False for any other number: nothing ran.
  bool OnCommand(int nId);

  void OnChooseFolder();  // pick a tile file; its folder is scanned and remembered
  void OnChooseFile();    // pick the output bitmap
  void OnAutoName();      // name the output after the rectangle
  void OnSave();          // write the map, remember the fields, say so
  void OnAutoNameSave();  // both of the above
  void OnOK();            // write the map, remember the fields, end with IDOK
  void OnCancel();        // end with IDCANCEL; nothing is written
  void OnHelp();          // F1
  void OnMapWindow();     // open the map window

  // The map window, while one is open: told when the rectangle or the
  // output name changed and when a scan changed the catalogue. Borrowed;
  // null detaches it.
  void AttachMapWindow(IMapWindowLink* link) { m_pMapWindow = link; }
  // The front end calls this when the text of X, Y, W, H or the output
  // name changed.
  void OnFieldsChanged();

  // The rectangle of the fields in metres. False when a field's kilometres
  // do not fit 32-bit metres; *out is written only on success.
  bool GetFieldRectangle(MapRect* out) const;
  // The map window's rectangle into the fields: X and Y as given, W and H
  // as whole kilometres (nearest, at least 1), the unit the fields hold.
  // Returns the rectangle the fields now give.
  MapRect SetFieldRectangle(const MapRect& metres);

  // Whether the output field names a PDF: a save then prints sheets.
  bool OutputIsPdf() const;

  // The library's datum, as stored for the catalogued folders
  // (dialog/LibraryDatum.h), and the user's choice of it for all of them.
  LibraryDatum Datum() const;
  bool SetDatum(const LibraryDatum& datum);

  // The GPS track the map window opened, drawn on every PDF saved while it
  // is held; name says it in the sheet's notes. Empty: none.
  void SetTrack(geo::Track track, std::string name);
  const geo::Track& Track() const { return m_track; }
  const std::string& TrackName() const { return m_trackName; }

  // A field read as the dialog reads numbers: signed decimal, 0 when the
  // text holds none.
  int32_t GetItemInt(int nId) const;
  void SetItemInt(int nId, int32_t value);

  const CTileCatalogue& Catalogue() const { return *m_pCatalogue; }

 private:
  // The rectangle as typed: X and Y in metres, W and H in kilometres, read
  // in this order.
  struct Rectangle {
    int32_t x = 0, y = 0, w = 0, h = 0;
  };
  Rectangle ReadRectangle() const;
  // Reads the fields, generates the map and on success stores the five map
  // settings. On failure it says why in a message box: IDS_NO_MAP and where
  // the catalogue's tiles lie when the rectangle meets no tile, else the
  // reason in the commands' own words.
  // *path receives the path written (an output name without a folder goes
  // into the user's documents folder). Shared by the three save commands.
  bool SaveMap(std::string* path, MapReport* report);
  // OnAutoName's work; false when the path limits refuse it.
  bool AutoName();

  // The catalogue's progress, passed to the view.
  void BeginBusy() override;
  void EndBusy() override;
  void ShowCount(int32_t count) override;
  void ShowDirectoryList(std::string_view chain) override;

  IDialogView& m_view;
  ISettingsStore& m_settings;
  std::unique_ptr<CTileCatalogue> m_pCatalogue;
  IMapWindowLink* m_pMapWindow = nullptr;
  geo::Track m_track;
  std::string m_trackName;
};
