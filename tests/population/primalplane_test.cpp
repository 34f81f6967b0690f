// The population of the Primal Plane: the generators' rows forced at small
// strengths, the grove that opens its square, the Horned God and his herds,
// the ancient forests' Beholders, the Bronze Castle of the Celestial slot,
// the sites held even when empty, the gods on their own terrains, and a whole
// new world populated twice from one generator state.
#include "population/otherplanes/primalplane.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <strings.h>
#include <utility>
#include <vector>

#include "classes/mapsetup.h"
#include "classes/players.h"
#include "magic/enchant.h"
#include "population/mainworld/veltmark.h"
#include "population/otherplanes/agarthaplane.h"
#include "population/otherplanes/aztlanplane.h"
#include "population/otherplanes/celestialplane.h"
#include "population/otherplanes/elementalplane.h"
#include "population/otherplanes/hadesplane.h"
#include "population/otherplanes/infernoplane.h"
#include "population/otherplanes/skyplane.h"
#include "population/otherplanes/voidplane.h"
#include "population/popengine.h"
#include "runtime/rng.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "worldgen/mapsettings.h"
#include "worldgen/planes.h"

#include "popworld.h"
#include "worldgen/fullworld.h"

namespace {

constexpr int16_t HORNEDFOREST = 293;
constexpr int16_t ANCIENTFOREST = 4;
constexpr int16_t BRONZECASTLE = 329;
constexpr int16_t ENCHANTEDLAKE = 295;
constexpr int16_t SACREDSPRING = 222;
constexpr int16_t CRYSTALFOREST = 196;
constexpr int16_t SAVANNA = 119;
constexpr int32_t PW = 12, PH = 10;  // each fixture plane

class Primalplane : public popworld {
 protected:
  void SetUp() override {
    popworld::SetUp();
    makeallplanes(PW, PH);
    clearunits();
    for (int32_t i = planes[PLANE_PRIMAL].x0; i < planes[PLANE_PRIMAL].x0 + PW; i++)
      for (int32_t j = 0; j < PH; j++) squares[i][j].owner = PL_INDEPENDENTS;
    x0 = planes[PLANE_PRIMAL].x0;
    x = x0 + PW / 2;
    y = PH / 2;
  }
  // A fresh square: no units, no hold flag, no start flag, nobody's.
  void freshsquare() {
    clearunits();
    squares[x][y].spec &= ~(SQ_HOLD | SQ_STARTAREA);
    squares[x][y].owner = PL_INDEPENDENTS;
  }
  int32_t x0 = 0, x = 0, y = 0;
};

const char *commandername(int32_t c) { return montab[unittab[comtab[c].unr].mnr].name; }

// Living units of a template name on the square that follow commander c.
int32_t followersof(int32_t c, const char *name) {
  int32_t n = 0;
  for (int32_t u = 0; u <= unitlast; u++)
    n += unittab[u].hp > 0 && unittab[u].fol == c && strcasecmp(montab[unittab[u].mnr].name, name) == 0;
  return n;
}

// Items a unit carries.
int32_t itemsof(int32_t u) {
  int32_t n = 0;
  for (int16_t item : unittab[u].items) n += item >= 0;
  return n;
}

// What a row does to the square's hold flag.
enum holdeffect { ROAMS, HOLDS, OPENS };

}  // namespace

