// Population strings, site spawns, lair states, garrisons and loyalty.
#include <algorithm>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "classes/players.h"
#include "runtime/rng.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "units/followers.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/mapsettings.h"
#include "worldgen/placement.h"
#include "worldgen/popstr.h"

using Popstr = unitworld;

// Living units of a template name on a square.
static int32_t living(int32_t x, int32_t y, const char *name) {
  int32_t n = 0;
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &s = unittab[u];
    // The test for a negative mnr has to come before the name is looked up, as mnr indexes montab.
    if (s.hp > 0 && s.x == x && s.y == y && s.mnr >= 0 && strcmp(montab[s.mnr].name, name) == 0) n++;
  }
  return n;
}

// Clears the units, and the squares they stood on, between trials.
static void nounits() {
  // Both clears take their size from unitlast and comlast, so they must run before these are
  // reset. With no units the size is 0 and nothing is written.
  memset(unittab, 0, sizeof(unit) * static_cast<size_t>(unitlast + 1));
  memset(comtab, 0, sizeof(com) * static_cast<size_t>(comlast + 1));
  unitlast = comlast = -1;
  // Back to -1, so that a test can tell from lastpopcom whether its own trial placed a commander.
  lastpopcom = lastpopunit = -1;
  resetfollowercount(-1);
  // Covers only the corner from 0, 0 to 19, 19, so trials have to place their units there. Terrain
  // and spec are left as they are.
  for (int32_t x = 0; x < 20; x++)
    for (int32_t y = 0; y < 20; y++) {
      squnits[x][y] = 0;
      squares[x][y].defender = squares[x][y].attacker = -1;
      squares[x][y].owner = PL_INDEPENDENTS;
    }
}

// An ampersand separates the groups, and c marks a single commander whom the later groups follow.
// The dice give at least 1 + 1 = 2 halberdiers, and the return value counts the commander as well.
TEST_F(Popstr, ACommanderLeadsTheTroopsAfterIt) {
  const int32_t placed = popstr(0, 3, 3, "c*Captain & 1d6+1*Halberdier", 100);
  const int32_t c = lastpopcom;
  ASSERT_GE(c, 0);
  const int32_t halberdiers = living(3, 3, "Halberdier");
  EXPECT_GE(halberdiers, 2);
  EXPECT_EQ(placed, 1 + halberdiers);
  EXPECT_EQ(countfollowers(c), halberdiers);
  EXPECT_EQ(unittab[comtab[c].unr].fol, -1);
}

TEST_F(Popstr, TroopsBeforeAnyCommanderFollowNobody) {
  // 2 + 1 + 3 = 6 units are placed, but only the three crossbowmen come after the captain and
  // follow him.
  EXPECT_EQ(popstr(0, 3, 3, "2*Halberdier & c*Captain & 3*Crossbowman", 100), 6);
  const int32_t c = lastpopcom;
  EXPECT_EQ(countfollowers(c), 3);
  for (int32_t u = 0; u <= unitlast; u++)
    if (strcmp(montab[unittab[u].mnr].name, "Halberdier") == 0) {
      EXPECT_EQ(unittab[u].fol, -1);
    }
}

