// The population of the Sky: the rows of its group generators at small
// strengths, the cloud city's least strength, the empty thunder cloud that is
// held all the same, the temple's row by society, the Castle Arcanum of the
// Empire, what roams and what holds, and the same seed giving the same plane.
#include "population/otherplanes/skyplane.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <set>
#include <vector>

#include "classes/mapsetup.h"
#include "classes/players.h"
#include "magic/enchant.h"
#include "population/popengine.h"
#include "runtime/rng.h"
#include "units/unitstore.h"
#include "world/terrain.h"
#include "worldgen/mapsettings.h"
#include "worldgen/planes.h"

#include "popworld.h"

namespace {

constexpr int16_t CLOUDCITY = 260;
constexpr int16_t CASTLEARCANUM = 337;
constexpr int16_t ANCIENTTEMPLE = 39;
constexpr int32_t PW = 12, PH = 10;  // each fixture plane

// Works on one square in the middle of the Sky. The planes lie side by side in the square table,
// so every x here starts from the Sky's own x0.
class Skyplane : public popworld {
 protected:
  void SetUp() override {
    popworld::SetUp();
    makeallplanes(PW, PH);
    clearunits();
    // An entry of type 0 is free and enchlast -1 means that none is in use, so the two are reset
    // together.
    memset(enchs, 0, sizeof enchs);
    enchlast = -1;
    for (int32_t i = planes[PLANE_SKY].x0; i < planes[PLANE_SKY].x0 + PW; i++)
      for (int32_t j = 0; j < PH; j++) squares[i][j].owner = PL_INDEPENDENTS;
    x = planes[PLANE_SKY].x0 + PW / 2;
    y = PH / 2;
  }
  // One test changes the society, which is global, so it is put back here even when that test ends
  // early on an ASSERT.
  void TearDown() override {
    mapsetup.society = SOC_AGRICULTURAL;
    popworld::TearDown();
  }
  // A fresh square: no units, no items, no hold flag.
  void freshsquare() {
    // The terrain is left alone, so a test can set it once before its loop over the seeds and call
    // this for every seed.
    clearunits();
    squares[x][y].spec &= ~SQ_HOLD;
    squares[x][y].owner = PL_INDEPENDENTS;
  }
  int32_t x = 0, y = 0;
};

// As a set, many units of one owner collapse into one entry. Equality with a set of one owner then
// says that every living unit on the square is his.
std::set<int32_t> ownerson(int32_t x, int32_t y) {
  std::set<int32_t> owners;
  for (int32_t u = 0; u <= unitlast; u++)
    if (unittab[u].hp > 0 && unittab[u].x == x && unittab[u].y == y) owners.insert(unittab[u].owner);
  return owners;
}

}  // namespace