// Each row forced on a square that was held before and on one that was not:
// what it places at a small strength and what it leaves of the hold flag.
TEST_F(Primalplane, ForcedRowsPlaceWhatTheirStrengthAllows) {
  struct rowcase {
    const char *what;
    const char *table;
    int32_t row, s;
    std::vector<tally> counts;
    holdeffect hold;
  };
  const rowcase cases[] = {
      {"grove 0", "popprimgrove", 0, 0, {{"Nymph", 1, 3}}, HOLDS},
      {"grove 1", "popprimgrove", 1, 0, {{"Forest Troll", 2, 2}}, ROAMS},
      {"grove 2: the druids", "popprimgrove", 2, 0, {{"Druid", 2, 2}, {"Venus Trap", 0, 1}}, HOLDS},
      {"grove 3 at s = 0: nothing at all", "popprimgrove", 3, 0, {}, ROAMS},
      {"grove 4 at s = 0: nothing at all", "popprimgrove", 4, 0, {}, ROAMS},
      {"grove 5: the moose open the grove", "popprimgrove", 5, 0, {{"Moose", 1, 1}}, OPENS},
      {"grove 6", "popprimgrove", 6, 0, {{"Giant Moose", 1, 1}}, ROAMS},
      {"grove 8", "popprimgrove", 8, 0, {{"Ent", 2, 4}}, HOLDS},
      {"grove 10", "popprimgrove", 10, 0, {{"Cockatrice", 1, 2}}, HOLDS},
      {"grove 11", "popprimgrove", 11, 0, {{"Amphiptere", 1, 4}}, HOLDS},
      {"grove 12", "popprimgrove", 12, 0, {{"Moose", 1, 1}, {"Bear", 1, 1}, {"Deer", 1, 1}, {"Serpent", 1, 1}},
       ROAMS},
      {"grove 13: the animists", "popprimgrove", 13, 0, {{"Animist", 2, 2}, {"Woodman", 0, 1}}, HOLDS},
      {"grove 14: the enchantresses", "popprimgrove", 14, 0, {{"Green Enchantress", 2, 2}, {"Woodman", 0, 1}},
       HOLDS},
      {"grove 15 at s = 0: one of each", "popprimgrove", 15, 0,
       {{"Sacred Moose", 1, 1}, {"Moose", 1, 1}, {"Deer", 1, 1}, {"Bear", 1, 1}}, HOLDS},
      {"grove 5 at s = 6", "popprimgrove", 5, 6, {{"Moose", 3, 3}, {"Giant Spider", 0, 2}, {"Deer", 0, 11}}, OPENS},
      {"fir bolg 0 at s = 0", "popprimfirbolg", 0, 0,
       {{"Fir Bolg Champion", 1, 1}, {"Fir Bolg Warrior", 1, 1}, {"Fir Bolg Spearman", 1, 1}, {"Fir Bolg Slinger", 1, 1}},
       HOLDS},
      {"fir bolg 1 at s = 0", "popprimfirbolg", 1, 0,
       {{"Fir Bolg Druid", 1, 1},
        {"Fir Bolg Champion", 1, 1},
        {"Fir Bolg Swordsman", 1, 1},
        {"Fir Bolg Warrior", 1, 1},
        {"Fir Bolg Slinger", 1, 1}},
       HOLDS},
      {"fir bolg 2 at s = 0", "popprimfirbolg", 2, 0,
       {{"Fir Bolg Champion", 1, 1}, {"Fir Bolg Swordsman", 1, 1}, {"Fir Bolg Spearman", 1, 1}, {"Fir Bolg Slinger", 1, 1}},
       HOLDS},
      {"fir bolg 3 at s = 0", "popprimfirbolg", 3, 0,
       {{"Sidhe Champion", 1, 1}, {"Sidhe Warrior", 1, 1}, {"Fir Bolg Spearman", 1, 1}, {"Fir Bolg Slinger", 1, 1}},
       HOLDS},
      {"fir bolg 4 at s = 0", "popprimfirbolg", 4, 0,
       {{"Sidhe Champion", 1, 1},
        {"Sidhe Warrior", 1, 1},
        {"Fir Bolg Swordsman", 1, 1},
        {"Fir Bolg Spearman", 1, 1},
        {"Fir Bolg Slinger", 1, 1}},
       HOLDS},
      {"fir bolg 0 at s = 3", "popprimfirbolg", 0, 3,
       {{"Fir Bolg Champion", 1, 1}, {"Fir Bolg Warrior", 3, 3}, {"Fir Bolg Spearman", 3, 3}, {"Fir Bolg Slinger", 3, 3}},
       HOLDS},
      {"forest 9 at s = 2", "popprimforest", 9, 2, {{"Moose", 1, 1}, {"Bear", 0, 1}}, ROAMS},
      {"forest 16 at s = 2", "popprimforest", 16, 2, {{"Ent", 1, 1}}, ROAMS},
      {"sea 0 at s = 1", "popprimsea", 0, 1, {{"Sea Stag", 1, 1}}, ROAMS},
      {"sea 2 at s = 1", "popprimsea", 2, 1, {{"Hippocampus", 1, 1}}, ROAMS},
      {"sea 3 at s = 1", "popprimsea", 3, 1, {{"Sea Dog", 1, 1}}, ROAMS},
      {"rakshasas 0", "primrakshasas", 0, 0, {{"Rakshasi", 1, 1}, {"Rakshasa", 1, 100}}, HOLDS},
      {"rakshasas 2", "primrakshasas", 2, 0, {{"Rakshasi", 1, 1}}, HOLDS},
      {"rakshasas 3", "primrakshasas", 3, 0, {{"Rakshasa", 1, 100}}, ROAMS},
      {"yakshas 1", "primyakshas", 1, 0, {{"Yaksha", 1, 1}}, HOLDS},
      {"yakshas 9", "primyakshas", 9, 0, {{"Tiger", 2, 2}}, ROAMS},
      {"hills 6 at s = 2: no amphiptere", "primhillbeasts", 6, 2, {}, ROAMS},
      {"hills 12 at s = 3: the chief alone", "primhillbeasts", 12, 3, {{"Ogre Chief", 1, 1}}, ROAMS},
      {"hills 13 at s = 5: no troll", "primhillbeasts", 13, 5, {}, ROAMS},
  };
  for (const rowcase &c : cases) {
    SCOPED_TRACE(c.what);
    for (bool heldbefore : {false, true}) {
      SCOPED_TRACE(heldbefore);
      for (uint32_t seed = 1; seed <= 4; seed++) {
        SCOPED_TRACE(seed);
        freshsquare();
        if (heldbefore) squares[x][y].spec |= SQ_HOLD;
        seedrnd(seed);
        const int32_t table = poptablenamed(c.table);
        ASSERT_GE(table, 0);
        poprunrow(table, c.row, x, y, c.s);
        expectonly(x, y, c.counts);
        EXPECT_EQ(holds(x, y), c.hold == HOLDS || (c.hold == ROAMS && heldbefore));
      }
    }
  }
}

