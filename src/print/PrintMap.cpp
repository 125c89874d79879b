// The PDF of a print, object by object (docs/formats/pdf.md): the
// catalogue, the page tree, Helvetica, the document information and the
// palette come first by number; then each sheet's image and drawing,
// written as soon as the band that holds its northmost row is in; once the
// map is composed, the index's drawing when the map needs more than one
// sheet, and the page dictionaries in reading order, so that a reader that
// takes the first georeference in the file takes the first sheet's; the
// Chinese font, when a page sets text in it, last. Each sheet's image is
// deflated while the map is composed, in pieces kept aside until the sheet
// is whole (print/SheetImages.h).
#include "print/PrintMap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "compose/MapSink.h"
#include "pdf/ImageDeflater.h"
#include "pdf/PdfWriter.h"
#include "print/CjkFont.h"
#include "print/Compass.h"
#include "print/NoTile.h"
#include "print/Overlay.h"
#include "print/PdfText.h"
#include "print/SheetImages.h"
#include "tiles/BitmapInfo.h"

namespace print {
namespace {

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// "25 000": thousands apart as maps print scales.
std::string Grouped(int64_t n) {
  std::string digits = std::to_string(n);
  std::string s;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) s += ' ';
    s += digits[i];
  }
  return s;
}

std::string Metres(int64_t m) {
  return m % 1000 == 0 ? std::to_string(m / 1000) + " km" : std::to_string(m) + " m";
}

// The metres the pixels of rect cover, within the map's ground.
Ground GroundOf(const Ground& map, const PixelRect& rect) {
  return Ground{map.x + rect.x * kMetresPerPixel, map.y - rect.y * kMetresPerPixel,
                rect.width * kMetresPerPixel, rect.height * kMetresPerPixel};
}

// Whole metres inside a ground edge: west and south rounded up, east and
// north down.
int64_t Inward(double metres, bool up) {
  return static_cast<int64_t>(up ? std::ceil(metres) : std::floor(metres));
}

// "X 304000 to 305996, Y 2784004 to 2786000 m": the whole metres inside.
std::string Rectangle(const Ground& g) {
  return "X " + std::to_string(Inward(g.x, true)) + " to " +
         std::to_string(Inward(g.x + g.width, false)) + ", Y " +
         std::to_string(Inward(g.y - g.height, true)) + " to " +
         std::to_string(Inward(g.y, false)) + " m";
}

class SheetDrawing {
 public:
  SheetDrawing(const SheetLayout& layout, const Ground& ground, const PrintOptions& options)
      : l_(layout), g_(ground), options_(options) {}

  // overImage: what goes right over the picture, under the lines. With
  // sharedScaleBar the scale bar is the page's form /Sb (ScaleBar(0, 0),
  // the same on every sheet of a print) moved to its place.
  std::string Draw(const std::string& overImage, bool sharedScaleBar) const {
    std::string s;
    // The image's first row is its top, as PDF draws an image into the
    // unit square: scaled to the frame, no turn.
    s += "q " + Num(l_.mapWidth) + " 0 0 " + Num(l_.mapHeight) + " " + Num(l_.mapX) + " " +
         Num(l_.mapY) + " cm /Im1 Do Q\n";
    s += overImage;
    if (options_.grid != GridLines::kNone) s += Grid();
    DrawMagneticLines(l_, g_, options_, &s);
    s += "0 G 0.6 w " + Num(l_.mapX) + " " + Num(l_.mapY) + " " + Num(l_.mapWidth) + " " +
         Num(l_.mapHeight) + " re S\n";
    DrawOverlay(l_, g_, options_, &s);
    const double barX = l_.mapX, barY = ScaleBarY();
    // The form leaves the state as it found it; the bar drawn here leaves
    // what follows it stroking and filling in black, 0.4 pt wide.
    s += sharedScaleBar
             ? "q 1 0 0 1 " + Num(barX) + " " + Num(barY) + " cm /Sb Do Q\n0 G 0.4 w 0 g\n"
             : ScaleBar(barX, barY);
    NotesExtent notes{};
    s += Notes(&notes);
    DrawCompass(l_, g_, options_, notes, &s);
    DrawGridReferenceBox(l_, g_, options_, &s);
    return s;
  }