// Rows forced on a square: what each places at a small strength, for whom,
// and whether it holds.
TEST_F(Skyplane, ForcedRowsPlaceWhatTheirStrengthAllows) {
  // One forced row: the table by name, the row, its strength s and the map's strength w, then the
  // least and greatest count for each unit, the owner and the hold flag expected.
  struct rowcase {
    const char *what;
    const char *table;
    int32_t row, s, w;
    std::vector<tally> counts;
    int32_t owner;
    bool held;
  };
  const rowcase cases[] = {
      {"sky group 0", "popskygroup", 0, 1, 1,
       {{"Warlock of Air", 1, 1}, {"Swan", 1, 1}, {"Cloud Elemental", 0, 1}}, PL_INDEPENDENTS, true},
      {"sky group 1: half a tengu is none", "popskygroup", 1, 1, 1, {}, PL_INDEPENDENTS, true},
      {"sky group 2", "popskygroup", 2, 1, 1, {{"Champion of Storms", 1, 1}, {"Cloud Warrior", 1, 1}},
       PL_INDEPENDENTS, true},
      {"sky group 3", "popskygroup", 3, 1, 1, {{"Dispossessed Spirit", 1, 1}}, PL_INDEPENDENTS, true},
      {"sky group 4: no tengu of either kind", "popskygroup", 4, 1, 1, {}, PL_INDEPENDENTS, true},
      {"sky group 5: the priest alone", "popskygroup", 5, 1, 1, {{"Sky Priest", 1, 1}}, PL_INDEPENDENTS, true},
      {"sky group 7: half a warrior is none", "popskygroup", 7, 1, 1, {}, PL_INDEPENDENTS, true},
      {"sky group 8", "popskygroup", 8, 1, 1, {{"White Kobold Chief", 1, 1}, {"Winged White Kobold Archer", 2, 2}},
       PL_INDEPENDENTS, true},
      {"sky group 9: one soldier of each kind", "popskygroup", 9, 1, 1,
       {{"Storm Captain", 1, 1}, {"Airya Archer", 1, 1}, {"Airya Spearman", 1, 1}, {"Airya Swordsman", 1, 1}},
       PL_INDEPENDENTS, true},
      {"sky group 10 at strength 3", "popskygroup", 10, 3, 1,
       {{"Storm Captain", 1, 1}, {"Airya Archer", 1, 3}, {"Airya Spearman", 1, 1}, {"Airya Swordsman", 1, 1}},
       PL_INDEPENDENTS, true},
      {"sky group 14", "popskygroup", 14, 1, 1,
       {{"Cloudfolk Elder", 1, 1}, {"Cloudfolk Lady", 1, 1}, {"Cloudfolk Soldier", 2, 2}}, PL_INDEPENDENTS, true},
      {"ghosts 0 at W = 2", "popskyghosts", 0, 0, 2, {{"Dispossessed Spirit", 2, 1000}}, PL_INDEPENDENTS, true},
      {"ghosts 6: the mage leads", "popskyghosts", 6, 0, 1, {{"Ghost Mage", 1, 1}, {"Ghost", 0, 100}},
       PL_INDEPENDENTS, true},
      {"thunder 3 at W = 1", "thundercloud", 3, 0, 1, {{"Air Elemental", 1, 1}}, PL_INDEPENDENTS, true},
      {"thunder 5 at W = 1", "thundercloud", 5, 0, 1, {{"Sylph", 1, 1}}, PL_INDEPENDENTS, true},
      {"thunder 6: an empty cloud, held", "thundercloud", 6, 0, 1, {}, PL_INDEPENDENTS, true},
      {"giants 3: bandits roam", "skygiants", 3, 0, 1, {{"Slinger", 2, 100}, {"Bandit", 2, 100}}, PL_INDEPENDENTS,
       false},
      {"giants 5: nothing, open", "skygiants", 5, 0, 1, {}, PL_INDEPENDENTS, false},
      {"giants 2", "skygiants", 2, 0, 1, {{"Ettin", 1, 1}}, PL_INDEPENDENTS, true},
      {"temple 0: the Empire's bishop", "skytemple", 0, 5, 1, {{"Bishop", 1, 1}, {"Templar", 2, 2}}, PL_EMPIRE,
       false},
      {"temple 2: horrors", "skytemple", 2, 6, 1, {}, PL_HORRORS, false},
      {"temple 8: one great horror", "skytemple", 8, 6, 1, {}, PL_HORRORS, false},
  };
  for (const rowcase &c : cases) {
    SCOPED_TRACE(c.what);
    // Some counts are ranges, so each row is run with five seeds; the bounds must hold for all of
    // them.
    for (uint32_t seed = 1; seed <= 5; seed++) {
      SCOPED_TRACE(seed);
      freshsquare();
      mapsetup.indepstrength = c.w;
      seedrnd(seed);
      const int32_t table = poptablenamed(c.table);
      // A misspelt table name must stop here, before the number is used to run a row.
      ASSERT_GE(table, 0);
      // Runs the row directly, without the draw that would normally choose it, so even a rare row
      // is reached by every seed.
      poprunrow(table, c.row, x, y, c.s);
      // Which horror comes is left to chance, so here only its presence is checked and, below, its
      // owner.
      if (c.owner == PL_HORRORS) {
        EXPECT_GE(unitsof(x, y), 1);
      } else {
        expectonly(x, y, c.counts);
      }
      // A row that places nothing leaves an empty set of owners, which would never equal the set
      // of one, so it is skipped.
      if (unitsof(x, y) > 0) {
        EXPECT_EQ(ownerson(x, y), std::set<int32_t>{c.owner});
      }
      // The temple rows expect false, yet a temple populated through popskysquare ends up held:
      // there the flag does not come from the row.
      EXPECT_EQ(holds(x, y), c.held);
    }
  }
}

