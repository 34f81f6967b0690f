// The population of the Elemental Planes on a world made by world creation:
// the sealed sites around the Nexus, the courts of the citadels, the Nexus
// garrisons and the Gateways they empty, the group generators' small
// strengths, and the same seed giving the same plane.
#include "population/otherplanes/elementalplane.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "classes/mapsetup.h"
#include "classes/players.h"
#include "magic/enchant.h"
#include "population/popengine.h"
#include "runtime/rng.h"
#include "units/unitstore.h"
#include "worldgen/fullworld.h"
#include "worldgen/planes.h"
#include "worldgen/planeterrains.h"

#include "popworld.h"

namespace {

constexpr int16_t PRISONOFBAAL = 320;
constexpr int16_t ETERNALVAULT = 322;

// Fixture on a world taken from usesharedworld. Tests call SetUp again in mid-body to start over,
// so whatever a test changes beforehand (strength, units, enchantments) goes back to the starting
// state, and a test that wants another strength has to set it after SetUp.
class Elementalplane : public popworld {
 protected:
  void SetUp() override {
    popworld::SetUp();
    usesharedworld();
    usecompileditems();
    clearunits();
    clearenchantments();
    mapsetup.indepstrength = 1;
    // Fills cx and cy with the centre square, from which the tests reach the sites around the
    // Nexus by fixed offsets.
    ASSERT_TRUE(elementalcentre(cx, cy));
  }
  static void clearenchantments() {
    memset(enchs, 0, sizeof enchs);
    // Loops over enchantments run from 0 up to and including enchlast, so -1 makes the table
    // empty; 0 would leave one blank record in it.
    enchlast = -1;
  }
  int32_t cx = 0, cy = 0;
};

// True when every living unit on the square belongs to owner. An empty square also gives true, so
// callers check the unit counts separately.
bool ownedby(int32_t x, int32_t y, int32_t owner) {
  for (int32_t u = 0; u <= unitlast; u++)
    if (unittab[u].hp > 0 && unittab[u].x == x && unittab[u].y == y && unittab[u].owner != owner) return false;
  return true;
}

bool namedis(int32_t u, const char *name) { return strcasecmp(montab[unittab[u].mnr].name, name) == 0; }

// A hash of every unit, commander, enchantment and square item and flag of
// the plane.
uint64_t planehash() {
  // Each byte is xored in and then multiplied through, so the result depends on order: the same
  // units in other slots give another hash.
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void *p, size_t n) {
    const auto *b = static_cast<const unsigned char *>(p);
    for (size_t i = 0; i < n; i++) h = (h ^ b[i]) * 1099511628211ull;
  };
  // Every slot up to unitlast is mixed in without looking at hp, so slots of dead units count too.
  // Fields are taken one by one, which means a difference in a field not listed here goes
  // unnoticed.
  for (int32_t u = 0; u <= unitlast; u++) {
    mix(&unittab[u].x, sizeof unittab[u].x);
    mix(&unittab[u].y, sizeof unittab[u].y);
    mix(&unittab[u].mnr, sizeof unittab[u].mnr);
    mix(&unittab[u].owner, sizeof unittab[u].owner);
    mix(&unittab[u].fol, sizeof unittab[u].fol);
    mix(unittab[u].items, sizeof unittab[u].items);
  }
  for (int32_t c = 0; c <= comlast; c++) mix(&comtab[c].unr, sizeof comtab[c].unr);
  // Enchantments are hashed as whole records. The zeroing in clearenchantments matters here,
  // because bytes that casting leaves unwritten must be equal in both runs.
  for (int32_t e = 0; e <= enchlast; e++) mix(&enchs[e], sizeof enchs[e]);
  const plane &pl = planes[PLANE_ELEMENTAL];
  for (int32_t x = pl.x0; x < pl.x0 + pl.w; x++)
    for (int32_t y = pl.y0; y < pl.y0 + pl.h; y++) {
      mix(sqitems[x][y], sizeof sqitems[x][y]);
      mix(&squares[x][y].spec, sizeof squares[x][y].spec);
    }
  return h;
}

}  // namespace