// The item of a pair of grove leaders goes to the second, before the beasts come.
TEST_F(Primalplane, TheSecondGroveLeaderCarriesTheItem) {
  const int32_t grove = poptablenamed("popprimgrove");
  int32_t gifts = 0;
  for (uint32_t seed = 1; seed <= 40; seed++) {
    freshsquare();
    seedrnd(seed);
    poprunrow(grove, 2, x, y, 6);
    ASSERT_EQ(unitsof(x, y, "Druid"), 2);
    EXPECT_EQ(itemsof(0), 0);
    for (int32_t u = 2; u <= unitlast; u++) EXPECT_EQ(itemsof(u), 0);
    gifts += itemsof(1);
  }
  EXPECT_GT(gifts, 5);
  EXPECT_LT(gifts, 35);
}

TEST_F(Primalplane, TheHornedGodLeadsTheBeastsOfHisForest) {
  squares[x][y].terrain = HORNEDFOREST;
  for (int32_t w : {1, 2}) {
    SCOPED_TRACE(w);
    mapsetup.indepstrength = w;
    for (uint32_t seed = 1; seed <= 12; seed++) {
      SCOPED_TRACE(seed);
      freshsquare();
      seedrnd(seed);
      popprimsquare(x, y);
      const std::vector<int32_t> commanders = commandersat(x, y);
      ASSERT_EQ(commanders.size(), 1u);
      const int32_t god = commanders[0];
      EXPECT_STREQ(commandername(god), "Horned God");
      // W multiplies the sums of 3d6: at least 3 W of each herd.
      EXPECT_GE(followersof(god, "Deer"), 3 * w);
      EXPECT_GE(followersof(god, "Boar"), 3 * w);
      EXPECT_GE(followersof(god, "Serpent"), 2 * w);
      EXPECT_FALSE(holds(x, y));
    }
  }
}

