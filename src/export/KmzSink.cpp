// The Garmin custom map: docs/formats/kmz.md.
#include "export/KmzSink.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <set>
#include <thread>

#include "platform/Jpeg.h"
#include "platform/Path.h"
#include "tiles/BitmapInfo.h"

namespace {

// The shortest decimal that reads back to the same double.
std::string Num(double v) {
  // A double in its shortest form takes at most 24 characters, so 32 are enough and the result's
  // error code needs no check. to_chars ignores the locale, so the decimal mark stays a point.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, result.ptr);
}

// One pass over the source bytes, so the ampersand of an inserted entity is not escaped again. The
// bytes of UTF-8 characters beyond ASCII pass through unchanged.
std::string XmlEscaped(std::string_view s) {
  std::string out;
  for (const char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// A member's name as a URI path: every byte but the unreserved ones and "/"
// as %XX, so that spaces and Chinese characters reach every reader alike.
std::string UriPath(std::string_view s) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : s) {
    // Plain char may be signed: without the cast a byte such as 0xE5 could be negative and index
    // kHex out of bounds. With it, 0xE5 gives %E5.
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~' || c == '/') {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// A file name without its folder and its last extension.
std::string Stem(std::string_view path) {
  std::string_view name = platform::FileNameOf(path);
  const size_t dot = name.rfind('.');
  // A dot at the very start belongs to the name: ".bmp" stays whole, while "a.b.bmp" gives "a.b".
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  return std::string(name);
}

// The JPEG qualities tried in turn until an image is under the devices'
// limit: the first keeps a map's thin lines; a picture of noise needs the
// later ones.
constexpr int kQualities[] = {90, 80, 70, 60, 50, 40, 30, 20, 10};

}  // namespace

std::string KmlText(std::string_view title, const std::vector<KmlOverlay>& overlays) {
  std::string kml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n<Document>\n<name>" +
      XmlEscaped(title) + "</name>\n";
  for (const KmlOverlay& o : overlays) {
    // Draw order above 50: over the device's own maps.
    kml += "<GroundOverlay>\n<name>" + XmlEscaped(o.name) +
           "</name>\n<drawOrder>51</drawOrder>\n<Icon><href>" + XmlEscaped(o.href) +
           "</href></Icon>\n<LatLonBox><north>" + Num(o.box.north) + "</north><south>" +
           Num(o.box.south) + "</south><east>" + Num(o.box.east) + "</east><west>" +
           Num(o.box.west) + "</west><rotation>" + Num(o.box.rotation) +
           "</rotation></LatLonBox>\n</GroundOverlay>\n";
  }
  kml += "</Document>\n</kml>\n";
  return kml;
}

// Must run before Begin, which writes the planned names and boxes into doc.kml. The plan is built
// in a local list and replaces images_ only at the end, so a tile beyond the zone leaves an
// earlier plan as it was.
bool KmzSink::Plan(const std::vector<KmzTile>& tiles, Reason* reason) {
  std::set<std::string> taken;
  std::vector<Image> images;
  for (const KmzTile& tile : tiles) {
    if (tile.pixels.x0 >= tile.pixels.x1 || tile.pixels.y0 >= tile.pixels.y1) continue;
    Image image{tile.pixels, Stem(tile.path), {}, false};
    // Two folders may hold tiles of one name.
    for (int n = 2; !taken.insert(image.name).second; ++n) {
      // The number is added to the plain stem, not to the last try, until the set accepts the
      // name: three tiles called a.bmp become a, a-2 and a-3.
      image.name = Stem(tile.path) + "-" + std::to_string(n);
    }
    if (!PixelBox(frame_, image.pixels.x0, image.pixels.y0, image.pixels.x1, image.pixels.y1,
                  &image.box, reason)) {
      return false;
    }
    images.push_back(std::move(image));
  }
  images_ = std::move(images);
  return true;
}

bool KmzSink::Begin(int32_t width, int32_t height, const uint8_t* info) {
  // The boxes were computed from frame_, so on a canvas of another size they would not fit the
  // pixels.
  if (width != frame_.width || height != frame_.height) return Fail(Reason::kWriteFailed);
  for (int c = 0; c < 16; ++c) {
    const uint8_t* quad = info + sizeof(BITMAPINFOHEADER) + 4 * c;
    // The colour table follows the header, four bytes a colour with blue first; rgb_ holds red
    // first, the order in which EncodeImage copies it out.
    rgb_[c][0] = quad[2];
    rgb_[c][1] = quad[1];
    rgb_[c][2] = quad[0];
  }
  rows_.assign(static_cast<size_t>(height), {});
  // Bands come from the south, so the count starts one past the last row.
  north_ = height;
  std::vector<KmlOverlay> overlays;
  for (const Image& image : images_) {
    // Only the href is percent-encoded; WriteImages stores the member under the plain name. Both
    // must keep the same folder, name and extension, or doc.kml points at nothing: "a b" is
    // files/a%20b.jpg here and "files/a b.jpg" in the archive.
    overlays.push_back({image.name, UriPath("files/" + image.name + ".jpg"), image.box});
  }
  const std::string title = title_.empty() ? Stem(path_) : title_;
  const std::string kml = KmlText(title, overlays);
  if (!zip_.Begin(path_.c_str()) ||
      !zip_.Add("doc.kml", reinterpret_cast<const uint8_t*>(kml.data()), kml.size(), true)) {
    return Fail(zip_.LastReason());
  }
  return true;
}

// Each band lies directly north of the one before, and its first row is its southernmost. With a
// height of 1000 and a band of 256 rows, south is 1000 and north_ becomes 744; row 999 is read at
// offset 0 and row 744 at 255 strides.
bool KmzSink::WriteRows(const uint8_t* rows, size_t bytes) {
  const size_t stride = static_cast<size_t>(RowStride(frame_.width));
  const auto count = static_cast<int32_t>(bytes / stride);
  const int32_t south = north_;
  north_ -= count;
  // Only the rows some image still wants are kept.
  for (int32_t r = north_; r < south; ++r) {
    const bool wanted = std::any_of(images_.begin(), images_.end(), [r](const Image& i) {
      return !i.written && i.pixels.y0 <= r && r < i.pixels.y1;
    });
    if (!wanted) continue;
    const uint8_t* row = rows + static_cast<size_t>(south - 1 - r) * stride;
    rows_[static_cast<size_t>(r)].assign(row, row + stride);
  }
  std::vector<Image*> complete;
  for (Image& image : images_) {
    // Rows arrive northwards, so an image is complete once its top row is in: with y0 = 700, a
    // north_ of 744 is too early and one of 488 is enough.
    if (!image.written && image.pixels.y0 >= north_) complete.push_back(&image);
  }
  if (!WriteImages(complete)) return false;
  // Rows south of every image still to come are let go.
  int64_t keepTo = north_;
  for (const Image& image : images_) {
    if (!image.written) keepTo = std::max(keepTo, image.pixels.y1);
  }
  for (int64_t r = keepTo; r < south; ++r) {
    std::vector<uint8_t>().swap(rows_[static_cast<size_t>(r)]);
  }
  return true;
}

// Reads only rows_, rgb_ and the image, and writes only through its pointers, so threads with
// buffers of their own may run it at once. Every row from y0 up to y1 must be held.
bool KmzSink::EncodeImage(const Image& image, std::vector<uint8_t>* picture,
                          std::vector<uint8_t>* jpeg, Reason* reason) const {
  const PixelRect& p = image.pixels;
  const auto w = static_cast<int32_t>(p.x1 - p.x0), h = static_cast<int32_t>(p.y1 - p.y0);
  picture->resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
  uint8_t* out = picture->data();
  for (int64_t y = p.y0; y < p.y1; ++y) {
    const uint8_t* row = rows_[static_cast<size_t>(y)].data();
    for (int64_t x = p.x0; x < p.x1; ++x) {
      // A byte holds two pixels, the left one in its high half: x = 6 reads the high four bits of
      // row[3], x = 7 the low four.
      const uint8_t pair = row[x / 2];
      const uint8_t* colour = rgb_[x % 2 == 0 ? pair >> 4 : pair & 15];
      out[0] = colour[0];
      out[1] = colour[1];
      out[2] = colour[2];
      out += 3;
    }
  }
  for (const int quality : kQualities) {
    if (!platform::EncodeJpeg(picture->data(), w, h, quality, jpeg, reason)) return false;
    // Each try encodes the untouched picture again, so losses do not add up. If even the last
    // quality gives too large a file, the image fails with kImageCodec.
    if (jpeg->size() < kKmzImageBytes) return true;
  }
  *reason = Reason::kImageCodec;
  return false;
}

bool KmzSink::WriteImages(const std::vector<Image*>& images) {
  if (images.empty()) return true;
  // The images of a band are encoded side by side, one thread a core, and
  // stored in their order; the rows they read stay unchanged meanwhile.
  std::vector<std::vector<uint8_t>> jpegs(images.size());
  std::vector<Reason> reasons(images.size(), Reason::kNone);
  // The counter hands out each index once, and a worker writes only the jpegs and reasons entries
  // of its own indices, so no lock is needed.
  std::atomic<size_t> next{0};
  auto work = [&] {
    std::vector<uint8_t> picture;
    for (size_t i; (i = next++) < images.size();) {
      if (!EncodeImage(*images[i], &picture, &jpegs[i], &reasons[i]) &&
          reasons[i] == Reason::kNone) {
        // The storing loop below looks only at reasons, so a failure that gave none would pass for
        // success.
        reasons[i] = Reason::kImageCodec;
      }
    }
  };
  // hardware_concurrency may return 0, hence the floor of 1. The calling thread is one of the
  // count: five images on four cores start three helpers.
  const size_t threads =
      std::min<size_t>(images.size(), std::max(1u, std::thread::hardware_concurrency()));
  std::vector<std::thread> helpers;
  for (size_t t = 1; t < threads; ++t) helpers.emplace_back(work);
  work();
  // The helpers use this call's locals by reference, and their results may be read only once they
  // have ended.
  for (std::thread& helper : helpers) helper.join();
  for (size_t i = 0; i < images.size(); ++i) {
    if (reasons[i] != Reason::kNone) return Fail(reasons[i]);
    // Stored without deflate, since JPEG data is already compressed.
    if (!zip_.Add("files/" + images[i]->name + ".jpg", jpegs[i].data(), jpegs[i].size(), false)) {
      return Fail(zip_.LastReason());
    }
    images[i]->written = true;
  }
  return true;
}

bool KmzSink::Commit() {
  if (reason_ != Reason::kNone) return false;
  // An image still unwritten means the rows never reached its top; doc.kml already names it, so
  // the archive is not committed.
  for (const Image& image : images_) {
    if (!image.written) return Fail(Reason::kWriteFailed);
  }
  if (!zip_.Commit()) return Fail(zip_.LastReason());
  return true;
}
