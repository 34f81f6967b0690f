// Dressing a battleground from its square's terrain.
#include "battle/dressing.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batworld.h"
#include "battle/battlefield.h"
#include "battle/battleground.h"
#include "battle/battlestate.h"
#include "magic/enchant.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "support/worldfixture.h"
#include "units/ability.h"
#include "units/montab.h"
#include "units/unitrules.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"

namespace {

// The battle square's terrain, reshaped by some cases and put back after.
constexpr int16_t SITE = TERR_PLAIN;
constexpr int16_t TERR_HOBURGVILLAGE = 70, TERR_GEMDEPOSIT = 40, TERR_FAIRYCIRCLE = 197;
constexpr int32_t PLANE2X = 65;  // a square of the fixture's third plane

// SetUp clears the fort, tower and cliff settings because they change where pieces go and which
// flags cells get, so a test starts from an open field and sets only what it needs.
class Dressing : public batworld {
 protected:
  // A copy of the whole table entry, not just its spec. Tests write to terraintab directly, and a
  // changed entry would otherwise carry over into later tests.
  terrain saved;
  void SetUp() override {
    batworld::SetUp();
    saved = terraintab[SITE];
    batfort = 0;
    battower = 0;
    batcliffs = 0;
  }
  void TearDown() override {
    terraintab[SITE] = saved;
    // The trap test raises this to read the log, so it is put back to quiet here too.
    debuglevel = 0;
    batworld::TearDown();
  }
  // The battle square, its terrain and a grid of one ground.
  static void field(int32_t x, int16_t t, int32_t width, int16_t ground) {
    // This moves a global that the TearDown above does not put back. A test that passes an x other
    // than BATX has to reset batx itself.
    batx = x;
    squares[x][BATY].terrain = t;
    emptyfield(width);
    for (int32_t c = 0; c < width; c++)
      for (int32_t r = 0; r < BATROWS; r++) batcell(c, r)->ground = ground;
  }
};

// A cell's terr is an index into unittab, and that unit's mnr an index into montab. A negative
// terr means the cell has no piece. It then gives an empty string rather than null, so callers can
// pass the result straight to strcmp.
const char *piecename(int32_t col, int32_t row) {
  const int32_t t = batcell(col, row)->terr;
  return t >= 0 ? montab[unittab[t].mnr].name : "";
}

// The cells anchoring a piece of the name.
int32_t countpieces(const char *name, int32_t fromcol = 0) {
  int32_t n = 0;
  for (int32_t c = fromcol; c < batwidth; c++)
    for (int32_t r = 0; r < BATROWS; r++) n += strcmp(piecename(c, r), name) == 0;
  return n;
}

// A cell counts once if it has at least one bit of the mask, so a mask of several bits gives the
// number of cells, not of bits.
int32_t countflag(uint32_t flag) {
  int32_t n = 0;
  for (int32_t c = 0; c < batwidth; c++)
    for (int32_t r = 0; r < BATROWS; r++) n += (batcell(c, r)->flags & flag) != 0;
  return n;
}

// The byte compare takes in the whole struct, so a density added later is checked without a change
// here, while describe below has to be extended by hand.
bool samedensity(const treedensity &a, const treedensity &b) { return memcmp(&a, &b, sizeof a) == 0; }

std::string describe(const treedensity &d) {
  char text[256];
  snprintf(text, sizeof text,
           "tree %d jungle %d bush %d rock %d marsh %d desert %d dry %d pillar %d kelp %d cube %d slime %d field %d "
           "pair %d",
           d.tree, d.jungletree, d.bush, d.rock, d.marsh, d.desertplant, d.drybush, d.pillar, d.kelp, d.cube,
           d.voidslime, d.field, d.pair);
  return text;
}

}  // namespace