  // The scale bar with its foot's west end at the origin: the form /Sb.
  std::string ScaleBarAtOrigin() const { return ScaleBar(0, 0); }

 private:
  double PageX(double easting) const { return print::PageX(l_, g_, easting); }
  double PageY(double northing) const { return print::PageY(l_, g_, northing); }

  // Kilometre lines, labelled outside the frame with two digits, and with
  // the whole kilometre value nearest the corners.
  std::string Grid() const {
    constexpr double kSize = 7;
    const double gap = Points(1.5);
    std::string lines = "0 G 0.3 w\n";
    std::string labels;
    const int64_t firstE = FloorDiv(Inward(g_.x, true) + 999, 1000);
    const int64_t lastE = FloorDiv(Inward(g_.x + g_.width, false), 1000);
    for (int64_t k = firstE; k <= lastE; ++k) {
      const double px = PageX(static_cast<double>(k) * 1000);
      lines += Num(px) + " " + Num(l_.mapY) + " m " + Num(px) + " " +
               Num(l_.mapY + l_.mapHeight) + " l S\n";
      const std::string label = Label(k, k == firstE || k == lastE);
      labels += Text(px, l_.mapY + l_.mapHeight + gap, kSize, label, Align::kCentre);
      labels += Text(px, l_.mapY - gap - kSize * 0.75, kSize, label, Align::kCentre);
    }
    const int64_t lastN = FloorDiv(Inward(g_.y, false), 1000);
    const int64_t firstN = FloorDiv(Inward(g_.y - g_.height, true) + 999, 1000);
    for (int64_t k = firstN; k <= lastN; ++k) {
      const double py = PageY(static_cast<double>(k) * 1000);
      lines += Num(l_.mapX) + " " + Num(py) + " m " + Num(l_.mapX + l_.mapWidth) + " " + Num(py) +
               " l S\n";
      const std::string label = Label(k, k == firstN || k == lastN);
      const double baseline = py - kSize * 0.35;
      labels += Text(l_.mapX - gap, baseline, kSize, label, Align::kRight);
      labels += Text(l_.mapX + l_.mapWidth + gap, baseline, kSize, label, Align::kLeft);
    }
    return lines + "0 g\n" + labels;
  }

  static std::string Label(int64_t km, bool whole) {
    if (whole) return std::to_string(km);
    char text[8];
    std::snprintf(text, sizeof text, "%02d", static_cast<int>(((km % 100) + 100) % 100));
    return text;
  }

  // The scale bar's foot; its line of text below it, then the notes.
  double ScaleBarY() const { return l_.mapY - Points(kLabelBandMm + 5); }

  // A bar of five parts, as long as the largest round length up to 60 mm,
  // its foot's west end at (x, y).
  std::string ScaleBar(double x, double y) const {
    static constexpr int64_t kLengths[] = {5000, 2000, 1000, 500, 200};
    int64_t metres = 200;
    for (const int64_t m : kLengths) {
      if (static_cast<double>(m) * l_.pointsPerMetre <= Points(60)) {
        metres = m;
        break;
      }
    }
    const double part = static_cast<double>(metres) * l_.pointsPerMetre / 5;
    const double high = Points(1.5);
    std::string s = "0 G 0.4 w\n";
    for (int i = 0; i < 5; ++i) {
      s += std::string(i % 2 == 0 ? "0 g " : "1 g ") + Num(x + i * part) + " " + Num(y) + " " +
           Num(part) + " " + Num(high) + " re B\n";
    }
    s += "0 g\n";
    s += Text(x, y + high + Points(1), 6, "0", Align::kCentre);
    s += Text(x + 5 * part, y + high + Points(1), 6, Metres(metres), Align::kCentre);
    const double mmPerKm = 1e6 / options_.sheet.scale;
    const std::string mm = std::fabs(mmPerKm - std::round(mmPerKm)) < 1e-9
                               ? std::to_string(static_cast<int64_t>(std::round(mmPerKm)))
                               : Num(std::round(mmPerKm * 10) / 10);
    s += Text(x, y - Points(4), 7,
              "1 km = " + mm + " mm at 1:" + Grouped(options_.sheet.scale) +
                  " when printed at actual size",
              Align::kLeft);
    return s;
  }