// t is two open dice of at least one each, so n = t + 4 is at least 6: the
// rows counted in n never place fewer.
TEST_F(Skyplane, ACloudCityHasAStrengthOfAtLeastSix) {
  squares[x][y].terrain = CLOUDCITY;
  // The least number for a strength of 6: one soldier, spirit or warrior for each point, two
  // archers for each point (12), and one tengu for every two (3).
  struct bycount {
    const char *name;
    int32_t least;
  } const counted[] = {{"Cloudfolk Soldier", 6}, {"Dispossessed Spirit", 6}, {"Cloud Warrior", 6},
                       {"Winged White Kobold Archer", 12}, {"Konoha Tengu", 3}};
  for (int32_t w : {1, 2}) {
    SCOPED_TRACE(w);
    mapsetup.indepstrength = w;
    int32_t seen = 0;
    for (uint32_t seed = 1; seed <= 120; seed++) {
      freshsquare();
      seedrnd(seed);
      popskysquare(x, y);
      EXPECT_TRUE(holds(x, y));
      for (const bycount &b : counted) {
        const int32_t n = unitsof(x, y, b.name);
        // Each seed runs only some of the rows, so a name that is absent says nothing about the
        // strength and is passed over.
        if (n == 0) continue;
        seen++;
        EXPECT_GE(n, b.least) << b.name << " seed " << seed;
      }
    }
    // Checked for each map strength by itself, so that the lower bounds were really tried and not
    // skipped every time.
    EXPECT_GT(seen, 30);
  }
}

TEST_F(Skyplane, TheCastleArcanumAlwaysStandsForTheEmpire) {
  // Set once, since freshsquare keeps the terrain.
  squares[x][y].terrain = CASTLEARCANUM;
  for (int32_t w : {1, 2}) {
    for (uint32_t seed = 1; seed <= 12; seed++) {
      SCOPED_TRACE(seed);
      freshsquare();
      mapsetup.indepstrength = w;
      seedrnd(seed);
      popskysquare(x, y);
      EXPECT_EQ(unitsof(x, y, "Great Warlock of Air"), 1);
      EXPECT_EQ(unitsof(x, y, "Captain"), 1);
      EXPECT_GE(unitsof(x, y, "Halberdier"), 4);
      EXPECT_GE(unitsof(x, y, "Crossbowman"), 1);
      EXPECT_GE(unitsof(x, y, "Air Elemental"), 1);
      EXPECT_LE(unitsof(x, y, "Archmage"), 1);
      EXPECT_GE(itemsonsquare(x, y), 1);
      EXPECT_LE(itemsonsquare(x, y), 4);
      // Includes the Air Elementals, which elsewhere in the Sky stand for the independents.
      EXPECT_EQ(ownerson(x, y), std::set<int32_t>{PL_EMPIRE});
      EXPECT_TRUE(holds(x, y));
    }
  }
}

// The first draw gives the row unless the horrors of the society take the
// temple; only the "Fallen Empire" gives them a chance, half of the time.
TEST_F(Skyplane, TheTemplesRowComesFromItsFirstDrawOrTheHorrors) {
  struct societycase {
    int16_t society;
    int32_t horrorpercent;
  } const cases[] = {{SOC_AGRICULTURAL, 0}, {SOC_FALLENEMPIRE, 50}};
  for (const societycase &c : cases) {
    SCOPED_TRACE(c.society);
    mapsetup.society = c.society;
    int32_t rows[SKYTEMPLEROWS] = {};
    const int32_t runs = 4000;
    for (uint32_t seed = 1; seed <= runs; seed++) {
      seedrnd(seed);
      // A copy of the state. Drawing from it shows the values that are coming without using them
      // up, so skytemplerow still meets the same ones.
      randstate ahead = rndstate();
      const int32_t first = static_cast<int32_t>(rnddrawfrom(ahead) % SKYTEMPLEROWS);
      // The second draw decides on the horrors. With 0 percent no roll is below the limit, so that
      // society always gets the row of its first draw.
      const bool horrors = rndfrom(ahead, 100) < c.horrorpercent;
      const int32_t row = skytemplerow();
      // The two ASSERTs keep row inside rows, which it indexes below.
      ASSERT_GE(row, 0);
      ASSERT_LT(row, SKYTEMPLEROWS);
      if (!horrors) {
        EXPECT_EQ(row, first);
      } else {
        EXPECT_TRUE(row == SKYTEMPLEHORRORS || row == SKYTEMPLEGREATHORROR);
      }
      rows[row]++;
    }
    for (int32_t r = 0; r < SKYTEMPLEROWS; r++) {
      SCOPED_TRACE(r);
      // Every row takes its tenth of the rest; the horrors add their rows.
      double share = (100 - c.horrorpercent) / 1000.0;
      // In the Fallen Empire the plain share is 50 / 1000 = 0.05. The horrors then reach 0.05 +
      // 0.375 = 0.425, the great horror 0.05 + 0.125 = 0.175, and with eight rows at 0.05 the sum
      // is 1.
      if (r == SKYTEMPLEHORRORS) share += c.horrorpercent * 0.75 / 100.0;
      if (r == SKYTEMPLEGREATHORROR) share += c.horrorpercent * 0.25 / 100.0;
      // The seeds are fixed, so the shares come out the same on every run and the margin cannot
      // make the test fail now and then.
      EXPECT_NEAR(rows[r] / static_cast<double>(runs), share, 0.03);
    }
  }
}

