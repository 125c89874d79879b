// tessary-cli view: the map window's picture of a viewport, as a PNG.
#include <charconv>
#include <memory>
#include <string>

#include "catalogue/Catalogue.h"
#include "catalogue/Location.h"
#include "cli/Cli.h"
#include "cli/ReasonText.h"
#include "view/OverviewCache.h"
#include "view/Picture.h"
#include "view/PngFile.h"

namespace cli {
namespace {

// "native", or metres per pixel as a decimal within the view's limits.
bool ParseScale(const std::string& text, double* mpp) {
  // Returns before the range check, so the native scale is taken as the constant gives it.
  if (text == "native") {
    *mpp = view::kNativeMetresPerPixel;
    return true;
  }
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The whole text must be used up, so "3m" fails at the m. The limits are tested in negated form
  // because from_chars also reads "nan", and every comparison with NaN is false: value < min would
  // let it through.
  if (ec != std::errc() || ptr != end || !(value >= view::kMinMetresPerPixel) ||
      !(value <= view::kMaxMetresPerPixel))
    return false;
  *mpp = value;
  return true;
}

// "WxH" (or "W×H"), each 1 to kMaxViewPixels.
bool ParseSize(const std::string& text, int32_t* width, int32_t* height) {
  // The multiplication sign is two bytes in UTF-8, hence the skip of 2. "800x600" is cut at 3 and
  // its height starts at 4; with the sign it starts at 5.
  size_t cut = text.find('x');
  size_t skip = 1;
  if (cut == std::string::npos) {
    cut = text.find("\xC3\x97");
    skip = 2;
  }
  if (cut == std::string::npos) return false;
  int32_t w = 0, h = 0;
  if (!ParseInt32(text.substr(0, cut), &w) || !ParseInt32(text.substr(cut + skip), &h)) return false;
  if (w < 1 || h < 1 || w > view::kMaxViewPixels || h > view::kMaxViewPixels) return false;
  *width = w;
  *height = h;
  return true;
}

}  // namespace

int RunView(const Invocation& given) {
  // A copy, because TakeFlag works on the Invocation it is given. Flags still there after --quiet
  // has been taken are unknown ones.
  Invocation inv = given;
  const bool quiet = TakeFlag(&inv, "--quiet");
  if (!inv.flags.empty()) return UsageError("view: unknown option " + inv.flags[0]);
  if (inv.args.size() != 5) return UsageError("view needs X Y MPP WxH OUT.png");
  int32_t x = 0, y = 0, width = 0, height = 0;
  double mpp = 0;
  if (!ParseInt32(inv.args[0], &x) || !ParseInt32(inv.args[1], &y))
    return UsageError("view: X and Y are whole metres");
  if (!ParseScale(inv.args[2], &mpp))
    return UsageError("view: MPP is metres per pixel (" + std::to_string(view::kMinMetresPerPixel) +
                      " to 1000000) or native");
  if (!ParseSize(inv.args[3], &width, &height))
    return UsageError("view: the size is WxH pixels, each 1 to " + std::to_string(view::kMaxViewPixels));

  std::unique_ptr<CTileCatalogue> catalogue;
  int exitCode = kExitOk;
  // On failure exitCode is whatever OpenCatalogue put there, and it is passed on unchanged.
  if (!OpenCatalogue(inv, nullptr, false, &catalogue, &exitCode)) return exitCode;
  // The overviews' cache beside a portable copy's own catalogue, else per user.
  CatalogueLocation location;
  // With --db the && stops at once, so the default place is not looked up and the copy does not
  // count as portable.
  const bool portable = inv.db.empty() && FindCatalogue(&location) && location.portable;
  std::string cache;
  // Finding no place for the cache does not stop the view; the picture is then given an empty
  // path.
  if (!view::OverviewCachePath(catalogue->DatabasePath(), portable, &cache)) cache.clear();

  view::CLibraryPicture picture(catalogue->Records(), cache);
  const view::Viewport v = view::Viewport::FromCorner(x, y, mpp, width, height);
  view::RenderOptions options;
  options.outlines = false;
  options.scaleBar = false;
  options.wait = true;
  view::PixelBuffer buffer;
  // False from Render is reported as lack of memory, whatever led to it.
  if (!picture.Render(v, options, &buffer)) return Failure("view: " + std::string(ReasonText(Reason::kOutOfMemory)));
  const std::string& out = inv.args[4];
  Reason why = Reason::kNone;
  // The overviews it had to build, for the next view (and the window).
  picture.SaveOverviews();
  // SaveOverviews has already run, so a PNG that cannot be written does not cost the overviews
  // just built.
  if (!view::WriteRgbPng(out.c_str(), buffer, &why))
    return Failure("cannot write " + out + ": " + std::string(ReasonText(why)));
  if (!quiet) Print(out + ": " + std::to_string(width) + " \xC3\x97 " + std::to_string(height) + " px\n");
  return kExitOk;
}

}  // namespace cli