TEST_F(Elementalplane, TheSealedSitesBesideTheNexusHoldTheirGarrisons) {
  // The offsets used below hold only if world creation put these terrains there, so a moved site
  // stops the test here rather than failing on its garrison.
  ASSERT_EQ(squares[cx - 7][cy].terrain, PRISONOFBAAL);
  ASSERT_EQ(squares[cx - 6][cy].terrain, TERR_DARKCITADEL);
  ASSERT_EQ(squares[cx + 7][cy].terrain, ETERNALVAULT);
  for (uint32_t seed = 1; seed <= 6; seed++) {
    SCOPED_TRACE(seed);
    // Each seed needs an emptied plane, since the walk passes over squares that already have units
    // and would leave the last seed's garrisons in place.
    SetUp();
    seedrnd(seed);
    populateelementalplane();

    // Ba'al alone in his prison, with what little was taken from him.
    const int32_t px = cx - 7;
    const std::vector<int32_t> baal = commandersat(px, cy);
    ASSERT_EQ(baal.size(), 1u);
    EXPECT_TRUE(namedis(comtab[baal[0]].unr, "God"));
    // The total over all names is 1, so the commander found above has no company.
    EXPECT_EQ(unitsof(px, cy), 1);
    EXPECT_TRUE(ownedby(px, cy, PL_INFERNO));
    EXPECT_LE(itemsonsquare(px, cy), 2);
    EXPECT_TRUE(holds(px, cy));

    // The Dark Citadel.
    const int32_t dx = cx - 6;
    const int32_t shedu = unitsof(dx, cy, "Shedu"), urmahlullu = unitsof(dx, cy, "Urmahlullu");
    // The guardians of this slot are either two Shedu or one Urmahlullu, never a mix and never
    // neither.
    EXPECT_TRUE((shedu == 2 && urmahlullu == 0) || (shedu == 0 && urmahlullu == 1));
    EXPECT_EQ(unitsof(dx, cy, "Apkallu"), 1);
    EXPECT_EQ(unitsof(dx, cy, "Urigallu"), 2);
    EXPECT_EQ(unitsof(dx, cy, "Kusarikku"), 4);
    EXPECT_EQ(unitsof(dx, cy, "Guardian"), 4);
    // The fixed part is 1 Apkallu + 2 Urigallu + 4 Kusarikku + 4 Guardians = 11, so the total is
    // 13 with Shedu and 12 with an Urmahlullu. Any unit of another name would break the sum.
    EXPECT_EQ(unitsof(dx, cy), 11 + shedu + urmahlullu);
    EXPECT_TRUE(ownedby(dx, cy, PL_INDEPENDENTS));
    EXPECT_TRUE(holds(dx, cy));

    // The Eternal Vault with its rune traps, cast by its vessel.
    const int32_t vx = cx + 7;
    EXPECT_EQ(unitsof(vx, cy, "Guardian"), 4);
    EXPECT_EQ(unitsof(vx, cy, "Animated Ballista"), 10);
    const int32_t vessels = unitsof(vx, cy, "Vessel of Iron Lore") + unitsof(vx, cy, "Vessel of Silver Lore");
    EXPECT_EQ(vessels, 1);
    // 4 Guardians + 10 ballistas + 1 vessel, so nothing else stands here.
    EXPECT_EQ(unitsof(vx, cy), 15);
    int32_t traps[2] = {0, 0};
    for (int32_t e = 0; e <= enchlast; e++) {
      const ench &en = enchs[e];
      if (en.x != vx || en.y != cy || (en.type != ENCH_FLAMERUNETRAP && en.type != ENCH_FROSTRUNETRAP)) continue;
      // Flame traps count in slot 0 and frost traps in slot 1. The two-element array relies on the
      // frost type's number following directly after the flame type's.
      traps[en.type - ENCH_FLAMERUNETRAP]++;
      EXPECT_EQ(en.level, VAULTRUNELEVEL);
      // The caster is used as an index into unittab just below, so a negative one must end the
      // test first.
      ASSERT_GE(en.caster, 0);
      EXPECT_TRUE(namedis(en.caster, "Vessel of Iron Lore") || namedis(en.caster, "Vessel of Silver Lore"));
      EXPECT_EQ(unittab[en.caster].x, vx);
    }
    EXPECT_EQ(traps[0], 1);
    EXPECT_EQ(traps[1], 1);
    EXPECT_GE(itemsonsquare(vx, cy), 4);
    EXPECT_LE(itemsonsquare(vx, cy), 6);
    EXPECT_TRUE(holds(vx, cy));
  }
}