// Upper-case D is a closed die, and dice without a modifier add one: 1D6 gives 2 to 7, while 1D6+0
// gives 1 to 6. 3D1 is 3 + 1 = 4 and 0D6 is 0 + 1 = 1. Forms that are not understood, such as a
// modifier of two digits or 10d6, count as 1, whereas u and negative numbers give 0.
TEST_F(Popstr, CountsOfEveryForm) {
  const struct {
    const char *count;
    int32_t lo, hi;  // the totals a count may give
  } cases[] = {
      {"1D6", 2, 7},   {"1D6+0", 1, 6}, {"1D6-1", 0, 5}, {"2D4+3", 5, 11}, {"1D12", 2, 13}, {"1D12+10", 1, 1},
      {"0D6", 1, 1},   {"3D1", 4, 4},   {"7", 7, 7},     {"12", 12, 12},   {"0", 0, 0},     {"-3", 0, 0},
      {"u", 0, 0},     {"10d6", 1, 1},  {"1d6+", 1, 1},  {"1x6", 1, 1},    {"1D6-10", 1, 1}, {"", 1, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.count);
    int32_t lo = 99, hi = -1;
    // Both ends of a range have to turn up, so the number of trials matters: 2D4+3 reaches 5 only
    // when both dice show 1, one roll in sixteen.
    for (int32_t k = 0; k < 120; k++) {
      nounits();
      char str[64];
      snprintf(str, sizeof str, "%s%sHalberdier", c.count, c.count[0] ? "*" : "");
      const int32_t n = popstr(0, 3, 3, str, 100);
      // The return value has to be the number of units really placed, not just the number rolled.
      EXPECT_EQ(n, living(3, 3, "Halberdier"));
      lo = std::min(lo, n);
      hi = std::max(hi, n);
    }
    EXPECT_EQ(lo, c.lo);
    EXPECT_EQ(hi, c.hi);
  }
}

// Lower-case d is the open die. A closed 1D6 ends at 6 + 1 = 7, so a total above 7 proves that a
// die rolled on; the lowest is still 1 + 1 = 2.
TEST_F(Popstr, OpenDiceRollOnAndAddOne) {
  int32_t lo = 99, hi = -1;
  for (int32_t k = 0; k < 400; k++) {
    nounits();
    const int32_t n = popstr(0, 3, 3, "1d6*Halberdier", 100);
    lo = std::min(lo, n);
    hi = std::max(hi, n);
  }
  EXPECT_EQ(lo, 2);
  EXPECT_GT(hi, 7);
}

TEST_F(Popstr, PercentScalesTheSides) {
  int32_t hi = 0, lo = 99;
  for (int32_t k = 0; k < 200; k++) {
    nounits();
    hi = std::max(hi, popstr(0, 3, 3, "2D4+1*Halberdier", 200));
  }
  // At 200 percent four sides become eight, so the top is 2 x 8 + 1 = 17, with the modifier
  // unscaled. Without scaling the top would be 2 x 4 + 1 = 9.
  EXPECT_GT(hi, 9);
  EXPECT_LE(hi, 17);
  hi = 0;
  for (int32_t k = 0; k < 100; k++) {
    nounits();
    const int32_t n = popstr(0, 3, 3, "1D6*Halberdier", 40);
    hi = std::max(hi, n);
    lo = std::min(lo, n);
  }
  // Six sides at 40 percent are 2.4, rounded to 2, so the total runs from 1 + 1 = 2 to 2 + 1 = 3.
  EXPECT_EQ(lo, 2);
  EXPECT_EQ(hi, 3);
  // Plain counts are not scaled.
  nounits();
  EXPECT_EQ(popstr(0, 3, 3, "5*Halberdier", 300), 5);
}

// The expected values are sides x percent + 50, divided by 100 and held between 1 and the largest
// int32_t. For 99 sides at 21691754 percent the product is 2147483646, one below that limit, so
// adding 50 already needs a wider type.
TEST_F(Popstr, ScaledSidesDoNotOverflow) {
  constexpr int32_t MAXPC = std::numeric_limits<int32_t>::max();
  const struct {
    int32_t sides, percent, scaled;
  } cases[] = {
      {4, 200, 8},
      {6, 40, 2},
      {2, 24, 1},                 // rounds to 0, kept at 1
      {1, 5000, 1},               // a single side is not scaled
      {99, 100, 99},
      {99, 21691754, 21474836},   // the product fits in 32 bits, adding the half does not
      {99, 50000000, 49500000},
      {99, MAXPC, 2126008811},
      {1000, MAXPC, MAXPC},       // beyond the field: its largest value
      {99, -50000000, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.sides << " sides at " << c.percent << "%");
    EXPECT_EQ(scalesides(c.sides, c.percent), c.scaled);
  }
  // A string's dice go through the same scaling; no dice, nothing to roll.
  nounits();
  EXPECT_EQ(popstr(0, 3, 3, "0D99*Halberdier", MAXPC), 1);
}

