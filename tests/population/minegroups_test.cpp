// The mines, lairs, royal seats, Hoburg settlements, ports, crossings,
// temples and the warcamp of the main world. Draws that matter are forced by
// starting the generator where its next values are known; the rituals the
// dwarven courts cast go to a recording hook over a fixture ritual table.
#include "population/mainworld/minegroups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "classes/players.h"
#include "magic/ritualbyname.h"
#include "population/mainworld/veltmark.h"
#include "population/popengine.h"
#include "runtime/rng.h"
#include "runtime/settings.h"
#include "support/ritualfixture.h"
#include "units/montab.h"
#include "world/squares.h"
#include "worldgen/placement.h"
#include "worldgen/worldterrains.h"

#include "popworld.h"

namespace {

constexpr int32_t X = 6, Y = 6;

// Terrains of the cases under test.
constexpr int16_t GOLDMINE = 34;
constexpr int16_t MOUNTAINLORD = 111;
constexpr int16_t KINGSCASTLE = 124;
constexpr int16_t MANUFACTURY = 129;

// One draw to force: rnd(n) comes out between lo and hi; n 0 is any value.
struct want {
  int32_t n, lo, hi;
};

// A generator state whose next draws are the wanted ones.
randstate forcing(const std::vector<want> &wants) {
  for (uint32_t xr = 0; xr < 200; xr++)
    for (int32_t rot = 0; rot < RANDROTATIONS; rot++)
      for (int32_t pos = 0; pos < RANDTABSIZE; pos++) {
        const randstate start{pos, rot, xr * 7919u};
        randstate s = start;
        bool ok = true;
        for (const want &w : wants) {
          const uint32_t v = rnddrawfrom(s);
          if (w.n < 2) continue;
          const int32_t r = static_cast<int32_t>(v % static_cast<uint32_t>(w.n));
          ok = ok && r >= w.lo && r <= w.hi;
        }
        if (ok) return start;
      }
  ADD_FAILURE() << "no state gives these draws";
  return {0, 0, 0};
}

int32_t table(const char *name) {
  const int32_t t = poptablenamed(name);
  EXPECT_GE(t, 0) << name;
  return t;
}

struct count {
  const char *name;
  int32_t n;
};

void expectcounts(const std::vector<count> &counts) {
  for (const count &c : counts) EXPECT_EQ(unitsof(X, Y, c.name), c.n) << c.name;
}

// The living commanders of a template on the main square.
std::vector<int32_t> commandersof(const char *name) {
  std::vector<int32_t> found;
  for (int32_t c = 0; c <= comlast; c++) {
    const int32_t u = comtab[c].unr;
    if (u < 0 || unittab[u].hp <= 0 || unittab[u].x != X || unittab[u].y != Y) continue;
    if (name[0] == 0 || strcasecmp(montab[unittab[u].mnr].name, name) == 0) found.push_back(c);
  }
  return found;
}

void expectowner(int32_t owner) {
  for (int32_t u = 0; u <= unitlast; u++)
    if (unittab[u].hp > 0 && unittab[u].x == X && unittab[u].y == Y) {
      EXPECT_EQ(unittab[u].owner, owner) << montab[unittab[u].mnr].name;
    }
}

int32_t squareitems(int32_t x, int32_t y) {
  int32_t n = 0;
  for (int32_t i = 0; i < SQITEMS && sqitems[x][y][i] != -1; i++) n++;
  return n;
}

// One ritual the hook was asked to carry out.
struct castcall {
  int32_t unr, rnr, x, y, power, payafter;
  uint8_t shown;  // the battle display while it ran
};
std::vector<castcall> casts;

int32_t recordcast(int32_t unr, int32_t rnr, int32_t x, int32_t y, int32_t power, int32_t payafter) {
  casts.push_back({unr, rnr, x, y, power, payafter, batshow});
  return 0;
}

}  // namespace

