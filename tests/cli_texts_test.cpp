// The figures the usage text, the manual page and the documents name are
// the ones the code holds: the usage is built from the constants, the
// pages are written by hand and compared with them here.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "export/KmzSink.h"
#include "geo/MagneticModel.h"
#include "geo/MapPlace.h"
#include "output/OutputKinds.h"
#include "print/Sheet.h"
#include "support/Program.h"

namespace {

// The page's words with every run of blanks and newlines as one space and
// roff's escaped minus as a plain one, so that a phrase may span its lines.
std::string Words(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream raw;
  raw << in.rdbuf();
  std::string words;
  const std::string text = raw.str();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "\\-") == 0) {
      words += '-';
      ++i;
    } else if (text[i] == ' ' || text[i] == '\n' || text[i] == '\t') {
      if (!words.empty() && words.back() != ' ') words += ' ';
    } else {
      words += text[i];
    }
  }
  return words;
}

// A figure as the pages write it: 100000, 0.5, -1.
template <typename T>
std::string N(T value) {
  if constexpr (std::is_integral_v<T>) {
    return std::to_string(value);
  } else {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
  }
}

TEST(Texts, NameTheFiguresTheCodeHolds) {
  const std::string scales = "1:N (" + N(print::kMinScale) + " to " + N(print::kMaxScale) +
                             ", default " + N(print::kDefaultScale) + ")";
  const struct {
    const char* file;  // under the source folder
    std::string phrase;
  } cases[] = {
      {"packaging/tessary-cli.1.in", "longer than " + Gibibytes(kAskAboveBitmapBytes) +
                                         " GiB, or a print of more than " +
                                         N(kAskAboveSheets) + " sheets"},
      {"packaging/tessary-cli.1.in", "Over " + N(kKmzImagesMostShow) +
                                         " images it is written with a warning (most Garmin "
                                         "models show " +
                                         N(kKmzImagesMostShow) + "), over " +
                                         N(kKmzImagesLimit) + " only with"},
      {"packaging/tessary-cli.1.in", "prints at " + scales},
      {"packaging/tessary-cli.1.in", "More than " + N(print::kMaxSheets) + " sheets"},
      {"packaging/tessary-cli.1.in", "share " + N(print::kOverlapMm) + " mm"},
      {"packaging/tessary-cli.1.in",
       "kilometres (" + N(geo::kTrackMarginMetres / 1000) + " unless given)"},
      {"packaging/tessary-cli.1.in",
       "from " + geo::MagneticFirstDay() + " to " + geo::MagneticLastDay()},
      {"packaging/tessary-cli.1.in",
       "from " + N(geo::kMagneticLowestKm) + " to " + N(geo::kMagneticHighestKm) +
           " (0 by default)"},
      {"packaging/tessary.1.in", "A4 at 1:" + N(print::kDefaultScale)},
      {"README.md", "prints at " + scales},
      {"README.md", "A4 at 1:" + N(print::kDefaultScale)},
      {"README.md", "More than " + N(print::kMaxSheets) + " sheets are refused"},
      {"README.md", "models show " + N(kKmzImagesMostShow) + " images (a 30 km square), a few " +
                        N(kKmzImagesLimit) + ": beyond " + N(kKmzImagesMostShow) +
                        " the map is written with a warning, beyond " + N(kKmzImagesLimit) +
                        " only with"},
      {"docs/settings.md", "| " + N(print::kDefaultScale) + " | N of the scale 1:N, " +
                               N(print::kMinScale) + " to " + N(print::kMaxScale) + " |"},
      {"docs/windows-start.txt.in", "A4 at 1:" + N(print::kDefaultScale)},
      {"docs/windows-start.txt.in", "(預設 A4, 1:" + N(print::kDefaultScale) + ")"},
  };
  for (const auto& c : cases) {
    const std::string words = Words(std::string(TESSARY_SOURCE_DIR) + "/" + c.file);
    ASSERT_FALSE(words.empty()) << c.file;
    EXPECT_NE(words.find(c.phrase), std::string::npos) << c.file << " does not say: " << c.phrase;
  }
}

// Every {figure} of the usage text has its constant.
TEST(Texts, TheUsageLeavesNoFigureUnnamed) {
  for (const char* command : {"", "map", "declination"}) {
    std::vector<std::string> args = {"help"};
    if (*command) args.push_back(command);
    const testsupport::Outcome run = testsupport::RunProgram(TESSARY_CLI, args, ".");
    ASSERT_EQ(run.exit, 0) << command;
    EXPECT_EQ(run.out.find_first_of("{}"), std::string::npos) << run.out;
  }
}

}  // namespace
