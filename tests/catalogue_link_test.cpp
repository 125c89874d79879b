/*
 * Checks how catalogue records are joined to their east and south neighbours by tile name, how
 * column and row are read from a name, and how a point is matched to a tile. Records go in through
 * SetRecords, are linked in place and are copied out for inspection, so an index refers to a
 * position in the list the test supplied. Hand-worked cases fix the rules, and randomly built
 * catalogues are then compared with a plain reference walk. Map y grows northward, so a tile's
 * bottom is its top minus its height.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "catalogue/Catalogue.h"
#include "support/CatalogueSupport.h"

namespace {

using testsupport::MakeRecord;
using testsupport::Records;
using testsupport::SetRecords;

// Links a copy of the records in a fresh catalogue, so one case cannot leave indices behind for
// the next. The order is kept: out[i] is the record passed at i.
std::vector<STBRecord> Linked(std::vector<STBRecord> records) {
  CTileCatalogue catalogue(nullptr, "");
  SetRecords(catalogue, records);
  EXPECT_EQ(catalogue.LinkNeighbours(), 1);
  return Records(catalogue);
}

TEST(LinkNeighbours, EdgesComeFromLaterNeighboursOrTheNominalExtent) {
  const STBRecord a = MakeRecord("/t/M123045.stb", 1000.0f, 9000.0f);
  const STBRecord east = MakeRecord("/t/M124045.stb", 4200.5f, 9001.0f);
  const STBRecord south = MakeRecord("/t/M123046.stb", 999.0f, 5800.25f);

  std::vector<STBRecord> out = Linked({a});
  // With no neighbour the nominal 3251 applies: 1000 + 3251 = 4251 to the east and 9000 - 3251 =
  // 5749 to the south. Index 0 means none, which is unambiguous because a neighbour must come
  // later in the list and so cannot be record 0.
  EXPECT_EQ(out[0].fRight, 4251.0f);
  EXPECT_EQ(out[0].fBottom, 5749.0f);
  EXPECT_EQ(out[0].nRightIndex, 0);
  EXPECT_EQ(out[0].nBelowIndex, 0);

  out = Linked({a, east, south});
  EXPECT_EQ(out[0].nRightIndex, 1);
  // The edge is the neighbour's own corner, not the nominal one: east's left 4200.5 replaces 4251,
  // and south's top 5800.25 replaces 5749. The neighbours' other coordinates, 9001 and 999, play
  // no part.
  EXPECT_EQ(out[0].fRight, 4200.5f);
  EXPECT_EQ(out[0].nBelowIndex, 2);
  EXPECT_EQ(out[0].fBottom, 5800.25f);
  EXPECT_EQ(out[1].fRight, 4200.5f + 3251.0f);
  EXPECT_EQ(out[2].fBottom, 5800.25f - 3251.0f);

  // Neighbours before the record are not searched.
  out = Linked({east, south, a});
  EXPECT_EQ(out[2].nRightIndex, 0);
  EXPECT_EQ(out[2].fRight, 4251.0f);
  EXPECT_EQ(out[2].nBelowIndex, 0);

  // Names compare with case: a lower-case neighbour is not found, although
  // its own column and row read correctly.
  out = Linked({a, MakeRecord("/t/m124045.stb", 1.0f, 2.0f)});
  EXPECT_EQ(out[0].nRightIndex, 0);
  int32_t column = 0, row = 0;
  CTileCatalogue::ParseTileName("/t/m124045.stb", &column, &row);
  EXPECT_EQ(column, 124);
  EXPECT_EQ(row, 45);

  // Column 999's east neighbour would be M1000045: no seven-letter name.
  out = Linked({MakeRecord("/t/M999045.stb"), MakeRecord("/t/M000045.stb"),
                MakeRecord("/t/M1000045.stb", 77.0f)});
  EXPECT_EQ(out[0].nRightIndex, 2) << "only a name of that exact text matches";
  EXPECT_EQ(out[0].fRight, 77.0f);

  // Several later records with the neighbour's name: the last one wins.
  out = Linked({a, MakeRecord("/x/M124045.stb", 1.0f), MakeRecord("/y/M124045.stb", 2.0f)});
  // Both candidates lie in folders other than the record's own, so the match rests on the file
  // name and not on the path.
  EXPECT_EQ(out[0].nRightIndex, 2);
  EXPECT_EQ(out[0].fRight, 2.0f);
}

TEST(LinkNeighbours, AFoundIndexIsKeptWhenItsNeighbourHasGone) {
  STBRecord a = MakeRecord("/t/M123045.stb", 1000.0f, 9000.0f);
  // Points past the end of this one-record catalogue, and linking leaves it so. A non-zero index
  // keeps its edge as well, while the zero index below counts as unset and its stale edge of 1 is
  // recomputed as 9000 - 3251 = 5749.
  a.nRightIndex = 5;
  a.fRight = 4321.0f;
  a.nBelowIndex = 0;
  a.fBottom = 1.0f;
  const std::vector<STBRecord> out = Linked({a});
  EXPECT_EQ(out[0].nRightIndex, 5);
  EXPECT_EQ(out[0].fRight, 4321.0f);
  EXPECT_EQ(out[0].fBottom, 5749.0f);
}

TEST(ParseTileName, ReadsLikeTheCLibraryOnThreeCharacterFields) {
  struct Case {
    const char* path;
    int32_t column, row;
  };
  // The name runs from the last slash or backslash to its first dot. Its first byte is skipped,
  // the next three are the column and the three after that the row; each field is read as far as
  // it makes a number, otherwise 0. "X-01+02" splits into "-01" and "+02", giving -1 and 2. Fields
  // count bytes, so one three-byte character fills the whole column field.
  const Case cases[] = {
      {"C:\\maps\\M123045.stb", 123, 45},
      {"/t/M001002.tar.stb", 1, 2},
      {"/t.d/M001002", 1, 2},
      {"M12", 12, 0},
      {"M1234", 123, 4},
      {"X-01+02.stb", -1, 2},
      {"M 12 34.stb", 12, 34},
      {"M12a045.stb", 12, 45},
      {"Mabcdefg.stb", 0, 0},
      {"", 0, 0},
      {".stb", 0, 0},
      {"M\xe5\x9c\x96"
       "123.stb",
       0, 123},
  };
  for (const Case& c : cases) {
    // Starts at -7 so that a 0 for an empty or unreadable field is known to have been stored.
    int32_t column = -7, row = -7;
    EXPECT_EQ(CTileCatalogue::ParseTileName(c.path, &column, &row), 1);
    EXPECT_EQ(column, c.column) << c.path;
    EXPECT_EQ(row, c.row) << c.path;
    int32_t refColumn = 0, refRow = 0;
    testsupport::ReferenceParseTileName(c.path, &refColumn, &refRow);
    EXPECT_EQ(column, refColumn) << c.path;
    EXPECT_EQ(row, refRow) << c.path;
  }
}

// Random catalogues with a dense grid of names, so that neighbours,
// duplicates, lower-case names, other extensions, folders, stored indices and
// malformed names all occur; linking must equal the plain quadratic walk
// byte for byte.
TEST(LinkNeighbours, MatchesTheQuadraticWalkOnShuffledCatalogues) {
  // The fixed seed repeats the same catalogues on each run of a build, so the round number in a
  // failure is enough to find it again.
  std::mt19937 random(7);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const char* folders[] = {"/a/", "/b/c/", "C:\\maps\\", "", "rel/", "/a.b/"};
  const char* extensions[] = {".stb", ".STB", "", ".x.stb"};
  for (int round = 0; round < 200; ++round) {
    std::vector<STBRecord> records(static_cast<size_t>(pick(120)));
    for (STBRecord& r : records) {
      char name[64];
      const int shape = pick(20);
      if (shape == 0) {
        std::snprintf(name, sizeof name, "junk%d", pick(5));
      } else if (shape == 1) {
        // One to four digits, so the row field is often empty or short: "M1234" reads as column
        // 123, row 4.
        std::snprintf(name, sizeof name, "M%d", pick(3000));
      } else if (shape == 2) {
        // Straddles the step from 999 to 1000, where a neighbour's name grows by a character and
        // no longer splits into fields of three.
        std::snprintf(name, sizeof name, "M%03d%03d", 998 + pick(3),
                      pick(2) ? pick(3) : 998 + pick(3));
      } else if (shape == 3) {
        // -100 prints as four characters and shifts the fields: "M-100-05" reads as column "-10"
        // and row "0-0", which is 0.
        std::snprintf(name, sizeof name, "M%03d%03d", pick(4) - 101, pick(13) - 11);  // minus signs
      } else {
        // Just 25 positions for up to 119 records, so neighbours and duplicates are frequent.
        std::snprintf(name, sizeof name, "%c%03d%03d", pick(6) == 0 ? 'm' : 'M', pick(5), pick(5));
      }
      const std::string path = std::string(folders[pick(6)]) + name + extensions[pick(4)];
      r = MakeRecord(pick(30) == 0 ? "" : path, static_cast<float>(pick(100000)) * 0.5f,
                     static_cast<float>(pick(100000)) * 0.25f);
      if (pick(8) == 0) {
        // May be 0, which leaves a stale edge beside an unset index, or lie beyond the last
        // record; both must come out as in the reference.
        r.nRightIndex = pick(50);
        r.fRight = 123.0f;
      }
      if (pick(8) == 0) {
        r.nBelowIndex = pick(50);
        r.fBottom = -45.0f;
      }
      // Fills the array with no terminating zero, so reading the path has to stop at the array's
      // size.
      if (pick(50) == 0) std::memset(r.szPath, 'M', sizeof r.szPath);
    }
    CTileCatalogue ours(nullptr, ""), reference(nullptr, "");
    SetRecords(ours, records);
    SetRecords(reference, records);
    ours.LinkNeighbours();
    testsupport::ReferenceLinkNeighbours(reference);
    ASSERT_EQ(testsupport::FirstDifference(Records(ours), Records(reference)), "")
        << "round " << round;
  }
}

TEST(FindTileAt, WestAndNorthEdgesBelongToTheTile) {
  CTileCatalogue catalogue(nullptr, "");
  // Each tile spans 3251 from its north-west corner, with west and north edges included and east
  // and south excluded. At y = 3251 the first tile has ended (6502 - 3251) and the third begins.
  // LinkNeighbours is not called beforehand.
  SetRecords(catalogue, {MakeRecord("/t/M001001.stb", 0.0f, 6502.0f),
                         MakeRecord("/t/M002001.stb", 3251.0f, 6502.0f),
                         MakeRecord("/t/M001002.stb", 0.0f, 3251.0f)});
  struct Case {
    float x, y;
    int found;
    int32_t index;
  };
  const Case cases[] = {
      {100.0f, 6000.0f, 1, 0}, {3251.0f, 6000.0f, 1, 1},  // common east edge: the eastern tile
      {100.0f, 3251.0f, 1, 2},                            // common south edge: the southern tile
      {0.0f, 6502.0f, 1, 0},   {6502.0f, 6000.0f, 0, -1},
      {100.0f, 0.0f, 0, -1},   {-0.5f, 6000.0f, 0, -1},
  };
  for (const Case& c : cases) {
    // A miss must leave this -1 in place, as the cases expecting -1 check.
    int32_t index = -1;
    EXPECT_EQ(catalogue.FindTileAt(c.x, c.y, &index), c.found) << c.x << ", " << c.y;
    EXPECT_EQ(index, c.index) << c.x << ", " << c.y;
  }
}

}  // namespace