// Main-world fixtures with a ritual table that knows the dwarven rituals
// (one of them written in another case) and a hook that records each cast.
class Minegroups : public popworld {
 protected:
  static constexpr int32_t IRONGATE = 1, PORTAL = 2;
  void SetUp() override {
    popworld::SetUp();
    blankrituals(3);
    makeritual(IRONGATE, "Create Iron Gate", 100, 1);
    makeritual(PORTAL, "portal of DVALIN", 100, 2);
    makeritual(3, "Wall of Fire", 100, 1);
    casts.clear();
    executeritualhook = recordcast;
    batshow = 1;
  }
  void TearDown() override {
    executeritualhook = nullptr;
    batshow = 0;
    casts.clear();
    popworld::TearDown();
  }
  static void givegems(int32_t x, int32_t y, int8_t ruby, int8_t sapphire, int8_t diamond, int8_t emerald) {
    const int8_t g[SQGEMS] = {ruby, sapphire, diamond, emerald};
    memcpy(squares[x][y].gems, g, sizeof g);
  }
  // n living daughters far from the square under test.
  static void daughtersalive(int32_t n) {
    if (n > 0) populate(1, 1, "Daughter of Dvalin", n, PL_INDEPENDENTS, -1);
  }
  // The court's two rituals, in order, cast by the daughter on her square.
  static void expectcourtrituals() {
    ASSERT_EQ(casts.size(), 2u);
    EXPECT_EQ(casts[0].rnr, IRONGATE);
    EXPECT_EQ(casts[1].rnr, PORTAL);
    for (const castcall &c : casts) {
      ASSERT_GE(c.unr, 0);
      EXPECT_STREQ(montab[unittab[c.unr].mnr].name, "Daughter of Dvalin");
      EXPECT_EQ(c.x, X);
      EXPECT_EQ(c.y, Y);
      EXPECT_EQ(c.power, 100);
      EXPECT_EQ(c.payafter, 0);
      EXPECT_EQ(c.shown, 0);
    }
    EXPECT_EQ(batshow, 1);
  }
};

TEST_F(Minegroups, MineGroupsHandStrongSquaresToTheLairs) {
  struct minecase {
    const char *what;
    int32_t s;
    std::vector<want> draws;
    std::vector<count> counts;
  };
  // Lair row 2 is Small Spider x 2s; mine kind 18 is Green Ooze x (s/4 + 1).
  const minecase cases[] = {
      {"s 5, first draw 0", 5, {{100, 0, 0}, {19, 18, 18}, {1000, 0, 999}}, {{"Green Ooze", 2}, {"Small Spider", 0}}},
      {"s 5, first draw 9", 5, {{100, 9, 9}, {19, 18, 18}, {1000, 0, 999}}, {{"Green Ooze", 2}, {"Small Spider", 0}}},
      {"s 6, first draw 0", 6, {{100, 0, 0}, {26, 2, 2}}, {{"Green Ooze", 0}, {"Small Spider", 12}}},
      {"s 6, first draw 9", 6, {{100, 9, 9}, {26, 2, 2}}, {{"Green Ooze", 0}, {"Small Spider", 12}}},
      {"s 6, first draw 10", 6, {{100, 10, 10}, {19, 18, 18}, {1000, 0, 999}}, {{"Green Ooze", 2}, {"Small Spider", 0}}},
  };
  for (const minecase &c : cases) {
    SCOPED_TRACE(c.what);
    mainplane(12, 12, TERR_HILLS);
    setrndstate(forcing(c.draws));
    popminegroup(X, Y, c.s);
    expectcounts(c.counts);
    EXPECT_TRUE(holds(X, Y));
  }
}