  // The notes, and *extent where they end.
  std::string Notes(NotesExtent* extent) const {
    std::string s;
    const double top = l_.pageHeight - Points(kMarginMm) - kTitleSize;
    if (!options_.sheet.title.empty()) {
      s += Text(l_.pageWidth / 2, top, kTitleSize, options_.sheet.title, Align::kCentre);
    }
    double y = ScaleBarY() - Points(8);
    std::vector<std::string> lines = {Rectangle(g_)};
    for (std::string& line : OverlayNotes(g_, options_)) lines.push_back(std::move(line));
    lines.push_back(options_.date.empty() ? std::string() : "Printed " + options_.date);
    *extent = {l_.mapX, y};
    for (const std::string& line : lines) {
      if (!line.empty()) {
        s += Text(l_.mapX, y, 7, line, Align::kLeft);
        *extent = {std::max(extent->right, l_.mapX + TextWidth(line, 7)), y};
      }
      y -= Points(3.5);
    }
    return s;
  }

  const SheetLayout& l_;
  Ground g_;
  const PrintOptions& options_;
};

// "Sheet 2 of 6" in the page's lower right corner, where it is in the same
// place on every sheet.
std::string SheetNote(const SheetLayout& l, int32_t number, int32_t count) {
  return Text(l.pageWidth - Points(kMarginMm), Points(kMarginMm + 2), 9,
              "Sheet " + std::to_string(number) + " of " + std::to_string(count), Align::kRight);
}

// "Sheets 2, 3 and 5 left out: no tile covers their ground" (numbers from 1).
std::string LeftOutNote(const std::vector<int32_t>& leftOut) {
  if (leftOut.empty()) return {};
  std::string numbers;
  for (size_t i = 0; i < leftOut.size(); ++i) {
    if (i > 0) numbers += i + 1 == leftOut.size() ? " and " : ", ";
    numbers += std::to_string(leftOut[i] + 1);
  }
  return leftOut.size() == 1 ? "Sheet " + numbers + " left out: no tile covers its ground"
                             : "Sheets " + numbers + " left out: no tile covers their ground";
}

