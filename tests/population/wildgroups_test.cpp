// The wild-land groups and cases, each row reached by forcing its selector
// draw: exact counts where the strength fixes them, owners, and how every
// outcome ends (roams, holds, hold cleared).
#include "population/mainworld/wildgroups.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "population/mainworld/veltmark.h"
#include "population/mainworld/wildprocs.h"
#include "population/popengine.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/items.h"
#include "worldgen/worldterrains.h"

#include "popworld.h"

using Wildgroups = popworld;

namespace {

constexpr int32_t X = 6, Y = 6;

enum ending { ROAMS, HOLDS, CLEARS };

struct count {
  const char *name;
  int32_t n;
};

struct rowcase {
  const char *table;
  int32_t v, s, w;
  std::vector<count> counts;
  int32_t total;  // every unit on the square, -1 not checked
  int32_t owner;  // of every unit placed, -1 not checked
  ending then;
};

int32_t table(const char *name) {
  const int32_t t = poptablenamed(name);
  EXPECT_GE(t, 0) << name;
  return t;
}

}  // namespace

TEST_F(Wildgroups, ForcedRowsPlaceTheirGroups) {
  const rowcase cases[] = {
      {"popforest", 4, 1, 1, {{"Brigand", 1}, {"Scout", 0}}, 1, 24, ROAMS},
      {"popforest", 0, 2, 1, {{"Serpent", 1}}, -1, 24, ROAMS},
      {"popforest", 0, 1, 1, {{"Serpent", 1}}, -1, 24, ROAMS},
      {"popforest", 15, 3, 1, {{"Goblin", 6}}, 6, 24, ROAMS},
      {"popplains", 10, 1, 1, {{"Serpent", 0}}, 0, -1, ROAMS},
      {"popplains", 10, 2, 1, {{"Serpent", 1}}, 1, 24, ROAMS},
      {"popplains", 7, 1, 1, {{"Great Boar", 0}}, 0, -1, ROAMS},
      {"popnorth", 11, 3, 1, {{"Dwarf Worker", 1}, {"Dwarf", 0}, {"Dwarf Arbalest", 0}}, 1, 24, ROAMS},
      {"popdesert", 17, 4, 1, {{"Camel Rider", 3}}, -1, 30, ROAMS},
      {"popdesert", 18, 1, 1, {{"Desert Warrior", 1}, {"Camel Rider", 1}}, 2, 30, ROAMS},
      {"popdesert", 25, 2, 1, {}, -1, 24, ROAMS},
      {"popsea", 7, 9, 1, {{"Monster Fish", 1}}, 1, 24, HOLDS},
      {"popsea", 3, 3, 1, {{"Bishop Fish", 1}, {"Ichtyid Captain", 1}, {"Ichtyid Warrior", 3}, {"Ichtyid Raider", 3}},
       8, 24, HOLDS},
      {"popreef", 0, 1, 1, {}, 0, -1, HOLDS},
      {"swampcommon", 9, 2, 1, {{"Crocodile", 0}}, 0, -1, ROAMS},
      {"swamprare", 4, 5, 1, {{"Swamp God", 1}}, 1, 24, ROAMS},
      {"oasisgroups", 5, 1, 1, {{"Desert Warrior", 2}}, 2, 30, HOLDS},
      {"oasisgroups", 6, 1, 1, {{"Desert Warrior", 2}}, 2, 30, HOLDS},
      {"oasisgroups", 0, 4, 1, {{"Bandit", 2}}, -1, 24, CLEARS},
      {"oasisgroups", 8, 3, 1, {{"Sheikh", 1}, {"Camel Rider", 3}}, 4, 30, CLEARS},
      {"mountainrare", 4, 1, 1, {{"Dwarf Worker", 1}, {"Dwarf", 0}, {"Dwarf Arbalest", 0}}, 3, 24, ROAMS},
      {"mountaincommon", 11, 4, 1, {{"Captain", 1}, {"Crossbowman", 2}, {"Spearman", 2}}, 5, 30, ROAMS},
      {"mountaincommon", 37, 4, 1, {}, -1, 24, ROAMS},
      {"voidgroups", 2, 6, 1, {{"Float Cat Horror", 2}}, 2, 26, ROAMS},
      {"voidgroups", 0, 6, 1, {{"Giant Jellyfish", 1}}, 1, 24, ROAMS},
      {"atavigroups", 0, 3, 1, {{"Serpent", 3}}, 3, 24, CLEARS},
      {"atavigroups", 8, 3, 1, {{"Large Spider", 3}}, 3, 24, HOLDS},
      {"tentgroups", 9, 4, 1, {{"Dwarf Commander", 1}, {"Outdoor Dwarf", 2}}, 3, 24, HOLDS},
      {"junglegroups", 0, 1, 1, {{"Elephant", 0}}, 0, -1, ROAMS},
      {"kelpgroups", 10, 3, 1, {{"Large Fish", 6}}, 6, 24, ROAMS},
      {"coraltowers", 4, 0, 1, {{"Monster Fish", 1}}, 1, 24, HOLDS},
      {"wandering", 10, 6, 1, {{"High Lord", 1}, {"Knight", 3}}, 4, 30, ROAMS},
      {"wandering", 36, 6, 1, {{"Hoburg Defender", 2}}, 9, 30, ROAMS},
      {"deadwoodgroups", 6, 4, 1, {{"Beetle", 12}}, 12, 24, ROAMS},
  };
  for (const rowcase &c : cases) {
    SCOPED_TRACE(std::string(c.table) + " row " + std::to_string(c.v) + " s " + std::to_string(c.s));
    // A group of another slot takes the square, which settles its hold flag
    // as conquest does; only the independents' roaming leaves it as it was.
    for (bool heldbefore : {false, true}) {
      if (heldbefore && c.owner >= 0 && c.owner != PL_INDEPENDENTS) continue;
      mainplane(12, 12, TERR_HILLS);
      mapsetup.indepstrength = c.w;
      if (heldbefore) squares[X][Y].spec |= SQ_HOLD;
      seedrnd(99);
      poprunrow(table(c.table), c.v, X, Y, c.s);
      for (const count &k : c.counts) EXPECT_EQ(unitsof(X, Y, k.name), k.n) << k.name;
      if (c.total >= 0) {
        EXPECT_EQ(unitsof(X, Y), c.total);
      }
      if (c.owner >= 0) {
        for (int32_t u = 0; u <= unitlast; u++) {
          if (unittab[u].hp <= 0) continue;
          EXPECT_EQ(unittab[u].owner, c.owner) << u;
        }
      }
      EXPECT_EQ(holds(X, Y), c.then == HOLDS || (c.then == ROAMS && heldbefore));
    }
  }
}

