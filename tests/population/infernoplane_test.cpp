// The population of Inferno on a world made by world creation: the test of
// the surrounding wastes, the three Inferno generators at small and large
// strengths, the Pit, the citadels' courts and the Capitolium's followers,
// the owners the walk passes over, and the same seed giving the same plane.
#include "population/otherplanes/infernoplane.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "classes/mapsetup.h"
#include "classes/players.h"
#include "magic/enchant.h"
#include "population/popengine.h"
#include "runtime/rng.h"
#include "units/unitstore.h"
#include "world/terrain.h"
#include "worldgen/fullworld.h"
#include "worldgen/planes.h"
#include "worldgen/planeterrains.h"

#include "popworld.h"

namespace {

constexpr int16_t CAPITOLIUM = 140;
// Enchantment types as they stand in enchs; the citadel test counts them by these numbers.
constexpr int16_t ENCH_WALLOFTORMENT = 10;
constexpr int16_t ENCH_VAFURFLAMES = 8;

// Works on one square in the middle of Inferno, with rock around it, so that a test decides by its
// own painting what the generators find nearby. Tests call SetUp again wherever an earlier case's
// terrain, units or enchantments would disturb the next.
class Infernoplane : public popworld {
 protected:
  void SetUp() override {
    popworld::SetUp();
    usesharedworld();
    usecompileditems();
    clearunits();
    memset(enchs, 0, sizeof enchs);
    // enchlast is the last used index, and loops run up to and including it, so -1 is what makes
    // the list empty; 0 would still leave one entry.
    enchlast = -1;
    mapsetup.indepstrength = 1;
    const plane &pl = planes[PLANE_INFERNO];
    // The rock below reaches four squares each way, so the plane has to be at least nine squares
    // wide and high.
    x = pl.x0 + pl.w / 2;
    y = pl.y0 + pl.h / 2;
    // A quiet 9 x 9 block of rock around the test square.
    for (int32_t dx = -4; dx <= 4; dx++)
      for (int32_t dy = -4; dy <= 4; dy++) {
        // Rock counts as none of the three wastes. The wastes are counted over 5 x 5 squares, and
        // the 9 x 9 of rock leaves two more rings under the test's control, enough to place magma
        // just outside the count.
        squares[x + dx][y + dy].terrain = TERR_CAVEWALL;
        squares[x + dx][y + dy].owner = PL_INDEPENDENTS;
      }
  }
  int32_t x = 0, y = 0;
};

// Slots up to and including unitlast may hold the dead, so hp is tested before an owner counts. An
// empty square returns an empty set, which equals no expected owner.
std::set<int32_t> ownerson(int32_t x, int32_t y) {
  std::set<int32_t> owners;
  for (int32_t u = 0; u <= unitlast; u++)
    if (unittab[u].hp > 0 && unittab[u].x == x && unittab[u].y == y) owners.insert(unittab[u].owner);
  return owners;
}

bool namedis(int32_t u, const char *name) { return strcasecmp(montab[unittab[u].mnr].name, name) == 0; }

// The caster is a unit number, not a commander's index. An enchantment counts when type, square
// and caster all match and its level is 0.
int32_t enchantmentsat(int32_t x, int32_t y, int32_t type, int32_t caster) {
  int32_t n = 0;
  for (int32_t e = 0; e <= enchlast; e++)
    n += enchs[e].type == type && enchs[e].x == x && enchs[e].y == y && enchs[e].caster == caster &&
         enchs[e].level == 0;
  return n;
}

}  // namespace

