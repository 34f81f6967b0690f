// The battle-map reader: structures and cells of each format, the seasons
// and the ground around, and files that are cut short or damaged.
#include "content/batmap.h"

#include <cstdio>
#include <random>
#include <tuple>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "classes/players.h"
#include "runtime/dirs.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "support/batmapfile.h"
#include "support/testdirs.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "turn/gameloop.h"
#include "units/montab.h"
#include "units/unitrules.h"
#include "units/unitstore.h"
#include "world/climate.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"

namespace {

// Writes battle-map files of chosen formats to one test path, reads them and checks the cells,
// structures, result codes, log lines and generator draws that follow. The fixture prepares a
// world, a battle square and a seasonal template; a case clears the field, reads its bytes and
// looks at the cells or at the list from structures(). The reader depends on globals: the field's
// width, the season, the editor flag, the ground of the square and its neighbours, and the
// generator's state. A test therefore sets those it cares about before it reads.
constexpr int32_t BX = 5, BY = 5;
constexpr int32_t SEASONAL = 1901;  // a test template winter sweeps away

class BatMap : public unitworld {
 protected:
  testdirs dirs;
  std::string path;
  int32_t tree = -1;
  void SetUp() override {
    unitworld::SetUp();
    path = std::string(filepath_batmaps) + "/test.vrkm";
    tree = mn2n("Tree", 0);
    plaintemplate(SEASONAL, "Test Shrub");
    montab[SEASONAL].fx[0] = {FX_SEASONAL, 1};
    // monlast is the highest template number in use, and the damaged-file test holds placed
    // templates to it, so it must cover the added one.
    if (monlast < SEASONAL) monlast = SEASONAL;
    season = SEASON_SUMMER;
    batmapeditormode = 0;
    batx = BX;
    baty = BY;
    field(160);
  }
  void TearDown() override {
    // Both are globals that would otherwise carry over into the next test.
    season = 0;
    batmapeditormode = 0;
    unitworld::TearDown();
  }
  // Leaves an empty battleground of the given width. A cleared cell has ground -1, which tells a
  // field that was not read from one where the default ground was filled in.
  static void field(int32_t width) {
    clearbattleground();
    batwidth = width;
  }
  // Goes through readbatmap(), which returns BATMAP_BADEND for a file without its end;
  // loadbatmap() stops the program there, so the death test calls that one directly.
  int32_t read(const std::string &bytes, int32_t centre) {
    writetestfile(path, bytes);
    return readbatmap(path.c_str(), centre, BX, BY);
  }
};

// The structures on the battleground: (column, row, template).
std::vector<std::tuple<int32_t, int32_t, int32_t>> structures() {
  std::vector<std::tuple<int32_t, int32_t, int32_t>> found;
  // The columns form the outer loop, so expected lists must be sorted by column, then by row.
  for (int32_t c = 0; c < batwidth; c++)
    for (int32_t r = 0; r < BATROWS; r++) {
      const int32_t t = batcell(c, r)->terr;
      if (t >= 0) found.push_back({c, r, unittab[t].mnr});
    }
  return found;
}

// Runs the reader with the debug log on and returns what it printed.
template <typename F>
std::string logof(F run) {
  debuglevel = 1;
  testing::internal::CaptureStdout();
  run();
  const std::string out = testing::internal::GetCapturedStdout();
  debuglevel = 0;
  return out;
}

}  // namespace