TEST_F(Elementalplane, EachCitadelHoldsItsRulerAndBrood) {
  struct court {
    int16_t terrain;
    const char *ruler, *children;
    // Upper bound on the ruler's children at strength 1; the lower bound is 3 for every court.
    int32_t most;
  } const courts[] = {
      {210, "King of Deeper Earth", "Child of Barathrus", 12}, {211, "King of Earth", "Child of Pedoseion", 24},
      {212, "King of Fire", "Child of Catharsis", 12},         {213, "King of Flames", "Child of Pyriphlogos", 12},
      {214, "King of Magma", "Child of Rhuax", 12},            {215, "Queen of Storms", "Child of Aella", 12},
      {216, "Queen of Thunder", "Child of Thuella", 12},       {217, "Queen of Clouds", "Child of Nephele", 12},
      {218, "Queen of the Sea", "Child of Thalassa", 12},      {219, "Queen of the Lake", "Child of Limne", 12},
      {220, "Queen of the Deeps", "Child of Bathusma", 12},
  };
  // A citadel of terrain 209 has no court.
  const plane &pl = planes[PLANE_ELEMENTAL];
  const int32_t ex = pl.x0 + 2, ey = pl.y0 + 2;
  // The terrain has to be changed before the plane is populated, so that the walk meets this
  // citadel along with the others.
  squares[ex][ey].terrain = TERR_GRANITECITADEL;
  seedrnd(9);
  populateelementalplane();
  EXPECT_EQ(unitsof(ex, ey), 0);
  EXPECT_FALSE(holds(ex, ey));
  for (const court &c : courts) {
    SCOPED_TRACE(c.ruler);
    int32_t found = 0;
    // The courts' positions are not known to the test, so the whole plane is searched for each
    // terrain.
    for (int32_t x = pl.x0; x < pl.x0 + pl.w; x++)
      for (int32_t y = pl.y0; y < pl.y0 + pl.h; y++) {
        if (squares[x][y].terrain != c.terrain) continue;
        found++;
        const std::vector<int32_t> rulers = commandersat(x, y);
        ASSERT_EQ(rulers.size(), 1u);
        EXPECT_TRUE(namedis(comtab[rulers[0]].unr, c.ruler));
        EXPECT_GE(unitsof(x, y, c.children), 3);
        EXPECT_LE(unitsof(x, y, c.children), c.most);
        EXPECT_TRUE(ownedby(x, y, PL_INDEPENDENTS));
        EXPECT_LE(itemsonsquare(x, y), 2);
        EXPECT_TRUE(holds(x, y));
      }
    // Without this count a citadel missing from the world would pass unnoticed, as none of the
    // checks in the loop would run.
    EXPECT_EQ(found, 1);
  }
}

TEST_F(Elementalplane, AnElementalHostOnTheNexusEmptiesItsOwnGateway) {
  // The order matters: host row NEXUSHOSTFIRST + g empties diagonals[g]. The third host row, for
  // example, clears the square at cx - 1, cy + 1.
  const int32_t diagonals[4][2] = {{cx - 1, cy - 1}, {cx + 1, cy - 1}, {cx - 1, cy + 1}, {cx + 1, cy + 1}};
  for (int32_t r = 0; r < NEXUSROWS; r++) {
    SCOPED_TRACE(r);
    SetUp();
    seedrnd(static_cast<uint32_t>(r) + 40);
    // The wheels on the four diagonal Gateways, and a player's scout on each.
    for (const auto &g : diagonals) {
      popelementalsquare(g[0], g[1]);
      // The scout comes after the wheels, because an occupied square would not be populated. Being
      // a player's unit, it shows that a host removes everyone on its Gateway and not just the
      // independents.
      putunit(g[0], g[1], 3, tmpl("Bear"));
      ASSERT_GE(unitsof(g[0], g[1], "Wheel of Frost and Flames"), 1);
    }
    // The row is forced rather than drawn, so each of the NEXUSROWS garrisons is tried once.
    popnexusrow(cx, cy, r);
    const bool host = r >= NEXUSHOSTFIRST && r <= NEXUSHOSTLAST;
    // A host takes the SQ_NEXUS flag off the centre square, while the other garrisons leave it
    // set.
    EXPECT_EQ((squares[cx][cy].spec & SQ_NEXUS) != 0, !host);
    EXPECT_TRUE(holds(cx, cy));
    EXPECT_GT(unitsof(cx, cy), 0);
    for (int32_t g = 0; g < 4; g++) {
      SCOPED_TRACE(g);
      const int32_t n = unitsof(diagonals[g][0], diagonals[g][1]);
      if (host && g == r - NEXUSHOSTFIRST) {
        EXPECT_EQ(n, 0);
        // The square's own unit count must fall to 0 together with the units, or later code would
        // still take the square for occupied.
        EXPECT_EQ(squnits[diagonals[g][0]][diagonals[g][1]], 0);
      } else {
        // Two wheels at strength 1 plus the scout: the other three Gateways, or all four when the
        // row is no host, are untouched.
        EXPECT_EQ(n, 3);
      }
    }
  }
}

