// What the window draws over the library's picture: the kilometre grid, a
// GPS track with its routes and waypoints, the sheets of a print, and the
// map rectangle with its handles. Lines are drawn into the buffer; texts are
// handed back as labels for the front end to write in its own font.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Reason.h"
#include "print/Sheet.h"
#include "view/Picture.h"
#include "view/PixelBuffer.h"
#include "view/RectEdit.h"
#include "view/Viewport.h"

namespace view {

struct Waypoint {
  GroundPoint at;
  std::string name;  // UTF-8, may be empty
};

// A sheet of a print, on the ground, numbered from 1 as the PDF numbers it.
struct SheetOutline {
  GroundBox box;
  int32_t number = 0;
};

struct Overlays {
  bool kmGrid = false;  // a line every 1, 2, 5, 10 … km, about 80 pixels apart or more
  // Track segments and routes, each a polyline on the library's grid.
  std::vector<std::vector<GroundPoint>> lines;
  std::vector<Waypoint> waypoints;
  std::vector<SheetOutline> sheets;
  bool hasRect = false;
  MapRect rect;       // with hasRect: drawn with its eight handles
};

inline constexpr uint32_t kGridColour = Rgb(0x30, 0x60, 0xC0);
inline constexpr uint32_t kTrackColour = Rgb(0xE0, 0x10, 0xA0);
inline constexpr uint32_t kSheetColour = Rgb(0x10, 0x90, 0x30);
inline constexpr uint32_t kRectColour = Rgb(0xFF, 0x20, 0x00);

// The box round the track's lines and waypoints, for a window to bring a
// newly opened track into view. Returns 0, *box untouched, when they hold
// no point.
int TrackBox(const Overlays& overlays, GroundBox* box);

// Draws the overlays of view v into *buffer (of v's size) and appends their
// texts to *labels (may be null).
void DrawOverlays(const Viewport& v, const Overlays& overlays, PixelBuffer* buffer,
                  std::vector<Label>* labels);

// The sheets a print of the rectangle at the request's scale and paper
// takes, as print splits the map. Returns 0, *out untouched and *reason
// (may be null) set, when the rectangle has no map (kMapNoArea,
// kMapNoPixel, kMapTooLarge) or the print refuses it (print::PlanSheets).
int SheetOutlines(const MapRect& rect, const print::SheetRequest& request,
                  std::vector<SheetOutline>* out, Reason* reason = nullptr);

}  // namespace view