TEST_F(Popstr, NamesAndBadStrings) {
  EXPECT_EQ(popstr(0, 3, 3, "Dust Priest", 100), 1);
  EXPECT_EQ(living(3, 3, "Dust Priest"), 1);
  EXPECT_EQ(popstr(0, 3, 3, "u*Master Thief", 100), 0);
  EXPECT_EQ(popstr(0, 3, 3, "3*No Such Monster", 100), 0);
  EXPECT_EQ(popstr(0, 3, 3, "", 100), 0);
  EXPECT_EQ(popstr(-1, 3, 3, "Dust Priest", 100), 0);
  EXPECT_EQ(popstr(0, -1, 3, "Dust Priest", 100), 0);
  EXPECT_EQ(popstr(40, 3, 3, "Dust Priest", 100), 0);
  // The results are not compared; the calls only have to come back from missing names, missing
  // counts and stray separators.
  const char *bad[] = {"*", "&", " & ", " &  & ", "c*", "c", "9d9+99*Halberdier", "*Halberdier",
                       "1d6+1*", "2**Halberdier", "c*No One & 3*", "1:Halberdier", "99:Halberdier", "&&&"};
  for (const char *b : bad) {
    SCOPED_TRACE(b);
    popstr(0, 4, 4, b, 100);
  }
  // Without a separator all 5000 characters are one name, which matches no template and places
  // nothing.
  const std::string longstr(5000, 'x');
  EXPECT_EQ(popstr(0, 4, 4, longstr.c_str(), 100), 0);
}

TEST_F(Popstr, SitesOfOtherPlayersSpawnNothing) {
  // The first argument of sitepop has to match the owner of the square: 24 places nothing here,
  // while 3 gets its two units.
  squares[5][5].owner = 3;
  sitepop(24, 5, 5, SITEPOP_LAND, "2*Halberdier");
  EXPECT_EQ(unitlast, -1);
  sitepop(3, 5, 5, SITEPOP_LAND, "2*Halberdier");
  EXPECT_EQ(living(5, 5, "Halberdier"), 2);
  // Never on the outer ring.
  sitepop(24, 0, 5, SITEPOP_LAND, "2*Halberdier");
  EXPECT_EQ(living(0, 5, "Halberdier"), 0);
}

TEST_F(Popstr, ShipsLandOnWaterBesideTheSite) {
  paint(9, 9, 3, 3, TERR_SEA);
  paint(10, 10, 1, 1, TERR_PLAIN);
  for (int32_t k = 0; k < 20; k++) {
    nounits();
    // Restores the ring of sea around the site for each trial, as nounits does not reset terrain.
    paint(9, 9, 3, 3, TERR_SEA);
    paint(10, 10, 1, 1, TERR_PLAIN);
    sitepop(24, 10, 10, SITEPOP_PLAIN, "c*Pirate Captain & 1*Galleon");
    // A trial may place no commander, and then there is no unit to look up through comtab.
    if (lastpopcom < 0) continue;
    const unit &cu = unittab[comtab[lastpopcom].unr];
    EXPECT_FALSE(cu.x == 10 && cu.y == 10);
    EXPECT_EQ(sqiswater(cu.x, cu.y), 1);
  }
}

