// The map window's core on a library: overviews built from the tiles, the
// library reopened with its cache, and 1280 × 800 views rendered at every
// zoom from closer than native to the whole library, as a window would pan
// them. Prints one line a figure; bench/view_bench.sh runs it on a 60 × 60
// tile library.
//   view_bench CATALOGUE CACHE_FILE [THREADS]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/Catalogue.h"
#include "view/Picture.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

view::RenderOptions Options() {
  view::RenderOptions o;
  o.outlines = true;
  o.scaleBar = true;
  return o;
}

// Renders until the view is complete, as a window does when told the
// picture moved; returns the time to the first complete frame.
double UntilComplete(view::CLibraryPicture& picture, const view::Viewport& v) {
  const auto t0 = Clock::now();
  view::PixelBuffer out;
  for (;;) {
    view::RenderReport report;
    picture.Render(v, Options(), &out, &report);
    if (report.complete) return Ms(Clock::now() - t0);
    const uint64_t seen = picture.Generation();
    while (picture.Generation() == seen && !picture.Progress().finished)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: view_bench CATALOGUE CACHE_FILE [THREADS]\n");
    return 2;
  }
  const int32_t threads = argc > 3 ? std::atoi(argv[3]) : 2;
  CTileCatalogue catalogue(nullptr, argv[1]);
  int old = 0;
  if (!catalogue.LoadDatabase(argv[1], &old)) {
    std::fprintf(stderr, "cannot load %s\n", argv[1]);
    return 1;
  }
  const std::string cache = argv[2];
  std::error_code ec;
  std::filesystem::remove(cache, ec);
  std::printf("library: %d tiles\n", catalogue.Count());

  {
    view::CLibraryPicture picture(catalogue.Records(), cache);
    const auto t0 = Clock::now();
    picture.StartOverviews({0, 0}, threads);
    picture.WaitForOverviews();
    std::printf("overviews built and cached on %d threads: %.0f ms\n", threads, Ms(Clock::now() - t0));
  }

  view::CLibraryPicture picture(catalogue.Records(), cache);
  const auto t0 = Clock::now();
  const view::Viewport whole = view::FitBox(picture.Extent(), 1280, 800);
  picture.StartOverviews({whole.centreX, whole.centreY}, threads);
  const double first = UntilComplete(picture, whole);
  std::printf("reopened with the cache, whole library on screen: %.0f ms (first frame %.1f ms after opening)\n",
              Ms(Clock::now() - t0), first);
  picture.WaitForOverviews();

  // Every zoom from 4 screen pixels a map pixel to the whole library, each
  // panned across the library as a drag would move it.
  std::vector<double> all;
  const view::GroundBox box = picture.Extent();
  std::mt19937 random(26);
  std::printf("%-22s %8s %8s %8s\n", "metres/pixel (level)", "median", "worst", "frames");
  for (double mpp = view::kNativeMetresPerPixel / 4; mpp <= whole.metresPerPixel * 1.01; mpp *= 1.6) {
    std::vector<double> times;
    view::Viewport v = whole;
    v.metresPerPixel = mpp;
    std::uniform_real_distribution<double> x(box.west, box.east), y(box.south, box.north);
    v.centreX = x(random);
    v.centreY = y(random);
    view::PixelBuffer out;
    for (int frame = 0; frame < 40; ++frame) {
      // A drag of 40 pixels, turning now and then, then a jump elsewhere.
      if (frame % 10 == 0) {
        v.centreX = x(random);
        v.centreY = y(random);
      } else {
        v = view::DragBy(v, 40 * ((frame / 3) % 2 ? 1 : -1), 25);
      }
      const auto f0 = Clock::now();
      view::RenderReport report;
      picture.Render(v, Options(), &out, &report);
      times.push_back(Ms(Clock::now() - f0));
    }
    std::sort(times.begin(), times.end());
    all.insert(all.end(), times.begin(), times.end());
    char label[64];
    std::snprintf(label, sizeof label, "%.2f (%d)", mpp, view::OverviewLevel(mpp));
    std::printf("%-22s %6.1f ms %6.1f ms %8zu\n", label, times[times.size() / 2], times.back(), times.size());
  }
  std::sort(all.begin(), all.end());
  std::printf("all zooms: median %.1f ms, worst %.1f ms over %zu frames\n", all[all.size() / 2], all.back(),
              all.size());
  return 0;
}