TEST_F(Wildgroups, ClearingAHeldSquareWritesItsLine) {
  mainplane(12, 12, TERR_OASIS);
  squares[X][Y].spec |= SQ_HOLD;
  const int32_t level = debuglevel;
  debuglevel = 1;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  poprunrow(table("oasisgroups"), 1, X, Y, 2);
  const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  debuglevel = level;
  EXPECT_FALSE(holds(X, Y));
  EXPECT_NE(out.find("setholdit 0 on Oasis[6,6]"), std::string::npos) << out;
}

TEST_F(Wildgroups, GeneratorsAnswerTheirLastUnit) {
  mainplane(12, 12, TERR_HILLS);
  setrndstate({0, 0, 0});
  const int32_t last = popforest(X, Y, 5);
  EXPECT_EQ(last, unitlast);
  EXPECT_EQ(unittab[last].x, X);
  // The sea groups hold their square; popsea draws among fourteen kinds.
  for (int32_t (*gen)(int32_t, int32_t, int32_t) : {popsea, popreef}) {
    mainplane(12, 12, TERR_SEA);
    gen(X, Y, 4);
    EXPECT_TRUE(holds(X, Y));
  }
  // Outside the world nothing is placed and the hold warns instead.
  EXPECT_EQ(popsea(-1, 3, 4), -1);
}

namespace {

struct alwayscase {
  const char *what;
  int16_t terrain;
  const char *atleastone;  // a template every such square receives, "" none in particular
  bool neverempty;         // every row places at least one unit
};

}  // namespace