// The digits before the colon belong to the lookup string, not to the name in montab. Other tests
// find the placed pieces as plain "Cliff" or "Cliff Parapet (Light Cover)".
TEST_F(Dressing, TheNumberedCliffPiecesAreTheOnesTheCliffsNeed) {
  const struct {
    const char *name;
    bool cover, walkon;
  } cases[] = {
      {"0:Cliff Parapet (Light Cover)", true, true}, {"7:Cliff", false, false}, {"8:Cliff", false, false},
      {"9:Cliff", false, false},  {"10:Cliff", false, false}, {"11:Cliff", false, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t m = mn2n(c.name, 0);
    // The result indexes montab below, so a name that is not found has to end the test here.
    ASSERT_GE(m, 0);
    EXPECT_GT(monability(m, FX_CLIFF), 0);
    EXPECT_EQ(monability(m, FX_COVER) > 0, c.cover);
    EXPECT_EQ((montab[m].spec & SPEC_WALKON) != 0, c.walkon);
  }
}

// The layout is random, so the checks are ranges that must hold for each seed, not one expected
// picture. On a grid 40 wide the middle is column 20, and the parapets have to stand in columns 20
// to 23.
TEST_F(Dressing, CliffsCrossTheMiddleApart) {
  for (int32_t cliffs : {1, 2})
    for (uint32_t seed : {1u, 2u, 3u, 99u, 5005u, 424242u}) {
      SCOPED_TRACE(testing::Message() << cliffs << " cliffs, seed " << seed);
      emptyfield(40);
      batcliffs = cliffs;
      seedrnd(seed);
      // Called without dressbattleground, so the cover and blocked flags checked below must
      // already be set when it returns.
      createcliffs();
      // Each cliff is a run of parapets with its blocking face to the left.
      std::vector<int32_t> starts;
      for (int32_t c = 0; c < batwidth; c++)
        for (int32_t r = 0; r < BATROWS; r++) {
          if (strcmp(piecename(c, r), "Cliff Parapet (Light Cover)") != 0) continue;
          // A parapet with no parapet directly above it starts a run. A cliff that shifted column
          // partway down would give a second start, so the count further down also checks that
          // each run is straight.
          const bool top = strcmp(piecename(c, r - 1), "Cliff Parapet (Light Cover)") != 0;
          if (top) starts.push_back(r);
          EXPECT_GE(c, 20);
          EXPECT_LE(c, 23);
          EXPECT_TRUE(batcell(c, r)->flags & BSQ_COVER);
          EXPECT_STREQ(piecename(c - 1, r), "Cliff");
          EXPECT_TRUE(batcell(c - 1, r)->flags & BSQ_BLOCKED);
          if (top) {
            EXPECT_GE(r, 2);
            EXPECT_LE(r, 15);
            // The cells above the top parapet and above its face must be blocked as well, which
            // closes off the upper end of the cliff.
            EXPECT_TRUE(batcell(c - 1, r - 1)->flags & BSQ_BLOCKED);
            EXPECT_TRUE(batcell(c, r - 1)->flags & BSQ_BLOCKED);
          }
        }
      // This must stop the test on a wrong count, since starts[1] is read next.
      ASSERT_EQ(static_cast<int32_t>(starts.size()), cliffs);
      if (cliffs == 2) {
        // The starts must be at least 6 rows apart: rows 3 and 9 pass, rows 3 and 8 do not.
        EXPECT_GT(std::abs(starts[0] - starts[1]), 5);
      }
    }
}

TEST_F(Dressing, TrapsLieLeftOfTheWallOnFreeGround) {
  const struct {
    const char *what;
    int32_t siege, wall, viewer, traps;
  } cases[] = {
      {"a siege", 1, 20, -1, 5},
      {"the defenders' preview", 1, 20, 1, 5},
      {"the attackers' preview", 1, 20, 0, 0},
      {"no siege", 0, 20, -1, 0},
      {"no wall", 1, 1, -1, 0},
  };
  // The enchantments are placed once and serve each case. Levels 3 and 2 ask for 5 traps, which
  // the later checks split again as 5 * 3 / 5 = 3 gas and 5 * 2 / 5 = 2 fire.
  enchs[putench(ENCH_GASTRAPS, 1, BATX, BATY)].level = 3;
  enchs[putench(ENCH_FIRETRAPS, 1, BATX, BATY)].level = 2;
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    emptyfield(40);
    batsiege = k.siege;
    wallx = k.wall;
    viewarmyplayer = k.viewer;
    // Columns 14 to 17 and the upper half of 18 and 19 cannot take a trap.
    for (int32_t r = 0; r < BATROWS; r++) {
      // Each column is unfit for its own reason. Ice is tried bare in column 15 and under an ice
      // sheet in column 19. That leaves rows 10 to 19 of columns 18 and 19, 20 cells for 5 traps.
      // Columns 0 to 13 stay plain, so a trap laid too far from the wall fails the column check.
      batcell(14, r)->ground = BGR_WATER;
      batcell(15, r)->ground = BGR_ICE;
      piece(WALLPIECE, 16, r);
      batcell(17, r)->flags |= BSQ_BLOCKED;
      if (r < 10) {
        placeterrunit("7:Cliff", 18, r, -1, 0, 0, 0);
        batcell(19, r)->ground = BGR_ICE;
        placeterrunit("Ice", 19, r, -1, 0, 0, 0);
      }
    }
    debuglevel = 2;
    testing::internal::CaptureStdout();
    createtraps();
    const std::string log = testing::internal::GetCapturedStdout();
    debuglevel = 0;
    if (k.viewer < 0 || k.viewer == batdef) {
      // The line is expected even without a siege or a wall, where no trap is laid: it reports the
      // levels, not the traps placed. The attackers' preview makes no claim about the log.
      EXPECT_EQ(log, "ench traps: gas 3, fire 2, cold 0, shock 0, decay 0\n");
    }
    EXPECT_EQ(countflag(BSQ_GASTRAP), k.traps * 3 / 5);
    EXPECT_EQ(countflag(BSQ_FIRETRAP), k.traps * 2 / 5);
    for (int32_t c = 0; c < batwidth; c++)
      for (int32_t r = 0; r < BATROWS; r++)
        if (batcell(c, r)->flags & (BSQ_GASTRAP | BSQ_FIRETRAP)) {
          EXPECT_GE(c, 18);
          EXPECT_LE(c, 19);
          EXPECT_GE(r, 10);
        }
  }
  viewarmyplayer = -1;
}

