// The PDF of one sheet, object by object (docs/formats/pdf.md):
//   1 catalogue, 2 page tree, 3 page, 4 the map image, 5 the page's
//   drawing, 6 Helvetica, 7 document information; the lengths of the two
//   streams follow as objects of their own.
// The image is written while the map is composed; everything else once its
// last band is in.
#include "print/PrintMap.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "compose/Compose.h"
#include "compose/MapSink.h"
#include "print/Overlay.h"
#include "print/PdfText.h"
#include "print/PdfWriter.h"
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

class SheetDrawing {
 public:
  SheetDrawing(const SheetLayout& layout, const Ground& ground, const PrintOptions& options)
      : l_(layout), g_(ground), options_(options) {}

  std::string Draw() const {
    std::string s;
    s += "q " + Num(l_.mapWidth) + " 0 0 " + Num(-l_.mapHeight) + " " + Num(l_.mapX) + " " +
         Num(l_.mapY + l_.mapHeight) + " cm /Im1 Do Q\n";
    if (options_.grid != GridLines::kNone) s += Grid();
    s += "0 G 0.6 w " + Num(l_.mapX) + " " + Num(l_.mapY) + " " + Num(l_.mapWidth) + " " +
         Num(l_.mapHeight) + " re S\n";
    DrawOverlay(l_, g_, options_, &s);
    s += ScaleBar();
    s += Notes();
    return s;
  }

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
    const int64_t firstE = FloorDiv(int64_t{g_.x} + 999, 1000);
    const int64_t lastE = FloorDiv(static_cast<int64_t>(std::floor(g_.x + g_.width)), 1000);
    for (int64_t k = firstE; k <= lastE; ++k) {
      const double px = PageX(static_cast<double>(k) * 1000);
      lines += Num(px) + " " + Num(l_.mapY) + " m " + Num(px) + " " +
               Num(l_.mapY + l_.mapHeight) + " l S\n";
      const std::string label = Label(k, k == firstE || k == lastE);
      labels += Text(px, l_.mapY + l_.mapHeight + gap, kSize, label, Align::kCentre);
      labels += Text(px, l_.mapY - gap - kSize * 0.75, kSize, label, Align::kCentre);
    }
    const int64_t lastN = FloorDiv(g_.y, 1000);
    const int64_t firstN = FloorDiv(static_cast<int64_t>(std::ceil(g_.y - g_.height)) + 999, 1000);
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

  // A bar of five parts, as long as the largest round length up to 60 mm.
  std::string ScaleBar() const {
    static constexpr int64_t kLengths[] = {5000, 2000, 1000, 500, 200};
    int64_t metres = 200;
    for (const int64_t m : kLengths) {
      if (static_cast<double>(m) * l_.pointsPerMetre <= Points(60)) {
        metres = m;
        break;
      }
    }
    const double x = l_.mapX;
    const double y = ScaleBarY();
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

  std::string Notes() const {
    std::string s;
    const double top = l_.pageHeight - Points(kMarginMm) - kTitleSize;
    if (!options_.sheet.title.empty()) {
      s += Text(l_.pageWidth / 2, top, kTitleSize, options_.sheet.title, Align::kCentre);
    }
    double y = ScaleBarY() - Points(8);
    const std::string rectangle = "X " + std::to_string(g_.x) + " to " +
                                  std::to_string(g_.x + static_cast<int64_t>(g_.width)) + ", Y " +
                                  std::to_string(g_.y - static_cast<int64_t>(g_.height)) + " to " +
                                  std::to_string(g_.y) + " m";
    std::vector<std::string> lines = {rectangle};
    for (std::string& line : OverlayNotes(g_, options_)) lines.push_back(std::move(line));
    lines.push_back(options_.date.empty() ? std::string() : "Printed " + options_.date);
    for (const std::string& line : lines) {
      if (!line.empty()) s += Text(l_.mapX, y, 7, line, Align::kLeft);
      y -= Points(3.5);
    }
    return s;
  }

  const SheetLayout& l_;
  Ground g_;
  const PrintOptions& options_;
};

class PdfSheet : public MapSink {
 public:
  PdfSheet(const char* path, const SheetLayout& layout, const Ground& ground,
           const PrintOptions& options)
      : path_(path), layout_(layout), ground_(ground), options_(options) {}