TEST_F(Minegroups, TheDwarfShareTakesItsDrawInEverySociety) {
  struct sharecase {
    const char *what;
    int16_t society;
    std::vector<count> counts;
  };
  // Kind 14 with m = 0: the Ogres, unless the Dwarf Ages make it dwarves
  // (their commander's coin shows 1, no gems so no court).
  const sharecase cases[] = {
      {"agricultural", SOC_AGRICULTURAL, {{"Ogre Chief", 1}, {"Ogre", 1}, {"Dwarf", 0}}},
      {"dwarf ages", SOC_DWARFAGES,
       {{"Ogre", 0}, {"Dwarf", 1}, {"Dwarf Arbalest", 1}, {"Dwarf Warrior", 1}, {"Daughter of Dvalin", 0}}},
  };
  const randstate start = forcing({{100, 50, 99}, {19, 14, 14}, {1000, 0, 0}, {2, 1, 1}});
  for (const sharecase &c : cases) {
    SCOPED_TRACE(c.what);
    mainplane(12, 12, TERR_HILLS);
    mapsetup.society = c.society;
    setrndstate(start);
    popminegroup(X, Y, 1);
    expectcounts(c.counts);
    EXPECT_TRUE(casts.empty());
    const randstate after = rndstate();
    // The same placements after the three draws of the kind leave the
    // generator where the group left it.
    mainplane(12, 12, TERR_HILLS);
    setrndstate(start);
    rnd(100);
    rnd(19);
    rnd(1000);
    if (c.society == SOC_DWARFAGES) {
      rnd(2);
      populate(X, Y, "Dwarf Arbalest", 1, PL_INDEPENDENTS, -1);
      populate(X, Y, "Dwarf Warrior", 1, PL_INDEPENDENTS, -1);
      populate(X, Y, "Dwarf", 1, PL_INDEPENDENTS, -1);
    } else {
      populate(X, Y, "Ogre Chief", 1, PL_INDEPENDENTS, -1);
      populate(X, Y, "Ogre", 1, PL_INDEPENDENTS, -1);
    }
    const randstate now = rndstate();
    EXPECT_EQ(now.pos, after.pos);
    EXPECT_EQ(now.rot, after.rot);
    EXPECT_EQ(now.xr, after.xr);
  }
}

TEST_F(Minegroups, SmallMineGroupsByKind) {
  struct kindcase {
    int32_t kind, s;
    std::vector<count> counts;
    int32_t owner;
  };
  const kindcase cases[] = {
      {14, 1, {{"Ogre Chief", 1}, {"Ogre", 1}}, PL_INDEPENDENTS},
      {14, 4, {{"Ogre Chief", 1}, {"Ogre", 2}}, PL_INDEPENDENTS},
      {6, 1, {{"Troll", 0}, {"Goblin", 2}}, PL_INDEPENDENTS},
      {8, 3, {{"Captain", 1}, {"Spearman", 1}, {"Archer", 1}}, PL_EMPIRE},
      {17, 2, {{"Taskmaster", 1}, {"Slave Worker", 4}}, PL_EMPIRE},
  };
  for (const kindcase &c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " s " + std::to_string(c.s));
    mainplane(12, 12, TERR_HILLS);
    poprunrow(table("minekinds"), c.kind, X, Y, c.s);
    expectcounts(c.counts);
    expectowner(c.owner);
  }
}

TEST_F(Minegroups, KoboldTribesFollowTheFirstGemIncome) {
  // Not the black kobolds; the shaman, the beast and the drake all come.
  mainplane(12, 12, TERR_HILLS);
  givegems(X, Y, 1, 0, 0, 2);
  setrndstate(forcing({{100, 10, 99}, {5, 0, 0}}));
  minekobolds(X, Y, 3);
  expectcounts({{"Red Kobold Shaman", 1},
                {"Red Kobold Chief", 1},
                {"Red Kobold", 6},
                {"Red Kobold Slinger", 3},
                {"Green Kobold", 0},
                {"Green Kobold Chief", 0},
                {"Black Kobold", 0}});
  EXPECT_LE(unitsof(X, Y, "Fire Drake"), 1);
  EXPECT_LE(unitsof(X, Y, "Stone Drake"), 1);
  EXPECT_EQ(unitsof(X, Y, "Wyvern Knight"), 0);
  expectowner(PL_INDEPENDENTS);
}