// Levels as large as a number holds, as a damaged table may give them, lay
// traps until the tries run out.
TEST_F(Dressing, TrapLevelsPastAnyCountLayTrapsAsFarAsTheTriesGo) {
  // The grid has only 800 cells, so a loop that ran until the level was met would never end. The
  // test passes only if the number of tries is bounded.
  enchs[putench(ENCH_GASTRAPS, 1, BATX, BATY)].level = INT32_MAX;
  enchs[putench(ENCH_FIRETRAPS, 1, BATX, BATY)].level = INT32_MAX;
  emptyfield(40);
  batsiege = 1;
  wallx = 20;
  viewarmyplayer = -1;
  createtraps();
  EXPECT_GT(countflag(BSQ_GASTRAP), 0);
  EXPECT_EQ(countflag(BSQ_FIRETRAP), 0);  // the gas traps are laid first
}

// Calls treedensities directly, with no grid or random draws. The plain rows show the effect of
// the plane: bush 15 and rock 2 on planes 0 and 7, but 0 on plane 2 or no plane. A forest on plane
// 2 still gets tree 30 and bush 150.
TEST_F(Dressing, DensitiesByTerrainPlaneAndGround) {
  const struct {
    const char *what;
    int16_t terrain;
    uint64_t sitespec;  // for the site's terrain
    int32_t plane, ground;
    treedensity want;   // tree jungle bush rock marsh desert dry pillar kelp cube slime field | pair
  } cases[] = {
      {"plain, plane 0", SITE, 0, 0, 0, {0, 0, 15, 2, 0, 0, 0, 0, 0, 0, 0, 0, 5}},
      {"plain, plane 7", SITE, 0, 7, 0, {0, 0, 15, 2, 0, 0, 0, 0, 0, 0, 0, 0, 5}},
      {"plain, plane 2", SITE, 0, 2, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5}},
      {"plain, no plane", SITE, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5}},
      {"forest, plane 2", SITE, TSPEC_FOREST, 2, 0, {30, 0, 150, 0, 1, 0, 0, 0, 0, 0, 0, 0, 20}},
      {"jungle", SITE, TSPEC_JUNGLE, 3, 0, {0, 40, 100, 0, 1, 100, 0, 0, 0, 0, 0, 0, 30}},
      {"sea forest", SITE, TSPEC_WATER | TSPEC_FOREST, 0, 0, {0, 0, 0, 0, 1, 0, 0, 0, 250, 0, 0, 0, 20}},
      {"sea", SITE, TSPEC_WATER, 1, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5}},
      {"mountain", SITE, TSPEC_MOUNTAIN, 0, 0, {0, 0, 7, 10, 0, 0, 0, 0, 0, 0, 0, 0, 5}},
      {"underground", SITE, TSPEC_UG | TSPEC_MOUNTAIN, 6, 0, {0, 0, 0, 15, 0, 0, 10, 100, 0, 0, 0, 0, 5}},
      {"ice ground", SITE, 0, 0, BGR_ICE, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5}},
      {"desert", TERR_DESERT, 0, 0, 0, {0, 0, 0, 2, 0, 5, 15, 0, 0, 0, 0, 0, 5}},
      {"gem deposit", TERR_GEMDEPOSIT, 0, 0, 0, {0, 0, 0, 2, 0, 5, 15, 0, 0, 0, 0, 0, 5}},
      {"ancient forest", TERR_ANCIENTFOREST, 0, 0, 0, {50, 0, 200, 2, 1, 0, 0, 0, 0, 0, 0, 0, 50}},
      {"void", TERR_VOID, 0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5}},
      {"hoburg village", TERR_HOBURGVILLAGE, 0, 1, 0, {0, 0, 60, 2, 0, 0, 0, 0, 0, 0, 0, 0, 5}},
      {"frozen river", TERR_FROZENRIVER, 0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5}},
      {"swamp", TERR_SWAMP, 0, 0, 0, {7, 0, 125, 2, 25, 0, 0, 0, 0, 0, 0, 0, 5}},
      {"savanna", TERR_SAVANNA, 0, 0, 0, {0, 0, 0, 2, 0, 0, 50, 0, 0, 0, 0, 0, 5}},
      {"fairy circle", TERR_FAIRYCIRCLE, 0, 0, 0, {0, 0, 15, 2, 10, 0, 0, 0, 0, 0, 0, 0, 5}},
      {"forest of cubes", TERR_FORESTOFCUBES, 0, 0, 0, {0, 0, 15, 2, 0, 0, 0, 0, 0, 50, 0, 0, 5}},
      {"astral marshes", TERR_ASTRALMARSHES, 0, 0, 0, {0, 0, 15, 2, 0, 0, 0, 0, 0, 0, 0, 50, 5}},
      {"glowing grove", TERR_GLOWINGGROVE, 0, 0, 0, {0, 0, 15, 2, 0, 0, 0, 0, 0, 0, 75, 0, 5}},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    // Written for each row, so a spec never carries over from the row before. Rows naming another
    // terrain set it to 0 here and are judged by their own table entry.
    terraintab[SITE].spec = k.sitespec;
    const treedensity got = treedensities(k.terrain, k.plane, k.ground);
    EXPECT_TRUE(samedensity(got, k.want)) << describe(got) << "\nwanted " << describe(k.want);
  }
}