TEST_F(Infernoplane, TheSurroundingsAreDecidedByTheWastesOfTheBlock) {
  // Together the cases fix the order of precedence: frozen wins if it is present and not
  // outnumbered by infernal, whatever the magma; otherwise infernal wins if not outnumbered by
  // magma; otherwise magma. So 1, 2, 2 is infernal, but 1, 2, 3 is fiery.
  struct surrcase {
    const char *what;
    int32_t frozen, infernal, magma;
    bool magmafar;  // one more Magma three squares away, outside the block
    int32_t expected;
  } const cases[] = {
      {"nothing", 0, 0, 0, false, INFERNOSURR_PLAIN},
      {"magma beyond the block", 0, 0, 0, true, INFERNOSURR_PLAIN},
      {"one magma", 0, 0, 1, false, INFERNOSURR_FIERY},
      {"infernal ties magma", 0, 2, 2, false, INFERNOSURR_INFERNAL},
      {"magma outnumbers infernal", 0, 1, 2, false, INFERNOSURR_FIERY},
      {"frozen ties infernal", 3, 3, 0, false, INFERNOSURR_FROZEN},
      {"infernal outnumbers frozen and ties magma", 1, 2, 2, false, INFERNOSURR_INFERNAL},
      {"magma outnumbers infernal that outnumbers frozen", 1, 2, 3, false, INFERNOSURR_FIERY},
      {"frozen beats much magma", 1, 0, 12, false, INFERNOSURR_FROZEN},
  };
  for (const surrcase &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    // Fill the block square by square, the centre included.
    int32_t i = 0;
    // The counter i runs on through the three calls, so the wastes lie one after another and never
    // overwrite each other. Index 0 is the corner (x - 2, y - 2) and 12 the centre, which the
    // largest case, 1 + 12 squares, just reaches. More than 25 would leave the block.
    auto paintnext = [&](int16_t t, int32_t n) {
      for (int32_t k = 0; k < n; k++, i++) squares[x - 2 + i % 5][y - 2 + i / 5].terrain = t;
    };
    paintnext(TERR_FROZENWASTE, c.frozen);
    paintnext(TERR_INFERNALWASTE, c.infernal);
    paintnext(TERR_MAGMA, c.magma);
    // The block ends two squares from the centre, so this magma must not count.
    if (c.magmafar) squares[x + 3][y].terrain = TERR_MAGMA;
    // The raw counts are checked before the verdict, which tells a miscounted block from a wrong
    // choice between right counts.
    const infernoblock b = infernoblockcount(x, y);
    EXPECT_EQ(b.frozen, c.frozen);
    EXPECT_EQ(b.infernal, c.infernal);
    EXPECT_EQ(b.magma, c.magma);
    EXPECT_EQ(infernosurroundings(x, y), c.expected);
  }
}

TEST_F(Infernoplane, GeneratorsPlaceWhatTheirSurroundingsAndStrengthsSay) {
  // One generator at a fixed strength. Equal ends of a tally mean an exact number; 0 to 1 means an
  // engine that may or may not come. At strength 50 both engines start from 1, so neither may be
  // missing.
  struct gencase {
    const char *what;
    const char *table;
    int32_t row;      // -1: the table draws its own
    int16_t near;     // a terrain painted beside the square, -1 none
    int32_t s;
    std::vector<tally> counts;
  };
  const gencase cases[] = {
      {"plain host of strength 1", "popinfernohost", -1, -1, 1,
       {{"Heliophagus", 1, 1}, {"Hellhound", 1, 1}, {"Fiend of Darkness", 2, 2}, {"Serpent Fiend", 1, 1},
        {"Shadow Imp", 1, 1}, {"Ballista", 0, 1}, {"Catapult", 0, 1}}},
      {"frozen host of strength 1", "popinfernohost", -1, TERR_FROZENWASTE, 1,
       {{"Ice Devil", 1, 1}, {"Storm Demon", 1, 1}, {"Frost Fiend", 2, 2}, {"Bone Devil", 2, 2},
        {"Ice Imp", 2, 2}, {"Bone Imp", 2, 2}, {"Ballista", 0, 1}, {"Catapult", 0, 1}}},
      {"infernal host of strength 1", "popinfernohost", -1, TERR_INFERNALWASTE, 1,
       {{"Greater Demon", 1, 1}, {"Bloodsworn", 2, 2}, {"Lesser Demon", 1, 1}, {"Storm Demon", 1, 1},
        {"Demon Knight", 1, 1}, {"Hellhound", 1, 1}, {"Ballista", 0, 1}, {"Catapult", 0, 1}}},
      {"fiery host of strength 1", "popinfernohost", -1, TERR_MAGMA, 1,
       {{"Greater Devil", 1, 1}, {"Hellhound", 1, 1}, {"Devil", 1, 1}, {"Fiery Imp", 2, 2}, {"Ballista", 0, 1},
        {"Catapult", 0, 1}}},
      {"plain host of strength 50 brings both engines", "popinfernohost", -1, -1, 50,
       {{"Heliophagus", 1, 1}, {"Hellhound", 1, 50}, {"Fiend of Darkness", 2, 100000}, {"Serpent Fiend", 1, 50},
        {"Shadow Imp", 1, 50}, {"Ballista", 1, 5}, {"Catapult", 1, 3}}},
      {"Bloodsworn herd sinners", "popsinnergroup", 3, -1, 1, {{"Bloodsworn", 1, 1}, {"Sinner", 2, 2}, {"Imp", 1, 1}}},
      {"Imps herd sinners", "popsinnergroup", 0, -1, 1, {{"Imp", 1, 1}, {"Sinner", 2, 2}}},
      {"frost devils keep sinners", "popdevilgroup", 2, -1, 1,
       {{"Frost Fiend", 1, 1}, {"Bone Devil", 1, 1}, {"Ice Imp", 1, 1}, {"Sinner", 3, 3}}},
      {"a demon knight keeps sinners", "popdevilgroup", 0, -1, 1,
       {{"Demon Knight", 1, 1}, {"Bloodsworn", 1, 1}, {"Imp", 2, 2}, {"Sinner", 3, 3}}},
  };
  for (const gencase &c : cases) {
    SCOPED_TRACE(c.what);
    // One painted square is enough to decide the surroundings, since the rest is rock. SetUp does
    // not run between the cases, so rock has to be put back when a case names no terrain.
    squares[x + 1][y + 1].terrain = c.near >= 0 ? c.near : TERR_CAVEWALL;
    for (uint32_t seed = 1; seed <= 6; seed++) {
      SCOPED_TRACE(seed);
      clearunits();
      // A flag left by the previous seed would make the hold check below pass without the
      // generator having set it.
      squares[x][y].spec &= ~SQ_HOLD;
      seedrnd(seed);
      const int32_t table = poptablenamed(c.table);
      // Stops the test here, because a negative table number must not reach the calls below.
      ASSERT_GE(table, 0);
      if (c.row < 0) popruntable(table, x, y, c.s);
      else poprunrow(table, c.row, x, y, c.s);
      expectonly(x, y, c.counts);
      EXPECT_EQ(ownerson(x, y), std::set<int32_t>{PL_INFERNO});
      EXPECT_TRUE(holds(x, y));
    }
  }
}

