#include "print/NoTile.h"

#include <algorithm>
#include <cmath>

#include "print/PdfText.h"

namespace print {
namespace {

// The hatch: thin grey lines at 45°, this far apart on paper.
constexpr double kHatchGapMm = 2.5;
constexpr double kHatchWidth = 0.5;   // points
constexpr double kHatchGrey = 0.55;   // 0 black, 1 white
constexpr double kLabelSize = 8.0;    // points

// Lines from lower left to upper right that fill the box; the caller clips.
std::string HatchLines(double x, double y, double width, double height) {
  const double gap = Points(kHatchGapMm);
  std::string s;
  // Each line is x + t ... : it crosses the box where t runs from -height to width.
  for (double t = -height; t < width; t += gap) {
    s += Num(x + t) + " " + Num(y) + " m " + Num(x + t + height) + " " + Num(y + height) + " l\n";
  }
  return s + "S\n";
}

std::string Style() {
  return Num(kHatchGrey) + " G " + Num(kHatchWidth) + " w 0 J\n";
}

}  // namespace

std::vector<::PixelRect> Uncovered(const ::PixelRect& area, std::span<const ::PixelRect> covered) {
  std::vector<::PixelRect> out;
  if (area.x0 >= area.x1 || area.y0 >= area.y1) return out;
  // The edges of every covered rectangle inside the area cut it into cells;
  // a cell is covered or not as a whole.
  std::vector<int64_t> xs = {area.x0, area.x1}, ys = {area.y0, area.y1};
  std::vector<::PixelRect> inside;
  for (const ::PixelRect& c : covered) {
    const ::PixelRect r = {std::max(c.x0, area.x0), std::max(c.y0, area.y0),
                           std::min(c.x1, area.x1), std::min(c.y1, area.y1)};
    if (r.x0 >= r.x1 || r.y0 >= r.y1) continue;
    inside.push_back(r);
    xs.insert(xs.end(), {r.x0, r.x1});
    ys.insert(ys.end(), {r.y0, r.y1});
  }
  for (std::vector<int64_t>* v : {&xs, &ys}) {
    std::sort(v->begin(), v->end());
    v->erase(std::unique(v->begin(), v->end()), v->end());
  }
  auto coveredCell = [&](int64_t x, int64_t y) {
    return std::any_of(inside.begin(), inside.end(), [&](const ::PixelRect& r) {
      return r.x0 <= x && x < r.x1 && r.y0 <= y && y < r.y1;
    });
  };
  // Row by row of cells, runs of uncovered cells; a run that continues the
  // one just above it, with the same ends, lengthens it.
  std::vector<size_t> above;  // out's rectangles ending at this row's top
  for (size_t j = 0; j + 1 < ys.size(); ++j) {
    std::vector<size_t> here;
    for (size_t i = 0; i + 1 < xs.size();) {
      if (coveredCell(xs[i], ys[j])) {
        ++i;
        continue;
      }
      size_t end = i + 1;
      while (end + 1 < xs.size() && !coveredCell(xs[end], ys[j])) ++end;
      const ::PixelRect run = {xs[i], ys[j], xs[end], ys[j + 1]};
      auto same = std::find_if(above.begin(), above.end(), [&](size_t k) {
        return out[k].x0 == run.x0 && out[k].x1 == run.x1;
      });
      if (same != above.end()) {
        out[*same].y1 = run.y1;
        here.push_back(*same);
      } else {
        here.push_back(out.size());
        out.push_back(run);
      }
      i = end;
    }
    above = std::move(here);
  }
  return out;
}

std::string NoTileMarks(const SheetLayout& layout, const PixelRect& sheet,
                        std::span<const ::PixelRect> uncovered, bool chinese) {
  if (uncovered.empty()) return {};
  // Points per pixel across and down: the image fills the frame.
  const double fx = layout.mapWidth / sheet.width, fy = layout.mapHeight / sheet.height;
  struct Box {
    double x, y, width, height;
  };
  std::vector<Box> boxes;
  for (const ::PixelRect& r : uncovered) {
    const double x = layout.mapX + static_cast<double>(r.x0 - sheet.x) * fx;
    const double top = layout.mapY + layout.mapHeight - static_cast<double>(r.y0 - sheet.y) * fy;
    const double height = static_cast<double>(r.y1 - r.y0) * fy;
    boxes.push_back({x, top - height, static_cast<double>(r.x1 - r.x0) * fx, height});
  }
  std::string s = "q\n";
  for (const Box& b : boxes) {
    s += Num(b.x) + " " + Num(b.y) + " " + Num(b.width) + " " + Num(b.height) + " re\n";
  }
  s += "W n\n" + Style() +
       HatchLines(layout.mapX, layout.mapY, layout.mapWidth, layout.mapHeight) + "Q\n";
  // A label on white where it fits, so that it reads over the hatch.
  const std::string label = chinese ? "no tile 無圖資" : "no tile";
  const double width = TextWidth(label, kLabelSize), pad = 2;
  for (const Box& b : boxes) {
    if (b.width < width + 4 * pad || b.height < kLabelSize + 4 * pad) continue;
    const double cx = b.x + b.width / 2, cy = b.y + b.height / 2;
    s += "1 g " + Num(cx - width / 2 - pad) + " " + Num(cy - kLabelSize / 2 - pad) + " " +
         Num(width + 2 * pad) + " " + Num(kLabelSize + 2 * pad) + " re f\n" +
         Num(kHatchGrey * 0.6) + " g\n" +
         Text(cx, cy - kLabelSize * 0.35, kLabelSize, label, Align::kCentre) + "0 g\n";
  }
  return s;
}

std::string HatchedBox(double x, double y, double width, double height) {
  return "q " + Num(x) + " " + Num(y) + " " + Num(width) + " " + Num(height) + " re W n\n" +
         Style() + HatchLines(x, y, width, height) + "Q\n";
}

}  // namespace print