TEST_F(Wildgroups, SitesThatAreNeverLeftEmptyAlwaysHold) {
  const alwayscase cases[] = {
      {"Ancient Forest", 4, "", false},
      {"Enchanted Forest", 8, "Phantasmal Deer", true},
      {"Volcano", TERR_VOLCANO, "", true},
      {"Red Corals", TERR_REDCORALS, "", false},
      {"Pearls", TERR_PEARLS, "", false},
      {"White Corals", 46, "", false},
      {"Coral Towers", 221, "", true},
      {"Rainbow", 264, "", true},
      {"Spider Tribe Village", TERR_SPIDERVILLAGE, "", true},
      {"Hyena Tribe Village", TERR_HYENAVILLAGE, "", true},
      {"Lion Tribe Village", 327, "", true},
      {"Serpent Tribe Village", 328, "", true},
  };
  for (const alwayscase &c : cases) {
    SCOPED_TRACE(c.what);
    for (uint32_t seed = 1; seed <= 40; seed++) {
      SCOPED_TRACE(seed);
      mainplane(12, 12, c.terrain);
      seedrnd(seed);
      popveltmarksquare(X, Y);
      EXPECT_TRUE(holds(X, Y));
      if (c.atleastone[0]) {
        EXPECT_GE(unitsof(X, Y, c.atleastone), 1);
      }
      if (c.neverempty) {
        EXPECT_GT(unitsof(X, Y), 0);
      }
    }
  }
}

TEST_F(Wildgroups, TheRainbowNeverPlacesASingleLeogryph) {
  for (int32_t w : {1, 2})
    for (uint32_t seed = 1; seed <= 40; seed++) {
      SCOPED_TRACE(seed);
      mainplane(12, 12, 264);
      mapsetup.indepstrength = w;
      seedrnd(seed);
      poprunrow(table("rainbow"), 1, X, Y, 0);
      EXPECT_GE(unitsof(X, Y, "Leogryph"), 2);
      EXPECT_TRUE(holds(X, Y));
    }
}

TEST_F(Wildgroups, CountsThatComeOutNegativePlaceNothing) {
  // Hyena band 5: a great ape and a tiger only on a 3 of rolldie(3);
  // the tent village's werewolves only on rnd(10) of 8 or 9.
  for (uint32_t seed = 1; seed <= 40; seed++) {
    SCOPED_TRACE(seed);
    mainplane(12, 12, TERR_HILLS);
    seedrnd(seed);
    poprunrow(table("hyenabands"), 5, X, Y, 0);
    EXPECT_LE(unitsof(X, Y, "Great Ape"), 1);
    EXPECT_LE(unitsof(X, Y, "Tiger"), 1);
    poprunrow(table("tentgroups"), 8, X + 1, Y, 3);
    EXPECT_LE(unitsof(X + 1, Y, "Werewolf"), 2);
  }
}

TEST_F(Wildgroups, OpenSeaStaysEmpty) {
  // A sea square whose neighbours are all water never gets a group; one land
  // neighbour lets some of them through.
  int32_t coastal = 0;
  for (uint32_t seed = 1; seed <= 400; seed++) {
    mainplane(12, 12, TERR_SEA);
    seedrnd(seed);
    popveltmarksquare(X, Y);
    EXPECT_EQ(unitsof(X, Y), 0) << seed;
    mainplane(12, 12, TERR_SEA);
    paint(X + 1, Y + 1, 1, 1, TERR_HILLS);
    seedrnd(seed);
    popveltmarksquare(X, Y);
    coastal += unitsof(X, Y) > 0;
  }
  EXPECT_GT(coastal, 0);
  EXPECT_LT(coastal, 40);
}

TEST_F(Wildgroups, TheBeholdersHoardLeavesAFullSquareAlone) {
  for (uint32_t seed = 1; seed <= 30; seed++) {
    SCOPED_TRACE(seed);
    mainplane(12, 12, 4);
    for (int32_t i = 0; i < SQITEMS; i++) sqitems[X][Y][i] = static_cast<int16_t>(i + 1);
    seedrnd(seed);
    beholderlair(X, Y, 4);
    for (int32_t i = 0; i < SQITEMS; i++) EXPECT_EQ(sqitems[X][Y][i], i + 1);
    EXPECT_EQ(unitsof(X, Y, "Beholder"), 1);
    EXPECT_LE(unitsof(X, Y, "Leogryph"), 1);
  }
}

TEST_F(Wildgroups, TheBeholdersHoardClosesTheListOfItems) {
  bool laid = false;
  for (uint32_t seed = 1; seed <= 30 && !laid; seed++) {
    mainplane(12, 12, 4);
    seedrnd(seed);
    beholderlair(X, Y, 4);
    if (sqitems[X][Y][0] < 0) continue;
    laid = true;
    int32_t n = 0;
    while (n < SQITEMS && sqitems[X][Y][n] >= 0) n++;
    ASSERT_LE(n, 2);
    EXPECT_EQ(sqitems[X][Y][n], -1);
  }
  EXPECT_TRUE(laid);
}