// A lair of strength 1 in the mountains has twice the serpents of one in the
// woods; the swamp's fungus grows for nobody. Lairs roam.
TEST_F(Infernoplane, WildLairsDifferByTheirLand) {
  // The rows are forced and each count is exact, so one seed is enough to compare the lands.
  struct laircase {
    const char *table;
    int32_t row;
    const char *name;
    int32_t count, owner;
  } const cases[] = {
      {"lairwoods", 3, "Serpent Fiend", 1, PL_INFERNO},
      {"lairmountains", 3, "Serpent Fiend", 2, PL_INFERNO},
      {"lairswamp", 2, "Serpent Fiend", 2, PL_INFERNO},
      {"lairswamp", 4, "Devil Fungus", 2, PL_INDEPENDENTS},
  };
  for (const laircase &c : cases) {
    SCOPED_TRACE(std::string(c.table) + " row " + std::to_string(c.row));
    SetUp();
    seedrnd(2);
    poprunrow(poptablenamed(c.table), c.row, x, y, 1);
    // Low and high are the same number: one Serpent Fiend in the woods, two in the mountains, and
    // nothing else beside them.
    expectonly(x, y, {{c.name, c.count, c.count}});
    EXPECT_EQ(ownerson(x, y), std::set<int32_t>{c.owner});
    EXPECT_FALSE(holds(x, y));
  }
}

TEST_F(Infernoplane, AshNearMagmaDrawsTheMagmaStrings) {
  squares[x][y].terrain = TERR_ASHFIELD;
  // Two squares off on both axes is a corner of the 5 x 5 block, the farthest place from which
  // magma still counts.
  squares[x - 2][y + 2].terrain = TERR_MAGMA;
  const std::set<std::string> magmabeings = {"Greater Devil", "Devil", "Fiery Imp", "Hellhound", "Demon Knight"};
  int32_t placed = 0;
  // A single visit to ash may place nothing, so many seeds are tried and placed makes sure that
  // some names were really checked.
  for (uint32_t seed = 1; seed <= 200; seed++) {
    clearunits();
    seedrnd(seed);
    popinfernosquare(x, y);
    for (int32_t u = 0; u <= unitlast; u++) {
      if (unittab[u].hp <= 0) continue;
      placed++;
      EXPECT_EQ(magmabeings.count(montab[unittab[u].mnr].name), 1u) << montab[unittab[u].mnr].name;
    }
  }
  EXPECT_GT(placed, 0);
}

// A tower bridge is always held by a host; an ordinary bridge only now and
// then.
TEST_F(Infernoplane, TowerBridgesAreAlwaysHeld) {
  constexpr int16_t BRIDGE = 48, TOWERBRIDGE = 168, TOWERBRIDGE2 = 169;
  for (const int16_t t : {BRIDGE, TOWERBRIDGE, TOWERBRIDGE2}) {
    SCOPED_TRACE(t);
    // Counts the seeds that leave both a hold flag and units; a flag on an empty square is not
    // enough.
    int32_t held = 0;
    constexpr int32_t SEEDS = 12;
    for (uint32_t seed = 1; seed <= SEEDS; seed++) {
      SetUp();
      squares[x][y].terrain = t;
      squares[x][y].spec &= ~SQ_HOLD;
      seedrnd(seed);
      popinfernosquare(x, y);
      if (holds(x, y) && unitsof(x, y) > 0) held++;
    }
    // The ordinary bridge has to stay without a host for at least one of the 12 seeds, while a
    // tower bridge must have one in all 12.
    if (t == BRIDGE) EXPECT_LT(held, SEEDS);
    else EXPECT_EQ(held, SEEDS);
  }
}