TEST_F(BatMap, AFormat8FileLandsCentredOnTheGivenColumn) {
  const int16_t gate = static_cast<int16_t>(mn2n("Wooden Gate", 0));
  // The marks c * 100 + r differ for each cell and the grounds stay within 1 to 27, never the
  // default 0, so a file put down shifted or transposed shows.
  const std::string bytes =
      batmapbytes(8, tree, 40, 20, {{0, 0, gate}, {20, 19, static_cast<int16_t>(tree)}, {39, 7, gate}},
                  [](int32_t c, int32_t r) {
                    return batmapcellrec{static_cast<int16_t>((c + r) % 27 + 1), c * 100 + r};
                  });
  int32_t result = 0;
  const std::string log = logof([&] { result = read(bytes, 80); });
  ASSERT_EQ(result, BATMAP_READ);
  using s = std::tuple<int32_t, int32_t, int32_t>;
  // A file 40 wide centred on column 80 starts at 80 - 40 / 2 = 60, so its columns 0, 20 and 39
  // land on 60, 80 and 99.
  EXPECT_EQ(structures(), (std::vector<s>{{60, 0, gate}, {80, 19, tree}, {99, 7, gate}}));
  const int32_t u = batcell(60, 0)->terr;
  EXPECT_EQ(unittab[u].owner, PL_TERRAIN);
  EXPECT_TRUE(unittab[u].flags & UST_TEMPORARY);
  EXPECT_EQ(reinterpret_cast<uint8_t *>(unittab[u].bat)[0], 255);
  EXPECT_EQ(unittab[u].x, BX);
  EXPECT_EQ(unittab[u].y, BY);
  for (int32_t c = 0; c < 160; c++)
    for (int32_t r = 0; r < BATROWS; r++) {
      const int32_t j = c - 60;
      const batsquare &cell = *batcell(c, r);
      if (j >= 0 && j < 40) {
        EXPECT_EQ(cell.ground, (j + r) % 27 + 1) << c << "," << r;
        EXPECT_EQ(cell.flags, static_cast<uint32_t>(j * 100 + r)) << c << "," << r;
      } else {
        EXPECT_EQ(cell.ground, 0) << c << "," << r;  // the square's own ground
        EXPECT_EQ(cell.flags, 0u);
      }
    }
  // The field's 160 columns less the file's 40 leave 120 columns of 20 rows, so 2400 squares take
  // the default ground.
  EXPECT_EQ(log, "fmt " + std::to_string(tree) + ", ctm " + std::to_string(tree) +
                     "\ndefaultground 0 put in " + std::to_string(120 * 20) + " squares\n");
}