// The first page of a print of several sheets: the map's outline, scaled
// to the page, with each sheet's outline and number over it, so that one
// sees which sheet to take for which ground.
std::string IndexDrawing(const SheetPlan& plan, const Ground& ground, const PrintOptions& options,
                         const std::vector<int32_t>& leftOut) {
  const SheetLayout& l = plan.layout;
  std::string s;
  const double top = l.pageHeight - Points(kMarginMm) - kTitleSize;
  std::string heading =
      options.sheet.title.empty() ? "Index of sheets" : options.sheet.title + ": index of sheets";
  if (TextWidth(heading, kTitleSize) > l.pageWidth - 2 * Points(kMarginMm)) {
    heading = options.sheet.title;
  }
  s += Text(l.pageWidth / 2, top, kTitleSize, heading, Align::kCentre);
  // The room between the title's band and the notes', the map centred in it.
  const double roomX = Points(kMarginMm), roomWidth = l.pageWidth - 2 * roomX;
  const double roomY = Points(kMarginMm + kNotesBandMm);
  const double roomHeight = l.pageHeight - Points(kMarginMm + kTitleBandMm + kLabelBandMm) - roomY;
  const double f = std::min(roomWidth / plan.mapWidth, roomHeight / plan.mapHeight);
  const double x0 = roomX + (roomWidth - plan.mapWidth * f) / 2;
  const double y0 = roomY + roomHeight - (roomHeight - plan.mapHeight * f) / 2;  // north edge
  s += "0 G 1 w " + Num(x0) + " " + Num(y0 - plan.mapHeight * f) + " " +
       Num(plan.mapWidth * f) + " " + Num(plan.mapHeight * f) + " re S\n0.4 w\n";
  std::string numbers = "0 g\n";
  // A sheet left out for having no tile: hatched as its ground would be.
  for (const int32_t i : leftOut) {
    const PixelRect r = plan.Pixels(i);
    s += HatchedBox(x0 + r.x * f, y0 - (r.y + r.height) * f, r.width * f, r.height * f);
  }
  s += "0 G 0.4 w\n";
  for (int32_t i = 0; i < plan.Count(); ++i) {
    const PixelRect r = plan.Pixels(i);
    s += Num(x0 + r.x * f) + " " + Num(y0 - (r.y + r.height) * f) + " " + Num(r.width * f) + " " +
         Num(r.height * f) + " re S\n";
    // The number in the middle of what this sheet alone shows.
    const double w = std::min(r.width, plan.stepX) * f, h = std::min(r.height, plan.stepY) * f;
    const std::string number = std::to_string(i + 1);
    const double size = std::min({18.0, h * 0.6, w * 0.8 / (0.556 * number.size())});
    numbers += Text(x0 + (r.x + std::min(r.width, plan.stepX) / 2.0) * f,
                    y0 - (r.y + std::min(r.height, plan.stepY) / 2.0) * f - size * 0.35, size,
                    number, Align::kCentre);
  }
  s += numbers;
  double y = roomY - Points(6);
  const std::string lines[] = {
      std::to_string(plan.Count()) + " sheets, " + std::to_string(plan.columns) + " across and " +
          std::to_string(plan.rows) + " down, at 1:" + Grouped(options.sheet.scale) +
          "; neighbouring sheets share " + Num(kOverlapMm) + " mm of ground at their edges",
      LeftOutNote(leftOut),
      Rectangle(ground),
      options.date.empty() ? std::string() : "Printed " + options.date};
  for (const std::string& line : lines) {
    if (!line.empty()) s += Text(roomX, y, 7, line, Align::kLeft);
    y -= Points(3.5);
  }
  return s;
}

class PdfPrint : public MapSink {
 public:
  PdfPrint(const char* path, const SheetPlan& plan, const Ground& ground,
           const PrintOptions& options)
      : path_(path), plan_(plan), ground_(ground), options_(options) {}
  PdfPrint(const PdfPrint&) = delete;
  PdfPrint& operator=(const PdfPrint&) = delete;

  bool Begin(int32_t width, int32_t height, const uint8_t* info) override {
    width_ = width;
    height_ = height;
    if (!pdf_.Begin(path_)) return false;
    for (uint32_t n = 1; n <= kFixedObjects; ++n) pdf_.Reserve();
    if (!images_.Begin(path_, plan_.Count())) {
      reason_ = images_.LastReason();
      return false;
    }
    // The palette as /Indexed wants it: red, green, blue for each of the 16
    // colours; the bitmap has them blue, green, red, reserved.
    std::string palette = "<";
    static const char kHex[] = "0123456789ABCDEF";
    for (int c = 0; c < 16; ++c) {
      const uint8_t* quad = info + sizeof(BITMAPINFOHEADER) + 4 * c;
      for (const int k : {2, 1, 0}) {
        palette += kHex[quad[k] >> 4];
        palette += kHex[quad[k] & 15];
      }
    }
    if (!pdf_.Object(kColours, "[/Indexed /DeviceRGB 15 " + palette + ">]")) return false;
    pages_.assign(static_cast<size_t>(plan_.Count()) + (plan_.Count() > 1 ? 1 : 0), Page{});
    covered_.assign(static_cast<size_t>(plan_.Count()), {});
    return true;
  }