// The kobolds' Stone Drake comes with a chance of 50 in 100: a draw of 49
// brings it, a draw of 50 does not.
TEST_F(Minegroups, TheStoneDrakeComesOnADrawBelowFifty) {
  mainplane(12, 12, TERR_HILLS);
  for (const int32_t draw : {49, 50}) {
    SCOPED_TRACE(draw);
    clearunits();
    // No black kobolds and no gems: the drake's is the next draw.
    setrndstate(forcing({{100, 10, 99}, {100, draw, draw}}));
    minekobolds(X, Y, 2);
    EXPECT_EQ(unitsof(X, Y, "Stone Drake"), draw < 50 ? 1 : 0);
  }
}

TEST_F(Minegroups, WithoutGemsOnlyTheBlackKoboldsCome) {
  int32_t black = 0, none = 0;
  mainplane(12, 12, TERR_HILLS);
  for (uint32_t seed = 1; seed <= 120; seed++) {
    SCOPED_TRACE(seed);
    clearunits();
    seedrnd(seed);
    minekobolds(X, Y, 2);
    const int32_t all = unitsof(X, Y);
    const int32_t drakes = unitsof(X, Y, "Stone Drake");
    EXPECT_LE(drakes, 1);
    if (all - drakes == 0) {
      none++;
      continue;
    }
    black++;
    EXPECT_EQ(unitsof(X, Y, "Black Kobold Murderer"), 1);
    EXPECT_EQ(unitsof(X, Y, "Black Kobold"), 4);
    EXPECT_EQ(all - drakes - unitsof(X, Y, "Black Kobold Slayer Shaman"), 5);
  }
  EXPECT_GT(black, 0);
  EXPECT_GT(none, black);
}

TEST_F(Minegroups, TheMineCourtNeedsRichGemsAndFewDaughters) {
  struct courtcase {
    const char *what;
    int8_t ruby, emerald;
    int32_t alive;  // daughters elsewhere
    int32_t c;      // the court's draw
    bool court;
  };
  const courtcase cases[] = {
      {"no gems", 0, 0, 0, 0, false},
      {"one gem income of 1", 1, 0, 0, 0, false},
      {"two gems, none alive, c 81", 1, 1, 0, 81, true},
      {"two gems, none alive, c 82", 1, 1, 0, 82, false},
      {"one alive, c 61", 2, 0, 1, 61, true},
      {"one alive, c 62", 2, 0, 1, 62, false},
      {"four alive, c 1", 2, 0, 4, 1, true},
      {"five alive, c 0", 2, 0, 5, 0, false},
  };
  for (const courtcase &c : cases) {
    SCOPED_TRACE(c.what);
    mainplane(12, 12, TERR_HILLS);
    mapsetup.society = SOC_DWARFAGES;
    givegems(X, Y, c.ruby, 0, 0, c.emerald);
    daughtersalive(c.alive);
    casts.clear();
    // Kind 0 by its own draw, then the court's draw when it is taken.
    setrndstate(forcing({{100, 50, 99}, {19, 0, 0}, {1000, 0, 999}, {100, c.c, c.c}}));
    popminegroup(X, Y, 2);
    EXPECT_EQ(unitsof(X, Y, "Daughter of Dvalin"), c.court ? 1 : 0);
    EXPECT_EQ(unitsof(X, Y, "Queen's Councilor"), c.court ? 1 : 0);
    EXPECT_EQ(unitsof(X, Y, "Dwarf"), 2);
    if (c.court)
      expectcourtrituals();
    else
      EXPECT_TRUE(casts.empty());
    EXPECT_TRUE(holds(X, Y));
  }
}