TEST_F(Infernoplane, ThePitIsWatchedBySixCommanders) {
  squares[x][y].terrain = TERR_PIT;
  for (uint32_t seed = 1; seed <= 6; seed++) {
    SCOPED_TRACE(seed);
    clearunits();
    // Wiped for each seed, because the bounds of 1 to 3 items below are for one visit; left lying,
    // six visits could add up to 18.
    memset(sqitems[x][y], 0xff, sizeof sqitems[x][y]);
    seedrnd(seed);
    popinfernosquare(x, y);
    const std::vector<int32_t> watchers = commandersat(x, y);
    EXPECT_EQ(watchers.size(), 6u);
    for (int32_t c : watchers) EXPECT_TRUE(namedis(comtab[c].unr, "Watcher"));
    // Six commanders were found and six Watchers are all that may stand here, so each Watcher is a
    // commander and none has followers on the square.
    expectonly(x, y, {{"Watcher", 6, 6}});
    EXPECT_GE(itemsonsquare(x, y), 1);
    EXPECT_LE(itemsonsquare(x, y), 3);
    EXPECT_TRUE(holds(x, y));
  }
}

TEST_F(Infernoplane, CitadelLordsEnchantTheirSquares) {
  // Each pair is the lowest and highest number allowed: 1, 1 is certain, 0, 1 left to chance and
  // 0, 0 forbidden. The engine range holds for Catapults and Ballistas separately, so the Duke of
  // Hell has at least one of each.
  struct courtcase {
    int16_t terrain;
    const char *lord;
    int32_t walllo, wallhi, vafurlo, vafurhi;
    int32_t enginelo, enginehi;
    int32_t itemslo, itemshi;
  } const cases[] = {
      {60, "Demon Lord", 1, 1, 0, 0, 0, 2, 1, 3},       {61, "Duke of Hell", 1, 1, 0, 0, 1, 4, 2, 4},
      {62, "Arch Devil", 0, 1, 0, 1, 0, 2, 1, 3},       {63, "Goat Sun", 0, 0, 1, 1, 0, 2, 1, 3},
      {64, "Monster of Fraud", 0, 1, 0, 0, 0, 3, 0, 2},
  };
  for (const courtcase &c : cases) {
    SCOPED_TRACE(c.lord);
    for (uint32_t seed = 1; seed <= 4; seed++) {
      SCOPED_TRACE(seed);
      // Clearing units alone would not do: an enchantment of the previous seed would stay on this
      // square and could bear the same unit number as the new lord.
      SetUp();
      squares[x][y].terrain = c.terrain;
      seedrnd(seed);
      popinfernosquare(x, y);
      const std::vector<int32_t> lords = commandersat(x, y);
      // An assertion, not an expectation, because lords[0] is read next.
      ASSERT_EQ(lords.size(), 1u);
      const int32_t lord = comtab[lords[0]].unr;
      EXPECT_TRUE(namedis(lord, c.lord));
      EXPECT_EQ(unitsof(x, y, "Harlequin"), 1);
      // Asking for the lord as caster also proves that the enchantment was laid in his name and
      // not in that of another unit of the court.
      const int32_t walls = enchantmentsat(x, y, ENCH_WALLOFTORMENT, lord);
      const int32_t vafur = enchantmentsat(x, y, ENCH_VAFURFLAMES, lord);
      EXPECT_GE(walls, c.walllo);
      EXPECT_LE(walls, c.wallhi);
      EXPECT_GE(vafur, c.vafurlo);
      EXPECT_LE(vafur, c.vafurhi);
      for (const char *engine : {"Catapult", "Ballista"}) {
        EXPECT_GE(unitsof(x, y, engine), c.enginelo) << engine;
        EXPECT_LE(unitsof(x, y, engine), c.enginehi) << engine;
      }
      EXPECT_GE(itemsonsquare(x, y), c.itemslo);
      EXPECT_LE(itemsonsquare(x, y), c.itemshi);
      EXPECT_EQ(ownerson(x, y), std::set<int32_t>{PL_INFERNO});
      EXPECT_TRUE(holds(x, y));
    }
  }
}