// Pins the number of random draws, so a skipped or added draw shows up even when the field looks
// the same. Bare ground takes 27 + 1920 + 4480 = 6427.
TEST_F(Dressing, EveryCellDrawsWhereItShould) {
  // On the Void nothing grows, so every test draws and nothing is placed:
  // 27 pillar columns of 32, then three tree draws and seven plant draws a
  // cell; open water draws once for kelp; an ice cell first gets its ice
  // sheet, which draws what placing one piece draws.
  emptyfield(32);
  const randstate start = rndstate();
  placeterrunit("Ice", 0, 0, -1, 0, 0, 0);
  const int32_t sheet = drawssince(start);
  // The cost of a sheet is measured rather than assumed. If it were 0, the ice row would expect
  // the same count as bare ground and prove nothing about the sheets.
  ASSERT_GE(sheet, 1);
  const struct {
    const char *what;
    int16_t ground;
    int16_t fire;
    uint32_t spec;
    int32_t draws;
  } cases[] = {
      {"bare ground", 0, 0, 0, 27 + 640 * 3 + 640 * 7},
      {"a burning square", 0, 51, 0, 27 + 640 * 3 + 640 * 7 + 640},
      {"a smouldering square", 0, 50, 0, 27 + 640 * 3 + 640 * 7},
      {"mist", 0, 0, SQ_MIST, 27 + 640 * 3 + 640 * 7 + 640},
      {"open water", BGR_WATER, 0, 0, 27 + 640},
      {"ice", BGR_ICE, 0, 0, 640 * sheet + 27 + 640 * 3 + 640 * 7},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    // Pieces are units in unittab and cells hold only their indices, so the last case's units are
    // cleared before the grid is emptied.
    removetempmen();
    field(BATX, TERR_VOID, 32, k.ground);
    // Fire and spec stay on the square after the test. The last row has both at 0, which leaves
    // the square clean for later tests, so a new row with either set should not go last.
    squares[BATX][BATY].fire = k.fire;
    squares[BATX][BATY].spec = k.spec;
    const randstate before = rndstate();
    dressbattleground();
    EXPECT_EQ(drawssince(before), k.draws);
    EXPECT_EQ(countpieces("Ice"), k.ground == BGR_ICE ? 640 : 0);
    const int32_t mist = countflag(BSQ_MIST);
    if (k.spec & SQ_MIST) {
      EXPECT_GT(mist, 0);
      EXPECT_LT(mist, 640);
    } else {
      EXPECT_EQ(mist, 0);
    }
  }
}

