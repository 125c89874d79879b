// Where a map's pixels lie, said to other programs: the files written beside
// a bitmap or PNG (OUT.aux.xml: docs/formats/auxxml.md; OziExplorer's
// OUT.map: docs/formats/ozimap.md) and the boxes of a Garmin custom map's
// images (docs/formats/kmz.md). Every latitude and longitude here is WGS84
// (taken as TWD97's, geo/Taiwan.h), so that a reader that knows no other
// datum places the map right.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "output/WorldFile.h"
#include "geo/Taiwan.h"

// A map on the library's grid: its pixels (the world file's terms), their
// count, and the grid's datum and zone.
struct GroundFrame {
  WorldFile world;
  int32_t width = 0, height = 0;  // pixels
  geo::Datum datum = geo::Datum::kTwd97;
  int zone = geo::kZone121;
};

// The grid point of pixel corner (px, py): (0, 0) the map's north-west
// corner, (width, height) its south-east one.
geo::GridPoint PixelCorner(const GroundFrame& frame, double px, double py);

// GDAL's auxiliary file of the map: the coordinate system of its world file.
// For TWD67 the published grid with the datum shift to WGS84 that places the
// map's centre exactly where our own conversion does (a translation of the
// earth-centred axes, fitted at that centre; docs/formats/auxxml.md says how
// near the rest lies). *out is written only on success; false with the
// geo's refusal (a centre beyond the zone) as kSheetOffGrid.
bool AuxXmlText(const GroundFrame& frame, std::string* out, Reason* reason = nullptr);

// The OziExplorer calibration of the image named imageName (a name beside
// the .map, no folder): WGS84, the four corners in latitude and longitude
// and in TWD97's grid, transverse Mercator as the grid's. False, *out
// untouched, when a corner lies beyond the zone (kSheetOffGrid).
bool OziMapText(const GroundFrame& frame, std::string_view imageName, std::string_view title,
                std::string* out, Reason* reason = nullptr);

// Where the companion files go: "out.bmp" gives "out.bmp.aux.xml" (GDAL
// looks for the whole name with ".aux.xml") and "out.map".
std::string AuxXmlPath(std::string_view mapPath);
std::string OziMapPath(std::string_view mapPath);

// A KML LatLonBox: the unrotated box in degrees and the rotation that turns
// it onto the image, degrees counter-clockwise.
struct LatLonBox {
  double north, south, east, west, rotation;
};
// The box of the pixels [x0, x1) × [y0, y1): centred on their centre, turned
// by minus the grid convergence there, and as large as their corners,
// converted to WGS84, lie from the centre along and across that turn.
bool PixelBox(const GroundFrame& frame, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
              LatLonBox* out, Reason* reason = nullptr);

// Metres per degree of latitude and of longitude on WGS84 at a latitude:
// the plane a box is measured in.
void MetresPerDegree(double latitude, double* north, double* east);