TEST_F(Minegroups, EveryDwarfAgesGoldMineGetsTheFullCourt) {
  mainplane(12, 12, TERR_HILLS);
  squares[X][Y].terrain = GOLDMINE;
  mapsetup.society = SOC_DWARFAGES;
  daughtersalive(5);
  seedrnd(17);
  popveltmarksquare(X, Y);
  expectcounts({{"Daughter of Dvalin", 1},
                {"Living Boulder", 2},
                {"Elder Rune Smith", 1},
                {"Rune Smith", 1},
                {"Queen's Councilor", 1},
                {"Flame Branded Ballista", 1},
                {"Rime Branded Ballista", 1}});
  EXPECT_GE(unitsof(X, Y, "Dvalin's Best"), 1);
  EXPECT_GE(unitsof(X, Y, "Queen's Guard"), 1);
  EXPECT_GE(unitsof(X, Y, "Defender of the Halls"), 1);
  EXPECT_LE(squareitems(X, Y), 3);
  expectowner(PL_INDEPENDENTS);
  EXPECT_TRUE(holds(X, Y));
  expectcourtrituals();
}

TEST_F(Minegroups, TheQueensHouseholdOnlyRaisesAGate) {
  // The gate's draw comes after her placement: the same placement from the
  // same state tells what it shows.
  int32_t raised = 0, kept = 0;
  mainplane(12, 12, TERR_HILLS);
  for (uint32_t seed = 1; seed <= 40; seed++) {
    SCOPED_TRACE(seed);
    clearunits();
    seedrnd(seed);
    const randstate start = rndstate();
    casts.clear();
    const int32_t queen = youngdvala(X, Y);
    ASSERT_GE(queen, 0);
    const std::vector<castcall> made = casts;
    clearunits();
    setrndstate(start);
    populate(X, Y, "Young Dvala", 1, PL_INDEPENDENTS, -1);
    const bool gate = rnd(100) < 75;
    ASSERT_EQ(made.size(), gate ? 1u : 0u);
    if (gate) {
      raised++;
      EXPECT_EQ(made[0].rnr, IRONGATE);
      EXPECT_EQ(made[0].unr, queen);
    } else {
      kept++;
    }
  }
  EXPECT_GT(raised, 0);
  EXPECT_GT(kept, 0);
  // A queen who was not placed casts nothing, though her draw is taken.
  mainplane(12, 12, TERR_HILLS);
  casts.clear();
  const randstate start = forcing({{100, 0, 0}});
  setrndstate(start);
  EXPECT_LT(youngdvala(-1, Y), 0);
  EXPECT_EQ(drawssince(start), 1);
  EXPECT_TRUE(casts.empty());
  // A whole household never opens the portal.
  mainplane(12, 12, TERR_HILLS);
  squares[X][Y].terrain = GOLDMINE;
  mapsetup.society = SOC_EMPIRE;
  for (uint32_t seed = 1; seed <= 40; seed++) {
    SCOPED_TRACE(seed);
    clearunits();
    // An imperial mine group of an earlier seed made the square the Empire's.
    squares[X][Y].owner = PL_INDEPENDENTS;
    squares[X][Y].spec &= ~SQ_HOLD;
    casts.clear();
    seedrnd(seed);
    popveltmarksquare(X, Y);
    for (const castcall &k : casts) EXPECT_EQ(k.rnr, IRONGATE);
    EXPECT_EQ(unitsof(X, Y, "Daughter of Dvalin"), 0);
    EXPECT_TRUE(holds(X, Y));
  }
}