namespace {

// The templates on a square in record order.
std::vector<int32_t> templateson(int32_t x, int32_t y) {
  std::vector<int32_t> t;
  for (int32_t u = 0; u <= unitlast; u++)
    if (unittab[u].hp > 0 && unittab[u].x == x && unittab[u].y == y) t.push_back(unittab[u].mnr);
  return t;
}

}  // namespace

TEST_F(Wildgroups, TheSwampChoosesByTwoRawValues) {
  // Nine in ten by d2 % 29 among the common creatures, else by d2 % 10 among
  // the rare ones; the group is the one that row places from the state
  // after the two values.
  int32_t rare = 0;
  for (uint32_t seed = 1; seed <= 60; seed++) {
    SCOPED_TRACE(seed);
    seedrnd(seed);
    randstate s = rndstate();
    const uint32_t d1 = rnddrawfrom(s), d2 = rnddrawfrom(s);
    const bool common = d1 % 100 > 9;
    rare += !common;
    mainplane(12, 12, TERR_SWAMP);
    seedrnd(seed);
    popswamp(X, Y, 6);
    const std::vector<int32_t> got = templateson(X, Y);
    const randstate after = rndstate();
    mainplane(12, 12, TERR_SWAMP);
    setrndstate(s);
    poprunrow(table(common ? "swampcommon" : "swamprare"), static_cast<int32_t>(common ? d2 % 29 : d2 % 10), X, Y, 6);
    EXPECT_EQ(templateson(X, Y), got);
    // Both end at the same state: the swamp takes no draw besides the two.
    const randstate end = rndstate();
    EXPECT_EQ(end.pos, after.pos);
    EXPECT_EQ(end.rot, after.rot);
    EXPECT_EQ(end.xr, after.xr);
  }
  EXPECT_GT(rare, 0);
}

namespace {

struct splitcase {
  const char *what;
  int16_t terrain;
  const char *rows;
  int32_t sides;   // of the strength's open die
  int32_t forced;  // the row when b % 100 is below c
  int32_t spread;  // a % spread picks the row otherwise
  bool chance;     // a 75 % test comes first
};

}  // namespace

TEST_F(Wildgroups, OasesAndTentVillagesForceTheBanditsBySociety) {
  const splitcase cases[] = {
      {"Oasis", TERR_OASIS, "oasisgroups", 6, 0, 11, true},
      {"Tent Village", TERR_TENTVILLAGE, "tentgroups", 3, 8, 13, false},
  };
  for (const splitcase &c : cases) {
    for (int16_t society : {SOC_AGRICULTURAL, SOC_EMPIRE, SOC_DARKAGES}) {
      mapsetup.society = society;
      const int32_t bound = (5 * getsocietyfx(society, 305) + 500) / 100;
      int32_t forced = 0;
      for (uint32_t seed = 1; seed <= 80; seed++) {
        SCOPED_TRACE(std::string(c.what) + " society " + std::to_string(society) + " seed " + std::to_string(seed));
        // The draws the case takes before it places, replayed by hand.
        seedrnd(seed);
        if (c.chance && rnd(100) >= 75) continue;
        const int32_t s = rolldieopen(c.sides);
        const uint32_t a = rnddraw(), b = rnddraw();
        const randstate placing = rndstate();
        const int32_t row = static_cast<int32_t>(b % 100) < bound ? c.forced : static_cast<int32_t>(a % c.spread);
        forced += static_cast<int32_t>(b % 100) < bound;
        mainplane(12, 12, c.terrain);
        seedrnd(seed);
        popveltmarksquare(X, Y);
        const std::vector<int32_t> got = templateson(X, Y);
        const bool held = holds(X, Y);
        mainplane(12, 12, c.terrain);
        setrndstate(placing);
        poprunrow(table(c.rows), row, X, Y, s);
        EXPECT_EQ(templateson(X, Y), got);
        EXPECT_EQ(holds(X, Y), held);
      }
      if (bound >= 15) {
        EXPECT_GT(forced, 0);
      }
    }
  }
}