// The column x chooses the plane, so the first two rows differ only in terrain: a forest grows
// where a plain stays bare. Behind walls the forest still grows, but no piece may stand from
// column 18 on.
TEST_F(Dressing, WhatGrowsWhere) {
  const struct {
    const char *what;
    int32_t x;
    int16_t terrain;
    int32_t fort;
    bool grows, rightside;
  } cases[] = {
      {"a forest on a barren plane", PLANE2X, TERR_FOREST, 0, true, true},
      {"a plain on a barren plane", PLANE2X, TERR_PLAIN, 0, false, false},
      {"a walled forest field", BATX, TERR_FOREST, WALL_WALLS, true, false},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    removetempmen();
    field(k.x, k.terrain, 40, 0);
    // SetUp clears this only between tests, so each case sets it, including back to 0.
    batfort = k.fort;
    seedrnd(77);
    dressbattleground();
    EXPECT_EQ(countpieces("Tree") > 0, k.grows);
    EXPECT_EQ(countpieces("Bush") > 0, k.grows);
    int32_t right = 0;
    for (int32_t c = 18; c < batwidth; c++)
      for (int32_t r = 0; r < BATROWS; r++) right += batcell(c, r)->terr >= 0;
    EXPECT_EQ(right > 0, k.rightside);
    // Trees block their cells, bushes do not.
    for (int32_t c = 0; c < batwidth; c++)
      for (int32_t r = 0; r < BATROWS; r++) {
        const uint32_t blocked = batcell(c, r)->flags & BSQ_BLOCKED;
        if (!strcmp(piecename(c, r), "Tree")) {
          EXPECT_TRUE(blocked);
        }
        if (!strcmp(piecename(c, r), "Bush")) {
          EXPECT_FALSE(blocked);
        }
      }
  }
  // Neither SetUp nor TearDown of this fixture resets batx, which the plane 2 cases moved.
  batx = BATX;
}