TEST_F(Minegroups, TemplesOfBanditsAreNotHeld) {
  for (int32_t kind : {3, 4}) {
    SCOPED_TRACE(kind);
    mainplane(12, 12, TERR_HILLS);
    squares[X][Y].spec |= SQ_HOLD;
    // The kind, the horror share's draw and no treasure.
    setrndstate(forcing({{17, kind, kind}, {100, 0, 99}, {100, 99, 99}}));
    poptemplegroup(X, Y, 1);
    expectcounts({{"Bandit", 0}, {"Slinger", 1}});
    EXPECT_FALSE(holds(X, Y));
    EXPECT_EQ(squareitems(X, Y), 0);
  }
  // Any other kind holds.
  mainplane(12, 12, TERR_HILLS);
  setrndstate(forcing({{17, 7, 7}, {100, 0, 99}, {100, 99, 99}}));
  poptemplegroup(X, Y, 1);
  EXPECT_TRUE(holds(X, Y));
}

TEST_F(Minegroups, LairRowsOfSmallStrength) {
  struct lurkcase {
    const char *table;
    int32_t row, s;
    std::vector<count> counts;
  };
  const lurkcase cases[] = {
      {"poplairgroup", 13, 1, {{"Ancient Pale One", 0}, {"Cavern Guard", 1}, {"Pale One Soldier", 1}}},
      {"poplairgroup", 6, 1, {{"Troll", 1}}},
      {"poplairgroup", 17, 4, {{"Ogre Chief", 1}, {"Ogre", 1}, {"Troll Shaman", 1}, {"Troll", 0}}},
      {"abandonedgroups", 9, 1, {{"Wight", 0}, {"Longdead", 2}}},
      {"abandonedgroups", 16, 1, {{"Guardian", 2}, {"Animated Tools", 0}, {"Animated Statue", 0}}},
      {"abandonedgroups", 32, 1, {{"Guardian Statue", 2}}},
  };
  for (const lurkcase &c : cases) {
    SCOPED_TRACE(std::string(c.table) + " row " + std::to_string(c.row));
    mainplane(12, 12, TERR_HILLS);
    poprunrow(table(c.table), c.row, X, Y, c.s);
    expectcounts(c.counts);
    expectowner(PL_INDEPENDENTS);
  }
}

TEST_F(Minegroups, TheAbandonedBileDragonHasNoArcaneKin) {
  // The same first draw that brings the arcane dragon to a lair brings the
  // plain one to an abandoned mine, which draws nothing before it.
  struct dragoncase {
    const char *table;
    const char *dragon;
  };
  const dragoncase cases[] = {{"poplairgroup", "Arcane Bile Dragon"}, {"abandonedgroups", "Bile Dragon"}};
  for (const dragoncase &c : cases) {
    SCOPED_TRACE(c.table);
    mainplane(12, 12, TERR_HILLS);
    setrndstate(forcing({{100, 0, 0}}));
    poprunrow(table(c.table), 19, X, Y, 3);
    EXPECT_EQ(unitsof(X, Y, c.dragon), 1);
    EXPECT_EQ(unitsof(X, Y), 1);
  }
}

TEST_F(Minegroups, TheGreatDragonFollowsTheTemperature) {
  struct tempcase {
    int16_t temp;
    const char *dragon;
  };
  const tempcase cases[] = {{-20, "Frost Dragon"}, {0, "Frost Dragon"}, {1, "Fire Dragon"}, {60, "Fire Dragon"}};
  for (const tempcase &c : cases) {
    SCOPED_TRACE(c.temp);
    mainplane(12, 12, TERR_HILLS);
    squares[X][Y].temp = c.temp;
    setrndstate(forcing({{100, 10, 99}, {100, 10, 99}}));
    greatdragon(X, Y);
    EXPECT_EQ(unitsof(X, Y, c.dragon), 1);
    EXPECT_EQ(unitsof(X, Y), 1);
  }
  // The rare dragons ignore it.
  mainplane(12, 12, TERR_HILLS);
  squares[X][Y].temp = 0;
  setrndstate(forcing({{100, 0, 9}, {100, 10, 99}}));
  greatdragon(X, Y);
  EXPECT_EQ(unitsof(X, Y, "Dusk Dragon"), 1);
}

