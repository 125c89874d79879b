// Where a copy of the tool keeps its catalogue STBDB.bin.
//
// A portable copy (the build folder, an unzipped Windows folder) has the
// marker file kPortableMarker beside its executable and keeps the catalogue
// there, so the whole copy moves as one folder. An installed copy (the
// Debian package, `cmake --install`, a Windows installation) has no marker
// and keeps the catalogue per user, in <user data folder>/<company>/<product>/
// (the maker's key, Version.h): $XDG_DATA_HOME or ~/.local/share on POSIX,
// %LOCALAPPDATA% on Windows. The
// rule looks only at the marker, never at whether the folder is writable, so
// root running an installed copy still gets a catalogue of its own. The
// dialog and tessary-cli of one copy lie in one folder and so always agree.
#pragma once

#include <string>
#include <string_view>

inline constexpr char kCatalogueFileName[] = "STBDB.bin";
inline constexpr char kPortableMarker[] = "portable.txt";

struct CatalogueLocation {
  std::string path;       // the catalogue file
  bool portable = false;  // beside the executable, for the marker lies there
};

// The rule alone: exeFolder is the executable's folder, portable whether the
// marker lies in it, userData the user's data folder (used only when not
// portable).
CatalogueLocation CatalogueLocationFor(std::string_view exeFolder, bool portable,
                                       std::string_view userData);

// The running copy's catalogue; nothing is created. Fails, leaving *out
// untouched, when the executable's folder or, for an installed copy, the
// user's data folder cannot be found.
bool FindCatalogue(CatalogueLocation* out);