  void BandCoverage(std::span<const ::PixelRect> drawn) override {
    band_.assign(drawn.begin(), drawn.end());
  }

  bool WriteRows(const uint8_t* rows, size_t bytes) override {
    const size_t stride = static_cast<size_t>(RowStride(width_));
    const auto count = static_cast<int32_t>(bytes / stride);
    // The band's rows, south first, are the map's rows [north, south) from
    // its north edge.
    const int32_t south = height_ - done_, north = south - count;
    done_ += count;
    for (int32_t row = 0; row < plan_.rows; ++row) {
      const PixelRect first = plan_.Pixels(row * plan_.columns);
      const int32_t a = std::max(north, first.y), b = std::min(south, first.y + first.height);
      if (a >= b) continue;
      // Row b - 1 is the piece's southernmost, stored first.
      const uint8_t* piece = rows + static_cast<size_t>(south - b) * stride;
      for (int32_t column = 0; column < plan_.columns; ++column) {
        const int32_t sheet = row * plan_.columns + column;
        const PixelRect r = plan_.Pixels(sheet);
        // Every sheet starts on a byte (an even step); its rows end on one,
        // as PDF's do, where the last byte's second pixel is padding.
        pieces_.push_back({sheet, piece + r.x / 2, b - a, stride,
                           (static_cast<size_t>(r.width) + 1) / 2, a == r.y});
        for (const ::PixelRect& d : band_) {
          const ::PixelRect c = {std::max<int64_t>(d.x0, r.x), std::max<int64_t>(d.y0, a),
                                 std::min<int64_t>(d.x1, int64_t{r.x} + r.width),
                                 std::min<int64_t>(d.y1, b)};
          if (c.x0 < c.x1 && c.y0 < c.y1) covered_[static_cast<size_t>(sheet)].push_back(c);
        }
        if (a == r.y) finished_.push_back(sheet);
      }
    }
    if (!images_.AddPieces(pieces_)) {
      reason_ = images_.LastReason();
      return false;
    }
    pieces_.clear();
    for (const int32_t sheet : finished_) {
      if (!WriteSheet(sheet)) return false;
    }
    finished_.clear();
    return true;
  }

  bool Commit() override {
    // The index's drawing last, once it is known which sheets were left
    // out. It shows every sheet at once: no one frame to georeference.
    const bool index = plan_.Count() > 1;
    if (index && !WriteDrawing(&pages_[0], IndexDrawing(plan_, ground_, options_, leftOut_))) {
      return false;
    }
    // One /Font dictionary that every page names: Helvetica, and the
    // Chinese font when some page sets text in it.
    fonts_ = pdf_.Reserve();
    if (!pdf_.Object(fonts_,
                     "<< /F1 " + Ref(kFont) + (cjkFont_ ? " /F2 " + Ref(cjkFont_) : "") + " >>")) {
      return false;
    }
    // The sheets' scale bar, with room all round for whatever it draws.
    if (scaleBar_) {
      const std::string side = Num(std::max(plan_.layout.pageWidth, plan_.layout.pageHeight));
      if (!pdf_.BeginStream(scaleBar_, " /Type /XObject /Subtype /Form /BBox [-" + side + " -" +
                                           side + " " + side + " " + side +
                                           "] /Resources << /Font " + Ref(fonts_) + " >>") ||
          !pdf_.StreamData(scaleBarDrawing_.data(), scaleBarDrawing_.size()) || !pdf_.EndStream()) {
        return false;
      }
    }
    std::string kids;
    size_t count = 0;
    for (size_t i = 0; i < pages_.size(); ++i) {
      if (pages_[i].contents == 0) continue;  // a sheet left out
      const uint32_t page = pdf_.Reserve();
      std::string entries;
      SheetLayout layout = plan_.layout;
      if (!index || i > 0) {
        const int32_t sheet = static_cast<int32_t>(i) - (index ? 1 : 0);
        layout = plan_.Layout(sheet);
        entries = GeoreferenceEntries(layout, GroundOf(ground_, plan_.Pixels(sheet)), options_);
      }
      if (!WritePageObject(page, pages_[i], layout, entries)) return false;
      kids += std::to_string(page) + " 0 R ";
      ++count;
    }
    kids.pop_back();
    return pdf_.Object(kCatalog, "<< /Type /Catalog /Pages " + Ref(kPages) + " >>") &&
           pdf_.Object(kPages, "<< /Type /Pages /Kids [" + kids + "] /Count " +
                                   std::to_string(count) + MediaBox(plan_.layout) + " >>") &&
           (!cjkFont_ || WriteCjkFont(pdf_, cjkFont_, cjkCodes_)) &&
           pdf_.Object(kFont,
                       "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding "
                       "/WinAnsiEncoding >>") &&
           pdf_.Object(kInfo, "<< /Title " + TextString(options_.sheet.title) +
                                  " /Producer (Tessary) >>") &&
           pdf_.Finish(kCatalog, kInfo);
  }