TEST_F(Elementalplane, TheWalkLeavesOwnedAndOccupiedSquaresAlone) {
  struct skipcase {
    const char *what;
    int32_t owner;
    bool occupied;
    bool filled;
  } const cases[] = {
      {"the independents'", PL_INDEPENDENTS, false, true}, {"nobody's", -1, false, true},
      {"a player's", 0, false, false},                      {"Inferno's", PL_INFERNO, false, false},
      {"the last slot's", 31, false, false},                {"occupied", PL_INDEPENDENTS, true, false},
  };
  const int32_t dx = cx - 6;
  for (const skipcase &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    squares[dx][cy].owner = static_cast<int8_t>(c.owner);
    // The hold flag is cleared first, so that finding it afterwards means this call set it.
    squares[dx][cy].spec &= ~SQ_HOLD;
    if (c.occupied) putunit(dx, cy, PL_INDEPENDENTS, tmpl("Bear"));
    // This is 1 in the occupied case and 0 in the others, so the check below asks for newly placed
    // units and not merely for units.
    const int32_t before = unitsof(dx, cy);
    seedrnd(4);
    popelementalsquare(dx, cy);
    EXPECT_EQ(unitsof(dx, cy) > before, c.filled);
    EXPECT_EQ(holds(dx, cy), c.filled);
  }
}

// In a wilder world the garrisons around the Nexus double; the Gateways
// further out stay empty.
TEST_F(Elementalplane, WilderWorldsDoubleTheGarrisonsAroundTheNexus) {
  struct sitecase {
    const char *what;
    int32_t dx, dy;
    std::vector<tally> counts;
  };
  // Doubling covers the rank and file: the Dark Citadel's 2 Urigallu, 4 Kusarikku and 4 Guardians
  // become 4, 8 and 8. The Apkallu stays single, and no vessel kind exceeds one. A lower bound of
  // 0 marks a unit that may be absent, and an empty list requires an empty square.
  const sitecase cases[] = {
      {"a diagonal Gateway", 1, 1, {{"Wheel of Frost and Flames", 2, 2}, {"Wheel of Storm and Stone", 2, 2}}},
      {"a Gateway two squares away", 2, 0, {{"Guardian", 8, 8}}},
      {"the Inactive Gateway", 0, -2, {{"Guardian", 8, 8}}},
      {"a Gateway five squares away", 5, 0, {}},
      {"the Dark Citadel", -6, 0,
       {{"Apkallu", 1, 1}, {"Shedu", 0, 2}, {"Urmahlullu", 0, 1}, {"Urigallu", 4, 4}, {"Kusarikku", 8, 8},
        {"Guardian", 8, 8}}},
      {"the Eternal Vault", 7, 0,
       {{"Guardian", 8, 8}, {"Animated Ballista", 20, 20}, {"Vessel of Iron Lore", 0, 1},
        {"Vessel of Silver Lore", 0, 1}}},
  };
  for (const sitecase &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    // Set after SetUp, which puts the strength back to 1.
    mapsetup.indepstrength = 2;
    const int32_t x = cx + c.dx, y = cy + c.dy;
    seedrnd(12);
    popelementalsquare(x, y);
    int32_t named = 0;
    for (const tally &t : c.counts) {
      SCOPED_TRACE(t.name);
      const int32_t n = unitsof(x, y, t.name);
      EXPECT_GE(n, t.lo);
      EXPECT_LE(n, t.hi);
      named += n;
    }
    // The named counts must add up to the whole square, so a unit missing from the list fails here
    // even when every range above is met.
    EXPECT_EQ(unitsof(x, y), named);
    EXPECT_EQ(holds(x, y), named > 0);
  }
}