TEST_F(Minegroups, AMissingWitchDoctorsGiftGoesToTheChieftain) {
  // Over many courts without a witch doctor or shaman, the chieftain is the
  // unit placed last for three gifts: at some point it holds two or more.
  int32_t most = 0, courts = 0;
  mainplane(12, 12, TERR_HILLS);
  for (uint32_t seed = 1; seed <= 400 && most < 2; seed++) {
    clearunits();
    seedrnd(seed);
    goblinking(X, Y, 2);
    if (unitsof(X, Y, "Goblin Witch Doctor") != 0 || unitsof(X, Y, "Goblin Shaman") != 0) continue;
    courts++;
    for (int32_t u = 0; u <= unitlast; u++) {
      if (strcmp(montab[unittab[u].mnr].name, "Goblin Chieftain") != 0) continue;
      int32_t held = 0;
      for (int32_t i = 0; i < UNITITEMS; i++) held += unittab[u].items[i] > 0;
      most = std::max(most, held);
    }
    // Nobody behind the leaders gets anything.
    for (int32_t u = 0; u <= unitlast; u++) {
      const char *name = montab[unittab[u].mnr].name;
      if (strcmp(name, "Goblin King") == 0 || strcmp(name, "Goblin Chieftain") == 0) continue;
      for (int32_t i = 0; i < UNITITEMS; i++) EXPECT_LE(unittab[u].items[i], 0) << name;
    }
  }
  EXPECT_GT(courts, 0);
  EXPECT_GE(most, 2);
}

TEST_F(Minegroups, CamelRiderRowsPlaceCamelRiders) {
  mainplane(12, 12, TERR_HILLS);
  poprunrow(table("gemgroups"), 3, X, Y, 4);
  expectcounts({{"Sheikh", 1}, {"Camel Rider", 2}, {"Desert Warrior", 4}});
  expectowner(PL_EMPIRE);
  EXPECT_TRUE(holds(X, Y));
}

TEST_F(Minegroups, RoyalSeatsAndManufacturies) {
  for (uint32_t seed = 1; seed <= 12; seed++) {
    SCOPED_TRACE(seed);
    // The King's Castle: one commander, King Sigebert of the Empire.
    mainplane(12, 12, TERR_HILLS);
    squares[X][Y].terrain = KINGSCASTLE;
    seedrnd(seed);
    popveltmarksquare(X, Y);
    const std::vector<int32_t> all = commandersof("");
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(commandersof("King").size(), 1u);
    EXPECT_STREQ(comtab[all[0]].name, "Sigebert");
    EXPECT_GE(unitsof(X, Y, "Knight"), 1);
    EXPECT_GE(unitsof(X, Y, "Swordsman"), 2);
    expectowner(PL_EMPIRE);
    EXPECT_TRUE(holds(X, Y));

    // The Palace of the Mountain Lord: the King of Earth, or an Old Wizard.
    mainplane(12, 12, TERR_HILLS);
    squares[X][Y].terrain = MOUNTAINLORD;
    seedrnd(seed);
    popveltmarksquare(X, Y);
    const std::vector<int32_t> lords = commandersof("");
    if (unitsof(X, Y, "Old Wizard") == 1) {
      EXPECT_TRUE(lords.empty());
    } else {
      ASSERT_EQ(lords.size(), 1u);
      EXPECT_EQ(commandersof("King of Earth").size(), 1u);
    }
    EXPECT_GE(unitsof(X, Y, "Earth Elemental"), 2);
    EXPECT_GE(unitsof(X, Y, "Earth Gnome"), 2);
    EXPECT_LE(unitsof(X, Y, "Purple Worm"), 1);
    expectowner(PL_INDEPENDENTS);
    EXPECT_TRUE(holds(X, Y));

    // A Hoburg Manufactury: its masters and one to four pieces of treasure.
    mainplane(12, 12, TERR_HILLS);
    squares[X][Y].terrain = MANUFACTURY;
    seedrnd(seed);
    popveltmarksquare(X, Y);
    expectcounts({{"Burgmeister", 1}, {"Horologist", 2}});
    EXPECT_GE(squareitems(X, Y), 1);
    EXPECT_LE(squareitems(X, Y), 4);
    expectowner(PL_EMPIRE);
    EXPECT_TRUE(holds(X, Y));
  }
}