  bool Begin(int32_t width, int32_t height, const uint8_t* info) override {
    width_ = width;
    if (!pdf_.Begin(path_)) return false;
    for (int i = 0; i < 7; ++i) pdf_.Reserve();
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
    palette += ">";
    return pdf_.BeginStream(kImage, " /Type /XObject /Subtype /Image /Width " +
                                        std::to_string(width) + " /Height " +
                                        std::to_string(height) +
                                        " /ColorSpace [/Indexed /DeviceRGB 15 " + palette +
                                        "] /BitsPerComponent 4");
  }

  bool WriteRows(const uint8_t* rows, size_t bytes) override {
    // PDF rows end on a byte, the bitmap's on four: the padding stays out.
    const size_t stride = static_cast<size_t>(RowStride(width_));
    const size_t used = (static_cast<size_t>(width_) + 1) / 2;
    for (size_t at = 0; at + stride <= bytes; at += stride) {
      if (!pdf_.StreamData(rows + at, used)) return false;
    }
    return true;
  }

  bool Commit() override {
    if (!pdf_.EndStream()) return false;
    const std::string drawing = SheetDrawing(layout_, ground_, options_).Draw();
    const uint32_t cjkFont = UsesCjkFont(drawing) ? pdf_.Reserve() : 0;
    return pdf_.BeginStream(kContent, "") && pdf_.StreamData(drawing.data(), drawing.size()) &&
           pdf_.EndStream() && pdf_.Object(kCatalog, "<< /Type /Catalog /Pages 2 0 R >>") &&
           pdf_.Object(kPages, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>") &&
           pdf_.Object(kPage, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " +
                                  Num(layout_.pageWidth) + " " + Num(layout_.pageHeight) +
                                  "] /Resources << /XObject << /Im1 4 0 R >> /Font << /F1 6 0 R " +
                                  (cjkFont ? "/F2 " + std::to_string(cjkFont) + " 0 R " : "") +
                                  ">> >> /Contents 5 0 R" +
                                  GeoreferenceEntries(layout_, ground_, options_) + " >>") &&
           (!cjkFont || WriteCjkFont(pdf_, cjkFont)) &&
           pdf_.Object(kFont,
                       "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding "
                       "/WinAnsiEncoding >>") &&
           pdf_.Object(kInfo, "<< /Title " + TextString(options_.sheet.title) +
                                  " /Producer (Tessary) >>") &&
           pdf_.Finish(kCatalog, kInfo);
  }

  Reason LastReason() const override { return pdf_.LastReason(); }
  uint64_t BytesWritten() const override { return pdf_.Length(); }

 private:
  static constexpr uint32_t kCatalog = 1, kPages = 2, kPage = 3, kImage = 4, kContent = 5,
                            kFont = 6, kInfo = 7;

  const char* path_;
  const SheetLayout& layout_;
  Ground ground_;
  const PrintOptions& options_;
  int32_t width_ = 0;
  PdfWriter pdf_;
};

}  // namespace

MapReport GeneratePrint(CTileCatalogue& catalogue, const char* pszPath, int32_t x, int32_t y,
                        int32_t w, int32_t h, const PrintOptions& options) {
  MapReport refused;
  int32_t width = 0, height = 0;
  if (w <= 0 || h <= 0) {
    refused.reason = Reason::kMapNoArea;
    return refused;
  }
  if (!MapCanvasSize(w, h, &width, &height)) {
    refused.reason = Reason::kMapTooLarge;
    return refused;
  }
  SheetLayout layout;
  if (!PlanSheet(options.sheet, width, height, &layout, &refused.reason)) return refused;
  const double metresPerPixel = static_cast<double>(kTileMetres) / kMosaicSize;
  const Ground ground{x, y, width * metresPerPixel, height * metresPerPixel};
  if (!CheckOverlay(ground, options, &refused.reason)) return refused;
  PdfSheet sheet(pszPath, layout, ground, options);
  return GenerateMapInto(catalogue, &sheet, pszPath, x, y, w, h, MapOptions{});
}

}  // namespace print