TEST_F(Popstr, HoldingTheSite) {
  spawnbonus = 50;
  // A call may place nobody, so it is repeated until the square is marked as held. A trial that
  // leaves no halberdiers must not set the mark.
  for (int32_t k = 0; k < 20 && !(squares[8][8].spec & SQ_HOLD); k++) {
    nounits();
    sitepop(24, 8, 8, SITEPOP_HOLD, "2*Halberdier");
    if (living(8, 8, "Halberdier") == 0) {
      EXPECT_FALSE(squares[8][8].spec & SQ_HOLD);
    }
  }
  EXPECT_TRUE(squares[8][8].spec & SQ_HOLD);
  // Set once before the loop, the bonus is used up by the time the site is held.
  EXPECT_EQ(spawnbonus, 0);
}

// State 0 is for terrain that is no lair, whoever owns it; 1 and 2 depend on owner and defender
// together. The same defender can count differently by terrain: player 5 leaves terrain 16 at 2
// but turns 20 to 1, and for the Empire it is the other way round.
TEST_F(Popstr, LairStates) {
  const struct {
    int16_t terrain;
    int32_t owner, army, state;
  } cases[] = {
      {16, 24, -1, 2},  {16, 3, -1, 1},   {16, 24, PL_EMPIRE, 1}, {16, 24, 5, 2},
      {20, 24, -1, 2},  {20, 24, 5, 1},   {20, 24, PL_EMPIRE, 2}, {125, 24, PL_INDEPENDENTS, 2},
      {125, 24, 2, 1},  {4, 24, 5, 2},    {4, 2, -1, 1},          {0, 24, -1, 0},
      {27, 24, -1, 0},  {234, 3, -1, 1},  {234, 24, -1, 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.terrain << " owner " << c.owner << " army " << c.army);
    paint(7, 7, 1, 1, c.terrain);
    squares[7][7].owner = static_cast<int8_t>(c.owner);
    squares[7][7].defender = static_cast<int16_t>(c.army);
    // Kept in step with the defender, so that a square with an army also has a unit count.
    squnits[7][7] = c.army >= 0 ? 1 : 0;
    EXPECT_EQ(lairstate(7, 7), c.state);
  }
  paint(7, 7, 1, 1, 234);
  squares[7][7].owner = 3;
  playerclass[3] = 25;
  // The same terrain and owner gave 1 in the table; the class of player 3 alone raises it to 2.
  EXPECT_EQ(lairstate(7, 7), 2);
  EXPECT_EQ(lairstate(-1, 7), 0);
}

TEST_F(Popstr, TheEmpireGarrisons) {
  const int16_t societies[] = {SOC_EMPIRE, SOC_DAWNHOBURG, SOC_DAWNMALEFIC, SOC_DARKAGES};
  for (int16_t s : societies) {
    SCOPED_TRACE(s);
    nounits();
    mapsetup.society = s;
    // Several calls go into one total, which only has to be above 0, so a single call may place
    // nobody.
    for (int32_t k = 0; k < 5; k++) empiregarrison(12, 12);
    int32_t empire = 0;
    for (int32_t u = 0; u <= unitlast; u++) empire += unittab[u].owner == PL_EMPIRE;
    EXPECT_GT(empire, 0);
  }
}

TEST_F(Popstr, HadesTakesWhomItCalls) {
  const int32_t a = newunit(3, 3, 2, -1, mn2n("Halberdier", 0));
  const int32_t b = newunit(3, 3, PL_HADES, -1, mn2n("Halberdier", 0));
  const int32_t other = newunit(3, 3, 2, -1, mn2n("Captain", 0));
  // The count is of units that change hands: b already belongs to Hades and is not included.
  EXPECT_EQ(changeloyalty(3, 3, "Halberdier", -1), 1);
  EXPECT_EQ(unittab[a].owner, PL_HADES);
  EXPECT_EQ(unittab[b].owner, PL_HADES);
  EXPECT_EQ(unittab[other].owner, 2);
  // The last argument limits the call to player 2, who by now has only the captain left.
  EXPECT_EQ(changeloyalty(3, 3, "", 2), 1);
  EXPECT_EQ(unittab[other].owner, PL_HADES);
  EXPECT_EQ(changeloyalty(-1, 3, "", -1), 0);
}
