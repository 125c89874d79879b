// A map as a Garmin custom map: a KMZ (a zip, export/ZipWriter.h) holding
// doc.kml and one baseline JPEG per library tile that the map meets, cut to
// the map and never resampled, each placed by a GroundOverlay in WGS84.
// Layout: docs/formats/kmz.md.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "compose/Coverage.h"
#include "compose/MapSink.h"
#include "export/Georeference.h"
#include "export/ZipWriter.h"

// Most Garmin models show this many images of their custom maps, a few
// this many; a KMZ beyond the larger count is written only when asked for.
inline constexpr int32_t kKmzImagesMostShow = 100;
inline constexpr int32_t kKmzImagesLimit = 500;
// Every image stays under this size, the devices' limit (3 MB).
inline constexpr size_t kKmzImageBytes = 3000000;

// A library tile as the map meets it.
struct KmzTile {
  PixelRect pixels;  // the canvas pixels it lands on, within the canvas
  std::string path;  // its file, whose name the image takes
};

class KmzSink final : public MapSink {
 public:
  // title: the map's name in the devices' lists (UTF-8); empty: the file's.
  KmzSink(std::string path, const GroundFrame& frame, std::string title)
      : path_(std::move(path)), title_(std::move(title)), frame_(frame) {}

  // Plans an image and its box for each tile that has pixels on the map.
  // False, with *reason kSheetOffGrid, when one lies beyond the zone.
  bool Plan(const std::vector<KmzTile>& tiles, Reason* reason = nullptr);
  int32_t Images() const { return static_cast<int32_t>(images_.size()); }

  // Starts the archive with doc.kml, which names every image.
  bool Begin(int32_t width, int32_t height, const uint8_t* info) override;
  // Keeps the band's rows until every image they belong to is complete;
  // each complete image is encoded and stored at once.
  bool WriteRows(const uint8_t* rows, size_t bytes) override;
  bool Commit() override;
  Reason LastReason() const override { return reason_; }
  uint64_t BytesWritten() const override { return zip_.BytesWritten(); }

 private:
  struct Image {
    PixelRect pixels;
    std::string name;  // in the archive: "files/NAME.jpg"
    LatLonBox box;
    bool written = false;
  };
  bool Fail(Reason reason) {
    if (reason_ == Reason::kNone) reason_ = reason != Reason::kNone ? reason : Reason::kWriteFailed;
    return false;
  }
  // The image's pixels in picture, encoded into *jpeg; false with *reason.
  bool EncodeImage(const Image& image, std::vector<uint8_t>* picture, std::vector<uint8_t>* jpeg,
                   Reason* reason) const;
  // Encodes the images and stores them in the archive, in their order.
  bool WriteImages(const std::vector<Image*>& images);

  std::string path_;
  std::string title_;
  GroundFrame frame_;
  std::vector<Image> images_;
  uint8_t rgb_[16][3] = {};               // the palette
  std::vector<std::vector<uint8_t>> rows_;  // canvas rows held, top first; empty when not
  int32_t north_ = 0;                     // the northernmost row received so far
  ZipWriter zip_;
  Reason reason_ = Reason::kNone;
};

// doc.kml of the images: the map's name and one GroundOverlay per image.
struct KmlOverlay {
  std::string name;  // the image's name without its folder and extension
  std::string href;  // the image in the archive
  LatLonBox box;
};
std::string KmlText(std::string_view title, const std::vector<KmlOverlay>& overlays);