TEST_F(Infernoplane, TheCapitoliumsRetinueFollowsItsLord) {
  squares[x][y].terrain = CAPITOLIUM;
  for (uint32_t seed = 1; seed <= 6; seed++) {
    SCOPED_TRACE(seed);
    clearunits();
    seedrnd(seed);
    popinfernosquare(x, y);
    const std::vector<int32_t> lords = commandersat(x, y);
    ASSERT_EQ(lords.size(), 1u);
    // Here lord is the index into comtab, since that is what fol refers to; his unit is
    // comtab[lord].unr. In the citadel test the same name holds the unit number.
    const int32_t lord = lords[0];
    EXPECT_TRUE(namedis(comtab[lord].unr, "Lord of Corruption"));
    EXPECT_EQ(unitsof(x, y, "Disease Demon"), 2);
    EXPECT_EQ(unitsof(x, y, "Harlequin"), 1);
    for (int32_t u = 0; u <= unitlast; u++) {
      // The lord is on the square too but does not follow himself, so he is left out along with
      // dead slots.
      if (unittab[u].hp <= 0 || u == comtab[lord].unr) continue;
      const std::string name = montab[unittab[u].mnr].name;
      SCOPED_TRACE(name);
      // The first group must follow the lord and the second must follow no one. Units with names
      // in neither list are not checked.
      if (name == "Harlequin" || name == "Bloodsworn" || name == "Demon Knight" || name == "Succubus") {
        EXPECT_EQ(unittab[u].fol, lord);
      } else if (name == "Sinner" || name == "Imp" || name == "Disease Demon") {
        EXPECT_EQ(unittab[u].fol, FOL_NONE);
      }
    }
    EXPECT_GE(unitsof(x, y, "Bloodsworn"), 9);
    EXPECT_GE(unitsof(x, y, "Demon Knight"), 4);
    EXPECT_TRUE(holds(x, y));
  }
}

TEST_F(Infernoplane, OnlyTheIndependentsAndInfernosSquaresArePopulated) {
  // Nobody's square, owner -1, stays empty here, unlike in Hades, where the walk fills it. The
  // occupied case has a permitted owner, so the unit alone must keep the walk away.
  struct ownercase {
    const char *what;
    int32_t owner;
    bool occupied;
    bool filled;
  } const cases[] = {
      {"the independents'", PL_INDEPENDENTS, false, true}, {"Inferno's", PL_INFERNO, false, true},
      {"nobody's at all", -1, false, false},               {"a player's", 0, false, false},
      {"the horrors'", PL_HORRORS, false, false},          {"the Empire's", PL_EMPIRE, false, false},
      {"occupied", PL_INDEPENDENTS, true, false},
  };
  for (const ownercase &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    // The Pit gets its Watchers on every seed tried above, so a square that stays empty here was
    // passed over and not just unlucky.
    squares[x][y].terrain = TERR_PIT;
    squares[x][y].owner = static_cast<int8_t>(c.owner);
    squares[x][y].spec &= ~SQ_HOLD;
    if (c.occupied) putunit(x, y, PL_INDEPENDENTS, tmpl("Bear"));
    // Taken after the Bear is placed, so that only what the walk adds counts as filling.
    const int32_t before = unitsof(x, y);
    seedrnd(5);
    popinfernosquare(x, y);
    EXPECT_EQ(unitsof(x, y) > before, c.filled);
    EXPECT_EQ(holds(x, y), c.filled);
  }
}

TEST_F(Infernoplane, TheSameSeedGivesTheSamePlane) {
  // Seeds and walks but does not clean up, so the caller must reset the world between two calls.
  // Slots are listed in order without looking at hp, so the order of placing has to agree as well.
  auto walk = [] {
    seedrnd(31);
    populateinferno();
    std::vector<int32_t> placed;
    for (int32_t u = 0; u <= unitlast; u++)
      placed.insert(placed.end(), {unittab[u].x, unittab[u].y, unittab[u].mnr, unittab[u].owner, unittab[u].fol});
    // Enchantments draw on the same random stream, so they are compared too.
    for (int32_t e = 0; e <= enchlast; e++) placed.insert(placed.end(), {enchs[e].type, enchs[e].x, enchs[e].caster});
    return placed;
  };
  const std::vector<int32_t> first = walk();
  // Must stand before SetUp, which empties the unit store; it keeps two empty lists from passing
  // as equal.
  EXPECT_GT(unitlast, 100);
  // Without this the second walk would meet the units of the first and skip their squares.
  SetUp();
  EXPECT_EQ(walk(), first);
}