TEST_F(Dressing, KelpGrowsOnAQuarterOfASeaForest) {
  terraintab[SITE].spec = TSPEC_WATER | TSPEC_FOREST;
  field(BATX, SITE, 40, BGR_DEEP);
  seedrnd(5);
  dressbattleground();
  const int32_t kelp = countpieces("Kelp");
  // The sea forest row of the density table gives kelp 250, a quarter of the 800 cells or 200.
  // With the slack, 151 to 249 pass.
  EXPECT_GT(kelp, 800 / 4 - 50);
  EXPECT_LT(kelp, 800 / 4 + 50);
  EXPECT_EQ(countpieces("Tree") + countpieces("Bush") + countpieces("Boulder"), 0);
  // The water under kelp stays open.
  for (int32_t c = 0; c < batwidth; c++)
    for (int32_t r = 0; r < BATROWS; r++) EXPECT_TRUE(openwater(c, r));
}

TEST_F(Dressing, RockPillarsAreSolidRock) {
  terraintab[SITE].spec = TSPEC_UG;
  // Pillars are drawn for by column, so a grid wider than the usual 40 gives the seed more chances
  // to raise one.
  field(BATX, SITE, 60, 0);
  seedrnd(11);
  dressbattleground();
  const int32_t rock = countflag(BSQ_ROCK);
  EXPECT_GT(rock, 0);
  // Rock cells must come in fours, so a pillar flagged on only some of its cells shows up here.
  EXPECT_EQ(rock % 4, 0);
  for (int32_t c = 0; c < batwidth; c++)
    for (int32_t r = 0; r < BATROWS; r++)
      if (batcell(c, r)->flags & BSQ_ROCK) {
        EXPECT_STREQ(piecename(c, r), "Cliff");
        EXPECT_TRUE(batcell(c, r)->flags & BSQ_BLOCKED);
      }
}

// Terrain is the Void, where nothing grows, so the flags can be compared exactly. On 40 columns
// the defenders' side starts at column 24, while in a tower even column 5 counts as inner.
TEST_F(Dressing, PlacedPiecesFlagTheirCells) {
  const struct {
    const char *what;
    int32_t tower, col;
    uint32_t want;
  } cases[] = {
      {"cover on the attackers' side", 0, 23, BSQ_COVER},
      {"cover on the defenders' side", 0, 24, BSQ_COVER | BSQ_INNER},
      {"cover in a tower", 1, 5, BSQ_COVER | BSQ_INNER},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    removetempmen();
    field(BATX, TERR_VOID, 40, 0);
    battower = k.tower;
    placeterrunit("0:Cliff Parapet (Light Cover)", k.col, 4, -1, 0, 0, 0);
    placeterrunit("Boulder", k.col, 8, -1, 0, 0, 0);
    // An ordinary unit is not a terrain piece, so its cell must end with no flags.
    stand(soldier(1), k.col, 12);
    dressbattleground();
    EXPECT_EQ(batcell(k.col, 4)->flags, k.want);
    // A boulder blocks its cell but gets no inner flag, even on the defenders' side or in a tower.
    EXPECT_EQ(batcell(k.col, 8)->flags, BSQ_BLOCKED);
    EXPECT_EQ(batcell(k.col, 12)->flags, 0u);
  }
}

TEST_F(Dressing, ABurningSquareSetsAFifthOfItsPiecesAlight) {
  for (int16_t fire : {int16_t{50}, int16_t{100}}) {
    SCOPED_TRACE(fire);
    removetempmen();
    field(BATX, TERR_VOID, 40, 0);
    for (int32_t c = 0; c < batwidth; c++)
      for (int32_t r = 0; r < BATROWS; r++) placeterrunit("Bush", c, r, -1, 0, 0, 0);
    squares[BATX][BATY].fire = fire;
    seedrnd(3);
    dressbattleground();
    int32_t burning = 0;
    for (int32_t c = 0; c < batwidth; c++)
      for (int32_t r = 0; r < BATROWS; r++) burning += (unittab[batcell(c, r)->terr].flags & UST_BURNING) != 0;
    if (fire > 50) {
      // A fifth of 800 is 160, so 111 to 209 burning pieces pass.
      EXPECT_GT(burning, 800 / 5 - 50);
      EXPECT_LT(burning, 800 / 5 + 50);
    } else {
      EXPECT_EQ(burning, 0);
    }
  }
  // The last case leaves the square at 100, and field does not reset fire.
  squares[BATX][BATY].fire = 0;
}