// The Beholder of an ancient forest gathers the grove's beasts; the hold
// flag is the grove's.
TEST_F(Primalplane, AnAncientForestsBeholderGathersTheGrove) {
  squares[x][y].terrain = ANCIENTFOREST;
  int32_t gathered = 0, held = 0;
  for (uint32_t seed = 1; seed <= 40; seed++) {
    SCOPED_TRACE(seed);
    freshsquare();
    seedrnd(seed);
    popprimsquare(x, y);
    std::vector<int32_t> beholders;
    for (int32_t c : commandersat(x, y)) beholders.push_back(c);
    ASSERT_EQ(beholders.size(), 1u);
    const char *name = commandername(beholders[0]);
    EXPECT_TRUE(strcmp(name, "Beholder") == 0 || strcmp(name, "Elder Beholder") == 0) << name;
    for (int32_t u = 0; u <= unitlast; u++)
      if (u != comtab[beholders[0]].unr && unittab[u].fol == beholders[0]) gathered++;
    held += holds(x, y);
  }
  EXPECT_GT(gathered, 20);
  EXPECT_GT(held, 0);
  EXPECT_LT(held, 40);
}

TEST_F(Primalplane, TheBronzeCastleBelongsToTheCelestialSlot) {
  squares[x][y].terrain = BRONZECASTLE;
  for (uint32_t seed = 1; seed <= 6; seed++) {
    SCOPED_TRACE(seed);
    freshsquare();
    seedrnd(seed);
    popprimsquare(x, y);
    EXPECT_EQ(unitsof(x, y, "Arch Angel"), 1);
    EXPECT_EQ(unitsof(x, y, "Harbinger"), 1);
    EXPECT_GE(unitsof(x, y, "Spearman"), 4);
    std::set<int32_t> owners;
    for (int32_t u = 0; u <= unitlast; u++) owners.insert(unittab[u].owner);
    EXPECT_EQ(owners, std::set<int32_t>{PL_CELESTIAL});
    EXPECT_TRUE(holds(x, y));
  }
}

// With W = 1 the dice of one side give fixed counts.
TEST_F(Primalplane, OneSidedDiceGiveFixedGarrisons) {
  struct fixedcase {
    int16_t terrain;
    const char *name;
    int32_t n;
  } const cases[] = {{34, "Yaksha", 3}, {34, "Vidyadhara", 4}, {334, "Fire Elemental", 2}, {352, "Danava", 3},
                     {353, "Daitya", 3}, {353, "Danava", 0},   {351, "Danava", 2}};
  for (const fixedcase &c : cases) {
    SCOPED_TRACE(c.name);
    squares[x][y].terrain = c.terrain;
    freshsquare();
    seedrnd(c.terrain);
    popprimsquare(x, y);
    EXPECT_EQ(unitsof(x, y, c.name), c.n);
    EXPECT_TRUE(holds(x, y));
  }
}

// A crystal forest or a gem deposit under the sea is held also when its
// chance fails and it stays empty.
TEST_F(Primalplane, SitesAreHeldEvenWhenTheirChanceFails) {
  struct sitecase {
    int16_t terrain;
    int32_t chance;
  } const cases[] = {{CRYSTALFOREST, 25}, {170, 75}, {173, 75}};
  for (const sitecase &c : cases) {
    SCOPED_TRACE(c.terrain);
    squares[x][y].terrain = c.terrain;
    for (bool passes : {false, true}) {
      freshsquare();
      ASSERT_NE(seedwhere([&] { return (rnd(100) < c.chance) == passes; }), 0u);
      popprimsquare(x, y);
      if (!passes) {
        EXPECT_EQ(unitsof(x, y), 0);
      }
      EXPECT_TRUE(holds(x, y));
    }
  }
}

TEST_F(Primalplane, TheWalkPassesOverTakenSquares) {
  struct skipcase {
    const char *what;
    uint32_t spec;
    int8_t owner;
    bool withunit;
    bool populated;
  } const cases[] = {
      {"open", 0, PL_INDEPENDENTS, false, true},   {"nobody's", 0, -1, false, true},
      {"start flag", SQ_STARTAREA, PL_INDEPENDENTS, false, false}, {"player 3", 0, 3, false, false},
      {"Celestial", 0, PL_CELESTIAL, false, false}, {"a pending battle", 0, PL_INDEPENDENTS, true, false},
  };
  squares[x][y].terrain = BRONZECASTLE;
  for (const skipcase &c : cases) {
    SCOPED_TRACE(c.what);
    freshsquare();
    squares[x][y].spec |= c.spec;
    squares[x][y].owner = c.owner;
    if (c.withunit) squnits[x][y] = -1;
    seedrnd(3);
    popprimsquare(x, y);
    EXPECT_EQ(unitsof(x, y, "Arch Angel") == 1, c.populated);
    squnits[x][y] = 0;
  }
}