TEST_F(Minegroups, CrossingsAndCampsEndAsTheyShould) {
  struct endcase {
    const char *table;
    int32_t row, s;
    std::vector<count> counts;
    int32_t owner;
    bool held;
  };
  const endcase cases[] = {
      {"bridgewatch", 2, 1, {{"Slinger", 1}, {"Bandit", 0}}, PL_INDEPENDENTS, false},
      {"bridgewatch", 0, 5, {{"Troll", 2}}, PL_INDEPENDENTS, true},
      {"fordwatch", 3, 1, {{"Slinger", 1}, {"Bandit", 0}}, PL_INDEPENDENTS, false},
      {"fordwatch", 0, 3, {{"Kappa", 2}}, PL_INDEPENDENTS, true},
      {"warband", 7, 2, {{"Mounted Chief", 1}, {"Barbarian Cavalry", 0}, {"Barbarian Lancer", 1}},
       PL_INDEPENDENTS, true},
      {"hoburgvillagers", 9, 0, {{"Troll", -1}}, PL_INDEPENDENTS, false},
  };
  for (const endcase &c : cases) {
    SCOPED_TRACE(std::string(c.table) + " row " + std::to_string(c.row));
    mainplane(12, 12, TERR_HILLS);
    poprunrow(table(c.table), c.row, X, Y, c.s);
    for (const count &k : c.counts)
      if (k.n >= 0) {
        EXPECT_EQ(unitsof(X, Y, k.name), k.n) << k.name;
      }
    EXPECT_GT(unitsof(X, Y), 0);
    expectowner(c.owner);
    EXPECT_EQ(holds(X, Y), c.held);
  }
}

TEST_F(Minegroups, TheSameStateMakesTheSameWorld) {
  const int16_t terrains[] = {14, 15, 33, 34, 40, 105, 332, 124, 111, 160, 70, 129, 48, 280, 92, 93, 247};
  std::vector<unit> units[2];
  std::vector<int16_t> items[2];
  std::vector<uint32_t> specs[2];
  for (int32_t pass = 0; pass < 2; pass++) {
    mainplane(24, 24, TERR_HILLS);
    mapsetup.society = SOC_DWARFAGES;
    int32_t i = 0;
    for (int32_t y = 2; y < 22; y += 3)
      for (int32_t x = 2; x < 22; x += 3) {
        squares[x][y].terrain = terrains[i++ % std::size(terrains)];
        squares[x][y].gems[0] = static_cast<int8_t>(i % 3);
        squares[x][y].gems[3] = static_cast<int8_t>(i % 2);
      }
    seedrnd(4711);
    for (int32_t y = 0; y < 24; y++)
      for (int32_t x = 0; x < 24; x++) popveltmarksquare(x, y);
    units[pass].assign(unittab, unittab + unitlast + 1);
    for (int32_t y = 0; y < 24; y++)
      for (int32_t x = 0; x < 24; x++) {
        items[pass].insert(items[pass].end(), sqitems[x][y], sqitems[x][y] + SQITEMS);
        specs[pass].push_back(squares[x][y].spec & SQ_HOLD);
      }
  }
  ASSERT_EQ(units[0].size(), units[1].size());
  EXPECT_GT(units[0].size(), 0u);
  EXPECT_EQ(memcmp(units[0].data(), units[1].data(), units[0].size() * sizeof(unit)), 0);
  EXPECT_EQ(items[0], items[1]);
  EXPECT_EQ(specs[0], specs[1]);
  EXPECT_EQ(casts.size() % 2, 0u);  // two rituals for every court
}
