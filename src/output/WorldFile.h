// The georeference written beside a map: six lines of text that tell a GIS
// program where the map's pixels lie. Layout: docs/formats/worldfile.md.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "compose/MapRect.h"

struct WorldFile {
  double pixelWidth;   // metres per pixel eastward
  double pixelHeight;  // metres per pixel southward (the file says it negated)
  double centreX;      // the top-left pixel's centre, metres
  double centreY;
};

// The world file of a map at path: the map's extension replaced by ".bpw",
// or ".bpw" added when its name has none ("out.bmp" gives "out.bpw"); a
// PNG's by ".pgw" ("out.png" gives "out.pgw").
std::string WorldFilePath(std::string_view mapPath);

// The world file of a map of the rectangle on a canvasW × canvasH canvas, whose tiles are copied pixel for pixel at
// pixelWidth × pixelHeight metres. The canvas's pixel grid is centred on the
// rectangle: the transfer places each tile at the canvas's own scale, which
// is a little finer than the tiles', and centring splits that drift evenly
// east and west (and north and south), so that every tile pixel lies within
// one pixel of where the world file puts it.
WorldFile MapWorldFile(const MapRect& rect, int32_t canvasW, int32_t canvasH, double pixelWidth,
                       double pixelHeight);

// The six lines: pixel width, 0, 0, minus the pixel height, centre X,
// centre Y, each the shortest decimal that reads back to the same double,
// each ended by "\n".
std::string WorldFileText(const WorldFile& world);