// Each god comes to a square of its own terrain, whoever holds it; one
// Enchanted Lake of two gets the three Hooded Spirits of three templates, and
// without a lake the rows after it still place their gods.
TEST_F(Primalplane, GodsComeToSquaresOfTheirTerrain) {
  for (bool withlake : {true, false}) {
    SCOPED_TRACE(withlake);
    SetUp();
    const int32_t sx = x0 + 1, sy = 1;
    squares[sx][sy].terrain = SACREDSPRING;
    squares[sx][sy].spec |= SQ_STARTAREA;
    squares[sx][sy].owner = 3;
    squnits[sx][sy] = 5;
    // A row after the lake's, on a square of its own.
    const int32_t vx = x0 + 10, vy = 2;
    squares[vx][vy].terrain = SAVANNA;
    if (withlake) {
      squares[x0 + 3][4].terrain = ENCHANTEDLAKE;
      squares[x0 + 9][7].terrain = ENCHANTEDLAKE;
    }
    seedrnd(23);
    populateprimal();
    // The spring is taken as drawn.
    EXPECT_EQ(unitsof(sx, sy, "Goddess of the Sacred Spring"), 1);
    EXPECT_EQ(unitsof(sx, sy, "Black Hound"), 2);
    EXPECT_GE(unitsof(sx, sy, "Serpent"), 5);
    EXPECT_EQ(unitsof(vx, vy, "Cow of Plenty"), 1);
    std::set<int32_t> spirits;
    std::set<std::pair<int32_t, int32_t>> squaresof;
    for (int32_t c = 0; c <= comlast; c++) {
      const unit &u = unittab[comtab[c].unr];
      if (strcasecmp(montab[u.mnr].name, "Hooded Spirit") != 0) continue;
      spirits.insert(u.mnr);
      squaresof.insert({u.x, u.y});
      EXPECT_EQ(squares[u.x][u.y].terrain, ENCHANTEDLAKE);
    }
    EXPECT_EQ(spirits.size(), withlake ? 3u : 0u);
    EXPECT_EQ(squaresof.size(), withlake ? 1u : 0u);
  }
}

// From one generator state a whole new world gets the same units, in the
// same records, the same hold flags and items on every plane.
TEST_F(Primalplane, AWholeNewWorldIsPopulatedTheSameTwice) {
  usesharedworld();
  mapsetup.indepstrength = 1;
  auto kept = std::make_unique<square[]>(static_cast<size_t>(MAPW) * MAPH);
  for (int32_t i = 0; i < MAPW; i++) memcpy(&kept[static_cast<size_t>(i) * MAPH], squares[i], sizeof squares[i]);
  auto keptitems = std::make_unique<int16_t[]>(sizeof sqitems / sizeof(int16_t));
  memcpy(keptitems.get(), sqitems, sizeof sqitems);
  const auto populated = [&] {
    for (int32_t i = 0; i < MAPW; i++) memcpy(squares[i], &kept[static_cast<size_t>(i) * MAPH], sizeof squares[i]);
    memcpy(sqitems, keptitems.get(), sizeof sqitems);
    popworld::clearunits();
    memset(enchs, 0, sizeof enchs);
    enchlast = -1;
    seedrnd(77);
    populateveltmark();
    populatecelestial();
    populatesky();
    populateagartha();
    populateinferno();
    populateunderworld();
    populateaztlan();
    populateprimal();
    populateelementalplane();
    populatevoid();
    std::vector<int32_t> all = popsnapshot(0, scanwidth, worldh);
    for (int32_t c = 0; c <= comlast; c++) all.push_back(comtab[c].unr);
    all.push_back(static_cast<int32_t>(rndstate().pos));
    return all;
  };
  const std::vector<int32_t> first = populated();
  // Both planes have their people.
  for (int32_t p : {PLANE_AZTLAN, PLANE_PRIMAL}) {
    SCOPED_TRACE(p);
    int32_t n = 0;
    for (int32_t u = 0; u <= unitlast; u++)
      n += unittab[u].x >= planes[p].x0 && unittab[u].x < planes[p].x0 + planes[p].w;
    EXPECT_GT(n, 0);
  }
  EXPECT_EQ(populated(), first);
}