TEST_F(Skyplane, TemplesAreHeldWithTheirTreasureFirst) {
  squares[x][y].terrain = ANCIENTTEMPLE;
  int32_t withitems = 0;
  for (uint32_t seed = 1; seed <= 60; seed++) {
    SCOPED_TRACE(seed);
    freshsquare();
    seedrnd(seed);
    popskysquare(x, y);
    EXPECT_TRUE(holds(x, y));
    EXPECT_LE(itemsonsquare(x, y), 5);
    // Adds 1 for a temple with any item, since treasure is not certain for a single seed; one
    // among the sixty is enough.
    withitems += itemsonsquare(x, y) > 0;
  }
  EXPECT_GT(withitems, 0);
}

// Forests and clouds roam; the rest of the Sky's cases hold.
TEST_F(Skyplane, WoodsAndCloudsRoam) {
  struct roamcase {
    int16_t terrain;
    bool held;
  } const cases[] = {{TERR_FOREST, false}, {194, false}, {18, false}, {295, true}, {307, true}, {313, true}};
  for (const roamcase &c : cases) {
    SCOPED_TRACE(c.terrain);
    squares[x][y].terrain = c.terrain;
    // Gathers over the hundred seeds whether anybody ever came. The flag is checked for every
    // seed, including those that place nobody.
    bool placed = false;
    for (uint32_t seed = 1; seed <= 100; seed++) {
      freshsquare();
      seedrnd(seed);
      popskysquare(x, y);
      placed = placed || unitsof(x, y) > 0;
      EXPECT_EQ(holds(x, y), c.held);
    }
    EXPECT_TRUE(placed);
  }
}

TEST_F(Skyplane, TheSameSeedGivesTheSamePlane) {
  const int16_t terrains[] = {TERR_FOREST, 13, 18, ANCIENTTEMPLE, 194, 254, CLOUDCITY, 261, 262, 268,
                              269, 295, 307, 310, 313, 330, CASTLEARCANUM, TERR_SKY};
  const auto build = [&](uint32_t seed) {
    // Rebuilds the whole fixture, so the second and third builds start from the same planes as the
    // first and carry over no units or flags.
    SetUp();
    mapsetup.indepstrength = 2;
    // The 120 squares run through the 18 terrains in turn, so each comes up six or seven times; i
    // = 1, j = 8 gives 18 % 18 = 0, the forest again.
    for (int32_t i = 0; i < PW; i++)
      for (int32_t j = 0; j < PH; j++)
        squares[planes[PLANE_SKY].x0 + i][j].terrain = terrains[(i * PH + j) % std::size(terrains)];
    seedrnd(seed);
    populatesky();
    return popsnapshot(planes[PLANE_SKY].x0, PW, PH);
  };
  const std::vector<int32_t> first = build(41);
  // Makes sure that the snapshots compared below hold a well filled plane, not two empty ones.
  EXPECT_GT(unitlast, 100);
  EXPECT_EQ(build(41), first);
  EXPECT_NE(build(42), first);
}