// A file records the Tree's template number at the time of writing, and the reader shifts its
// structures by how far the Tree has moved since. With a base of tree - 7, a filed gate - 7 gains
// 7 and is the gate again. Format 1 has no base word, so BATMAPOLDTREE stands in for it.
TEST_F(BatMap, TemplatesMoveWithTheTree) {
  const int16_t gate = static_cast<int16_t>(mn2n("Wooden Gate", 0));
  const struct {
    const char *what;
    int32_t format, base;
    int32_t written;  // the template number in the file
  } cases[] = {
      {"written when the tree was 7 rows earlier", 8, tree - 7, gate - 7},
      {"written when the tree was 3 rows later", 4, tree + 3, gate + 3},
      {"a file without a base word", 1, 0, gate - (tree - BATMAPOLDTREE)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    field(160);
    ASSERT_EQ(read(batmapbytes(c.format, c.base, 40, 20, {{5, 5, static_cast<int16_t>(c.written)}}, plaincells(3)),
                   80),
              BATMAP_READ);
    using s = std::tuple<int32_t, int32_t, int32_t>;
    EXPECT_EQ(structures(), (std::vector<s>{{65, 5, gate}}));
  }
}

TEST_F(BatMap, OldFormatsAndTheirGround) {
  const struct {
    const char *what;
    int32_t format;
    int16_t filed, expected;
    uint32_t mark;
  } cases[] = {
      {"format 1 has no cells", 1, 5, 0, 0},
      {"format 2 has no cells", 2, 5, 0, 0},
      {"format 3 has no marks", 3, 20, 25, 0},
      {"format 4", 4, 20, 25, 0x2000},
      {"format 5", 5, 20, 23, 0x2000},
      {"format 6", 6, 20, 22, 0x2000},
      {"format 7", 7, 20, 21, 0x2000},
      {"format 8 unchanged", 8, 20, 20, 0x2000},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    field(40);
    // Set beforehand to show that a read replaces the old flags, even for formats that bring no
    // marks of their own.
    batcell(20, 3)->flags = BSQ_MIST;
    ASSERT_EQ(read(batmapbytes(c.format, tree, 40, 20, {},
                               [&](int32_t, int32_t) { return batmapcellrec{c.filed, 0x2000}; }),
                   20),
              BATMAP_READ);
    EXPECT_EQ(batcell(20, 3)->ground, c.expected);
    EXPECT_EQ(batcell(20, 3)->flags, c.mark);
  }
}

// The expected values add up one format step at a time. Before format 5, grounds from 19 up gain
// two; then those from 2 up gain one before format 6, those from 9 up before format 7 and those
// from 16 up before format 8. So 19 in format 3 becomes 21, 22, 23 and 24. Converted grounds stop
// at 28, negative ones stay, and format 8 is taken as it is.
TEST_F(BatMap, GroundClassesOfOlderFormats) {
  const struct {
    int16_t ground;
    int32_t format;
    int16_t expected;
  } cases[] = {
      {0, 3, 0},   {1, 3, 1},   {2, 3, 3},   {8, 3, 10},  {15, 3, 18}, {18, 3, 21}, {19, 3, 24}, {24, 3, 28},
      {26, 3, 28}, {2, 5, 3},   {8, 5, 10},  {19, 5, 22}, {8, 6, 8},   {9, 6, 10},  {15, 6, 17}, {16, 6, 18},
      {15, 7, 15}, {16, 7, 17}, {28, 7, 28}, {30, 8, 30}, {-1, 4, -1}, {1, 5, 1},
  };
  for (const auto &c : cases)
    EXPECT_EQ(batmapground(c.ground, c.format), c.expected) << c.ground << " in format " << c.format;
}

TEST_F(BatMap, AFileNarrowerThanTheCentreLosesItsEdges) {
  field(32);
  ASSERT_EQ(read(batmapbytes(8, tree, 40, 20, {{3, 2, static_cast<int16_t>(tree)}, {4, 2, static_cast<int16_t>(tree)}},
                             [](int32_t c, int32_t) { return batmapcellrec{static_cast<int16_t>(c), 0}; }),
                 16),
            BATMAP_READ);
  using s = std::tuple<int32_t, int32_t, int32_t>;
  // The file starts at 16 - 40 / 2 = -4, so its column 3 falls off the left edge and column 4
  // lands on 0. On the right, column 35 lands on 31 and the last four are lost.
  EXPECT_EQ(structures(), (std::vector<s>{{0, 2, tree}}));
  EXPECT_EQ(batcell(0, 0)->ground, 4);
  EXPECT_EQ(batcell(31, 0)->ground, 35);  // format 8 keeps what it holds
}

TEST_F(BatMap, WinterSweepsAwaySeasonalStructures) {
  const struct {
    const char *what;
    int16_t season;
    bool snowy, editor;
    int32_t draws;  // with every draw keeping the structure
  } cases[] = {
      {"summer", SEASON_SUMMER, false, false, 1},
      {"spring on snow", SEASON_SPRING, true, false, 2},
      {"autumn", SEASON_AUTUMN, false, false, 2},
      {"autumn on snow", SEASON_AUTUMN, true, false, 3},
      {"winter", SEASON_WINTER, false, false, 0},
      {"winter in the editor", SEASON_WINTER, true, true, 0},
  };
  const std::string bytes = batmapbytes(8, tree, 40, 20, {{20, 5, SEASONAL}}, plaincells(0));
  // What making the structure's unit draws, besides the season's draws.
  const randstate start = rndstate();
  // Making one unit by hand measures its own draws, so that the totals below can be split into
  // season draws and unit draws.
  unittab[newunit(BX, BY, PL_TERRAIN, FOL_NONE, SEASONAL)].flags |= UST_TEMPORARY;
  const int32_t unitdraws = drawssince(start);
  removetempmen();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    season = c.season;
    batmapeditormode = c.editor ? 1 : 0;
    squares[BX][BY].ground = c.snowy ? GR_SNOW : GR_GRASS;
    // Over many generator states the structure stands exactly when every
    // draw kept it, and no draw follows one that swept it away.
    int32_t kept = 0;
    for (uint32_t seed = 1; seed <= 100; seed++) {
      field(40);
      removetempmen();
      seedrnd(seed * 7919);
      // The expected outcome is worked out by making the season's draws here first; setrndstate()
      // then rewinds the generator so that the reader meets the same numbers.
      const randstate before = rndstate();
      bool keep = true;
      if (c.season == SEASON_WINTER) {
        keep = c.editor;
      } else {
        // Order and limits must match the reader's, as each draw moves the generator on. Autumn on
        // snow keeps the structure with a chance of 0.25 * 0.5 * 0.9, about 11 in 100.
        if (c.season == SEASON_AUTUMN) keep = rnd(100) >= 75;
        if (keep && c.snowy) keep = rnd(100) >= 50;
        if (keep) keep = rnd(100) >= 10;
      }
      const int32_t seasondraws = drawssince(before);
      setrndstate(before);
      ASSERT_EQ(read(bytes, 20), BATMAP_READ);
      EXPECT_EQ(batcell(20, 5)->terr >= 0, keep) << seed;
      EXPECT_EQ(drawssince(before), seasondraws + (keep ? unitdraws : 0)) << seed;
      if (keep) {
        kept++;
        EXPECT_EQ(seasondraws, c.draws) << seed;
      }
    }
    // Without this check the loop could pass with no seed that keeps the structure, leaving the
    // full draw counts untested.
    if (c.season == SEASON_WINTER && !c.editor) EXPECT_EQ(kept, 0);
    else EXPECT_GT(kept, 0);
  }
  squares[BX][BY].ground = GR_GRASS;
}