  Reason LastReason() const override {
    return reason_ != Reason::kNone ? reason_ : pdf_.LastReason();
  }
  uint64_t BytesWritten() const override { return pdf_.Length(); }

 private:
  static constexpr uint32_t kCatalog = 1, kPages = 2, kFont = 3, kInfo = 4, kColours = 5,
                            kFixedObjects = 5;

  // What a page's dictionary names of its own: its drawing (0 until it is
  // written, and for a sheet left out) and its image (0 for none).
  struct Page {
    uint32_t contents = 0, image = 0;
  };

  static std::string Ref(uint32_t n) { return std::to_string(n) + " 0 R"; }

  // The sheet's image, now whole, and its drawing; or nothing, when no
  // tile covered any of it and there are other sheets.
  bool WriteSheet(int32_t sheet) {
    const PixelRect r = plan_.Pixels(sheet);
    const std::vector<::PixelRect>& covered = covered_[static_cast<size_t>(sheet)];
    if (covered.empty() && plan_.Count() > 1) {
      leftOut_.insert(std::lower_bound(leftOut_.begin(), leftOut_.end(), sheet), sheet);
      return true;
    }
    const std::vector<::PixelRect> uncovered =
        Uncovered({r.x, r.y, int64_t{r.x} + r.width, int64_t{r.y} + r.height}, covered);
    const uint32_t image = pdf_.Reserve();
    if (!pdf_.BeginDeflatedStream(image,
                                  " /Subtype /Image /Width " + std::to_string(r.width) +
                                      " /Height " + std::to_string(r.height) + " /ColorSpace " +
                                      Ref(kColours) + pdf::ImageDeflater::DecodeEntries(r.width),
                                  images_.StreamLength(sheet))) {
      return false;
    }
    if (!images_.CopyTo(sheet, &pdf_)) {
      reason_ = images_.LastReason();
      return false;
    }
    if (!pdf_.EndStream()) return false;
    const SheetLayout layout = plan_.Layout(sheet);
    const Ground ground = GroundOf(ground_, r);
    const bool chinese = UsesCjkFont(Text(0, 0, 1, options_.sheet.title, Align::kLeft));
    // Sheets of one print share the scale bar, drawn once as a form.
    const bool shared = plan_.Count() > 1;
    const SheetDrawing sheetDrawing(layout, ground, options_);
    if (shared && !scaleBar_) {
      scaleBar_ = pdf_.Reserve();
      scaleBarDrawing_ = sheetDrawing.ScaleBarAtOrigin();
    }
    std::string drawing = sheetDrawing.Draw(NoTileMarks(layout, r, uncovered, chinese), shared);
    if (plan_.Count() > 1) drawing += SheetNote(layout, sheet + 1, plan_.Count());
    Page& page = pages_[(plan_.Count() > 1 ? 1 : 0) + static_cast<size_t>(sheet)];
    page.image = image;
    return WriteDrawing(&page, drawing);
  }