TEST_F(Elementalplane, GroupsOfSmallStrengthsPlaceWhatTheirRowsSay) {
  struct rowcase {
    const char *table;
    int32_t row, s;
    std::vector<tally> counts;  // every unit placed
  };
  // Equal bounds mean a fixed number, and a lower bound of 0 a unit that depends on the draws. An
  // empty list means the row places nothing at that strength, as with popmagmagroup row 6 at s =
  // 9.
  const rowcase cases[] = {
      {"popfiregroup", 6, 1, {{"Champion of Flames", 1, 1}, {"Lesser Fire", 2, 2}}},
      {"popfiregroup", 11, 1, {{"Fire Elemental", 1, 1}, {"Fire Giant", 0, 1}}},
      {"popfiregroup", 13, 3, {{"Ember Warrior", 1, 1}, {"Lesser Fire", 1, 1}}},
      {"popfiregroup", 0, 5, {{"Fire Titan", 0, 1}, {"Fire Giant", 2, 2}}},
      {"popmagmagroup", 6, 9, {}},
      {"popmagmagroup", 7, 1, {{"Champion of Flames", 1, 1}}},
      {"popmagmagroup", 10, 1, {{"Champion of Flames", 1, 1}, {"Ember Warrior", 1, 1}}},
      {"popmagmagroup", 21, 3, {{"Fire Giant", 1, 1}, {"Magma Child", 1, 1}}},
      {"popstormgroup", 0, 2, {{"Storm Titan", 0, 1}, {"Storm Giant", 1, 1}, {"Thunderbird", 2, 8}}},
      {"popstormgroup", 11, 4, {{"Air Elemental", 1, 1}}},
      {"popstormgroup", 9, 4, {{"Champion of Storms", 1, 1}, {"Cloud Warrior", 8, 8}, {"Sylph", 2, 2},
                               {"Air Elemental", 1, 1}, {"Cloud Elemental", 8, 8}}},
      {"popmountaingroup", 0, 6, {{"Champion of Mountains", 1, 1}, {"Earth Elemental", 2, 2}, {"Lesser Earth", 12, 12}}},
      {"popmountaingroup", 5, 6, {{"Lesser Earth", 1, 8}}},
      {"popwavegroup", 1, 2, {{"Champion of Waves", 1, 1}, {"Wave Warrior", 6, 6}, {"Lesser Water", 4, 4}}},
      {"popwavegroup", 13, 1, {{"Lesser Water", 1, 1}}},
      {"elfrost", 4, 1, {}},
      {"elrocks", 19, 4, {{"Cyclops", 1, 1}, {"Purple Worm", 1, 1}, {"Stone Drake", 1, 1}}},
  };
  const int32_t x = cx - 3, y = cy - 3;
  for (const rowcase &c : cases) {
    SCOPED_TRACE(std::string(c.table) + " row " + std::to_string(c.row) + " s " + std::to_string(c.s));
    for (uint32_t seed = 1; seed <= 6; seed++) {
      // Clearing the units is enough between seeds, since the checks below look at nothing but
      // units.
      clearunits();
      seedrnd(seed);
      poprunrow(poptablenamed(c.table), c.row, x, y, c.s);
      int32_t named = 0;
      for (const tally &t : c.counts) {
        SCOPED_TRACE(t.name);
        const int32_t n = unitsof(x, y, t.name);
        EXPECT_GE(n, t.lo);
        EXPECT_LE(n, t.hi);
        named += n;
      }
      EXPECT_EQ(unitsof(x, y), named);
      EXPECT_TRUE(ownedby(x, y, PL_INDEPENDENTS));
      // The champions and titans of these rows arrive as plain units, so no entry in the commander
      // table may point to this square.
      EXPECT_TRUE(commandersat(x, y).empty());
    }
  }
}

TEST_F(Elementalplane, TheSameSeedGivesTheSamePlane) {
  seedrnd(77);
  populateelementalplane();
  const uint64_t first = planehash();
  // Two empty planes would also hash alike, so the first run must have placed a fair number of
  // units.
  EXPECT_GT(unitlast, 100);
  SetUp();
  // Seeding comes after SetUp, so nothing done while resetting can shift the draws of the second
  // run.
  seedrnd(77);
  populateelementalplane();
  EXPECT_EQ(planehash(), first);
}