TEST_F(BatMap, TheGroundFollowsTheSquareAndItsNeighbours) {
  const struct {
    const char *what;
    int32_t plane;          // the plane the battle square lies on
    int16_t own;            // the battle square's ground
    int16_t neighbour;      // a neighbour's ground, -1 none
    int16_t filed[6];       // grounds in the file, one per column group
    int16_t expected[6];
  } cases[] = {
      {"plain", 0, 0, -1, {0, 3, 28, 11, 12, 13}, {0, 3, 28, 11, 12, 13}},
      {"snow", 0, GR_SNOW, -1, {0, 3, 28, 11, 12, 13}, {10, 10, 10, 14, 12, 14}},
      {"Hades", 5, 1, -1, {0, 3, 28, 11, 12, 13}, {0, 3, 28, 24, 24, 24}},
      {"beside lava", 0, 0, GR_LAVA, {0, 3, 14, 11, 12, 13}, {0, 3, 14, 17, 17, 17}},
      {"beside the black sea", 0, 0, 24, {0, 3, 14, 11, 12, 13}, {0, 3, 14, 24, 24, 24}},
      {"beside the sea", 0, 0, 11, {0, 3, 14, 11, 12, 13}, {0, 3, 14, 11, 12, 13}},
      {"holes take the square's ground", 0, 7, -1, {-1, -1, 2, -1, 11, -1}, {7, 7, 2, 7, 11, 7}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Six planes are needed because the Hades case uses index 5; making the world for each case
    // keeps one case's neighbour ground out of the next.
    makeworld({{12, 12, TERR_PLAIN}, {12, 12, TERR_PLAIN}, {12, 12, TERR_PLAIN}, {12, 12, TERR_PLAIN},
               {12, 12, TERR_PLAIN}, {12, 12, TERR_PLAIN}});
    // Squares are addressed in world columns, so the plane's first column is added to BX.
    const int32_t x = planes[c.plane].x0 + BX;
    batx = x;
    squares[x][BY].ground = c.own;
    if (c.neighbour >= 0) squares[x + 1][BY - 1].ground = c.neighbour;
    field(60);
    writetestfile(path, batmapbytes(8, tree, 60, 20, {}, [&](int32_t col, int32_t) {
                    return batmapcellrec{c.filed[col / 10], 0};
                  }));
    ASSERT_EQ(readbatmap(path.c_str(), 30, x, BY), BATMAP_READ);
    // Centre 30 on a field of 60 lines file and field columns up, so column g * 10 + 4 lies inside
    // group g.
    for (int32_t g = 0; g < 6; g++) EXPECT_EQ(batcell(g * 10 + 4, 8)->ground, c.expected[g]) << g;
  }
}

TEST_F(BatMap, ALaterColumnOfNeighboursDecides) {
  makeworld({{12, 12, TERR_PLAIN}});
  // Lava in the left column, water in the middle one: the middle column
  // comes later and water changes nothing.
  squares[BX - 1][BY + 1].ground = GR_LAVA;
  squares[BX][BY - 1].ground = 11;
  field(40);
  // Lava alone would turn this filed 11 into 17, as in the test before, so an 11 left standing
  // shows that the middle column overrode it.
  ASSERT_EQ(read(batmapbytes(8, tree, 40, 20, {}, plaincells(11)), 20), BATMAP_READ);
  EXPECT_EQ(batcell(20, 0)->ground, 11);
  // Within a column the first match counts.
  squares[BX + 1][BY - 1].ground = 24;
  // The 24 at BY - 1 comes before the 11 at BY + 1; if the later match counted, the ground would
  // stay 11.
  squares[BX + 1][BY + 1].ground = 11;
  field(40);
  ASSERT_EQ(read(batmapbytes(8, tree, 40, 20, {}, plaincells(11)), 20), BATMAP_READ);
  EXPECT_EQ(batcell(20, 0)->ground, 24);
}

TEST_F(BatMap, FilesThatAreNotRead) {
  std::string good = batmapbytes(8, tree, 40, 20, {}, plaincells(0));
  std::string badmagic = good;
  badmagic[0] ^= 1;
  std::string future = good;
  // Byte 4 is the low byte of the little-endian format word, and 9 is one past the newest format
  // read here.
  future[4] = 9;
  std::string negative = good;
  // Byte 7 is the top byte of that word: 0x80000000 with the 8 below it reads as -2147483640, the
  // number in the expected log.
  negative[7] = static_cast<char>(0x80);
  const struct {
    const char *what;
    std::string bytes;
    bool write;
    const char *log;
  } cases[] = {
      {"a missing file", "", false, "can't open '%s' for reading\n"},
      {"an empty file", "", true, "loadbatmap bad magic\n"},
      {"half a magic", good.substr(0, 3), true, "loadbatmap bad magic\n"},
      {"a wrong magic", badmagic, true, "loadbatmap bad magic\n"},
      {"a newer format", future, true, "loadbatmap bad format 9 in '%s'\n"},
      {"a negative format", negative, true, "loadbatmap bad format -2147483640 in '%s'\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    field(40);
    // The path is shared, so a file from an earlier test or case would otherwise pass for the
    // missing one.
    remove(path.c_str());
    if (c.write) writetestfile(path, c.bytes);
    // Matches none of the result codes, so a result that was never assigned fails the check.
    int32_t result = -5;
    const std::string log = logof([&] { result = loadbatmap(path.c_str(), 20, BX, BY); });
    EXPECT_EQ(result, BATMAP_BADFILE);
    char expected[1000];
    snprintf(expected, sizeof expected, c.log, path.c_str());
    EXPECT_EQ(log, expected);
    EXPECT_TRUE(structures().empty());
    EXPECT_EQ(batcell(0, 0)->ground, -1);
  }
}

TEST_F(BatMap, FilesCutShortStopAtTheirEnd) {
  // Two formats, with their structure records; every length the file can
  // be cut to.
  const int16_t gate = static_cast<int16_t>(mn2n("Wooden Gate", 0));
  const std::vector<batmapstruct> structs = {{10, 1, gate}, {11, 2, gate}, {12, 3, gate}, {13, 4, gate}};
  for (int32_t format : {2, 8}) {
    const std::string whole = batmapbytes(format, tree, 40, 20, structs, plaincells(2));
    const size_t header = format >= 2 ? 20 : 16;
    // Every cut through the header and the structures; through the cells,
    // where each cut is alike, every 37th and the last ones.
    std::vector<size_t> cuts;
    for (size_t len = 0; len <= whole.size(); len++)
      if (len <= 20 + 6 * structs.size() + 4 || len % 37 == 0 || len + 4 >= whole.size()) cuts.push_back(len);
    for (size_t len : cuts) {
      SCOPED_TRACE(testing::Message() << "format " << format << " cut to " << len);
      field(40);
      // Structures are temporary units; those of the previous cut must go, or they would pile up
      // over the many reads.
      removetempmen();
      const int32_t result = read(whole.substr(0, len), 20);
      // Complete structure records before the cut, never one more.
      const size_t records = len < header ? 0 : std::min<size_t>((len - header) / 6, structs.size());
      // Fewer than four bytes cannot hold the magic, so the file is refused before any structure
      // is read.
      if (len < 4) {
        EXPECT_EQ(result, BATMAP_BADFILE);
        continue;
      }
      // A structure record takes 6 bytes after the header of 20: a cut at 37 leaves 17 bytes, so
      // two whole records and two structures.
      EXPECT_EQ(structures().size(), records);
      // A format cut short reads as format 0, which has no cells.
      if (len < 8 || format < 3 || len == whole.size()) EXPECT_EQ(result, BATMAP_READ);
      else EXPECT_EQ(result, BATMAP_BADEND);
    }
  }
}

TEST_F(BatMap, DamagedEndsStopTheProgram) {
  // A file of format 3 that claims millions of cells and holds none.
  std::string hugecells = batmapbytes(2, tree, 4000000, 2000000, {}, plaincells(0));
  hugecells[4] = 3;
  // The cuts count bytes: 20 of header, 6 a structure, 2 for the structures' end and, in format 8,
  // 6 a cell. So 20 + 2 + 40 * 20 * 6 = 4822 bytes keep all cells and drop just the end marker.
  const struct {
    const char *what;
    std::string bytes;
  } cases[] = {
      {"a wrong end marker", batmapbytes(8, tree, 40, 20, {}, plaincells(0), -554)},
      {"no end marker", batmapbytes(8, tree, 40, 20, {}, plaincells(0)).substr(0, 20 + 2 + 40 * 20 * 6)},
      {"cells cut short", batmapbytes(4, tree, 40, 20, {}, plaincells(0)).substr(0, 20 + 2 + 100)},
      {"no structure end", batmapbytes(8, tree, 40, 20, {{3, 3, static_cast<int16_t>(tree)}}, plaincells(0))
                               .substr(0, 20 + 6)},
      {"more cells than the file holds", hugecells},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    writetestfile(path, c.bytes);
    // The death test runs the call in a child process, so the loop goes on after each stop.
    EXPECT_DEATH(loadbatmap(path.c_str(), 20, BX, BY), "battle map '.*' does not end with its end marker(.|\n)*bad -555");
  }
}

TEST_F(BatMap, DamagedFilesLoadOrStopCleanly) {
  const int16_t gate = static_cast<int16_t>(mn2n("Wooden Gate", 0));
  const std::string whole =
      batmapbytes(8, tree, 40, 20, {{10, 1, gate}, {30, 2, static_cast<int16_t>(tree)}, {20, 19, gate}},
                  [](int32_t c, int32_t r) { return batmapcellrec{static_cast<int16_t>((c * r) % 29), 0x2000}; });
  // A separate generator with a fixed seed repeats the same 300 damaged files on each run,
  // whatever the game generator does.
  std::mt19937 gen(20240611);
  int32_t outcomes[3] = {0, 0, 0};
  for (int32_t run = 0; run < 300; run++) {
    std::string bytes = whole;
    // Flip a few bytes, then maybe cut the file or add rubbish at its end.
    const int32_t flips = 1 + static_cast<int32_t>(gen() % 6);
    // Half of the flips hit the header and the structures.
    for (int32_t i = 0; i < flips; i++) {
      // The header and the three structures take 38 bytes, so the first 64 cover them, the
      // structures' end and a few cells.
      const size_t at = gen() % 2 ? gen() % 64 : gen() % bytes.size();
      bytes[at] = static_cast<char>(gen() & 0xff);
    }
    if (gen() % 3 == 0) bytes.resize(gen() % bytes.size());
    if (gen() % 5 == 0)
      for (int32_t i = 0; i < 40; i++) bytes.push_back(static_cast<char>(gen() & 0xff));
    field(1 + static_cast<int32_t>(gen() % MAXBATWIDTH));
    removetempmen();
    testing::internal::CaptureStderr();  // the warnings about bad magic and formats
    // Centres run from -1000 to 1999, so the file may lie partly or wholly beside the field.
    const int32_t result = read(bytes, static_cast<int32_t>(gen() % 3000) - 1000);
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(result == BATMAP_READ || result == BATMAP_BADFILE || result == BATMAP_BADEND) << run;
    // The codes run from -1 to 1, so adding 1 gives an index from 0 to 2; the check above has to
    // come first.
    outcomes[result + 1]++;
    checkbattleground();
    // A damaged base word or record can yield any template number, but one that reaches the field
    // must exist in the table.
    for (const auto &[c, r, m] : structures()) {
      ASSERT_GE(m, 0);
      ASSERT_LE(m, monlast);
    }
  }
  // The runs reach every outcome.
  EXPECT_GT(outcomes[0], 0);
  EXPECT_GT(outcomes[1], 0);
  EXPECT_GT(outcomes[2], 0);
}