  // A page's drawing as its content stream. The Chinese font is one object
  // for every page that sets text in it.
  bool WriteDrawing(Page* page, const std::string& drawing) {
    const bool cjk = UsesCjkFont(drawing);
    if (cjk && !cjkFont_) cjkFont_ = pdf_.Reserve();
    if (cjk) CollectCjkCodes(drawing, &cjkCodes_);
    page->contents = pdf_.Reserve();
    return pdf_.BeginStream(page->contents, "") &&
           pdf_.StreamData(drawing.data(), drawing.size()) && pdf_.EndStream();
  }

  static std::string MediaBox(const SheetLayout& layout) {
    return " /MediaBox [0 0 " + Num(layout.pageWidth) + " " + Num(layout.pageHeight) + "]";
  }

  // Page object n: its drawing, its image as /Im1 unless it has none, and
  // the dictionary's further entries (its georeference). Every page is the
  // paper's size, which the page tree gives them all; a page of another
  // size would say its own.
  bool WritePageObject(uint32_t n, const Page& page, const SheetLayout& layout,
                       const std::string& entries) {
    const std::string images =
        page.image ? "/XObject << /Im1 " + Ref(page.image) +
                         (scaleBar_ ? " /Sb " + Ref(scaleBar_) : std::string()) + " >> "
                   : "";
    const std::string box = MediaBox(layout);
    return pdf_.Object(n, "<< /Type /Page /Parent " + Ref(kPages) +
                              (box == MediaBox(plan_.layout) ? "" : box) + " /Resources << " +
                              images + "/Font " + Ref(fonts_) + " >> /Contents " +
                              Ref(page.contents) + entries + " >>");
  }

  const char* path_;
  SheetPlan plan_;
  Ground ground_;
  const PrintOptions& options_;
  int32_t width_ = 0, height_ = 0;
  int32_t done_ = 0;  // rows handed over so far
  std::vector<Page> pages_;  // in reading order, the index first
  uint32_t cjkFont_ = 0;         // reserved when a page first needs it
  uint32_t fonts_ = 0;           // the pages' shared /Font dictionary
  uint32_t scaleBar_ = 0;        // the sheets' shared scale bar, when there are sheets
  std::string scaleBarDrawing_;  // its drawing
  std::vector<char16_t> cjkCodes_;  // what its pages set in it, sorted
  std::vector<SheetImages::PieceRows> pieces_;  // the band's, one a sheet it meets
  std::vector<int32_t> finished_;  // sheets whose northmost row is in the band
  std::vector<::PixelRect> band_;  // what tiles covered of the band coming next
  // Of each sheet, the canvas pixels that tiles covered so far.
  std::vector<std::vector<::PixelRect>> covered_;
  std::vector<int32_t> leftOut_;  // sheets no tile covered, in number order
  pdf::PdfWriter pdf_;
  SheetImages images_;
  Reason reason_ = Reason::kNone;  // a failure of the images', not the PDF's
};

}  // namespace

int MakePrintSink(const char* path, const MapRect& rect, int32_t width, int32_t height,
                  const PrintOptions& options, std::unique_ptr<MapSink>* sink, int32_t* sheets,
                  Reason* reason) {
  SheetPlan plan;
  if (!PlanSheets(options.sheet, width, height, &plan, reason)) return 0;
  const Ground ground =
      GroundOf(Ground{static_cast<double>(rect.x), static_cast<double>(rect.y), 0, 0},
               PixelRect{0, 0, width, height});
  // Every sheet's ground lies within the map's, so the map's corners stand
  // for all of them.
  if (!CheckOverlay(ground, options, reason)) return 0;
  *sheets = plan.Count();
  *sink = std::make_unique<PdfPrint>(path, plan, ground, options);
  return 1;
}

}  // namespace print
