// The placement primitives: units, commanders and followers on squares, the
// hold flag and fungus lairs.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "runtime/rng.h"
#include "units/fx.h"
#include "units/monlookup.h"
#include "units/movetype.h"
#include "units/unitrules.h"
#include "units/followers.h"
#include "units/items.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/conquest.h"
#include "world/occupancy.h"
#include "world/terrain.h"
#include "worldgen/placement.h"

using Placement = unitworld;

// Rows of montab that placementtemplates overwrites with plain test units, so that the tests do
// not depend on the real templates there.
constexpr int32_t LEADER = 10, TROOP = 11, POST = 12, FLYER = 13;

static void placementtemplates() {
  plaintemplate(LEADER, "Test Captain");
  plaintemplate(TROOP, "Test Spearman");
  plaintemplate(POST, "Test Post");
  // The move is set after plaintemplate has prepared the row. The stationary post can neither
  // follow nor lead, which several tests below rely on.
  montab[POST].move = MV_STATIONARY;
  plaintemplate(FLYER, "Test Bat");
  montab[FLYER].move = MV_FLYING;
}

static int32_t living(int32_t x, int32_t y, int32_t mnr) {
  int32_t n = 0;
  // unitlast is the index of the last unit and -1 when there is none, so an empty store is not
  // read at all.
  for (int32_t u = 0; u <= unitlast; u++)
    if (unittab[u].hp > 0 && unittab[u].x == x && unittab[u].y == y && unittab[u].mnr == mnr) n++;
  return n;
}

// The arguments after the name are the count, the owner and the commander to follow. Each call has
// one wrong value: a count of 0 or less, an owner of 32 or -1, a square off the map, or an unknown
// name.
TEST_F(Placement, RefusedPlacementsChangeNothing) {
  placementtemplates();
  EXPECT_EQ(populate(3, 3, "Test Spearman", 0, 0, -1), -1);
  EXPECT_EQ(populate(3, 3, "Test Spearman", -5, 0, -1), -1);
  EXPECT_EQ(populate(3, 3, "Test Spearman", 2, 32, -1), -1);
  EXPECT_EQ(populate(3, 3, "Test Spearman", 2, -1, -1), -1);
  EXPECT_EQ(populate(-1, 3, "Test Spearman", 2, 0, -1), -1);
  EXPECT_EQ(populate(3, MAPH, "Test Spearman", 2, 0, -1), -1);
  EXPECT_EQ(populate(3, 3, "No Such Monster", 2, 0, -1), -1);
  EXPECT_EQ(lastpopunit, -1);
  EXPECT_EQ(unitlast, -1);
  EXPECT_EQ(squnits[3][3], 0);
}

TEST_F(Placement, UnitsFollowTheirCommanderButPostsStay) {
  placementtemplates();
  const int32_t cu = populate(3, 3, "Test Captain", POP_COMMANDER, 0, -1);
  ASSERT_GE(cu, 0);
  // populate returns a unit number even for a commander, while lastpopcom holds the commander
  // number. The two index different tables, and unr leads from the second to the first.
  EXPECT_EQ(comtab[lastpopcom].unr, cu);
  EXPECT_EQ(lastpopunit, cu);
  const int32_t c = lastpopcom;
  const int32_t last = populate(3, 3, "Test Spearman", 3, 0, c);
  EXPECT_EQ(lastpopunit, last);
  EXPECT_EQ(lastpopcount, 3);
  EXPECT_EQ(countfollowers(c), 3);
  // The posts are placed though they cannot follow, so the square holds 1 + 3 + 2 = 6 units while
  // the captain still has three followers.
  populate(3, 3, "Test Post", 2, 0, c);
  EXPECT_EQ(countfollowers(c), 3);
  EXPECT_EQ(squnits[3][3], 6);
  EXPECT_EQ(squares[3][3].defender, 0);
}

TEST_F(Placement, APendingBattleGetsItsAttacker) {
  placementtemplates();
  populate(3, 3, "Test Spearman", 1, 0, -1);
  populate(3, 3, "Test Spearman", 1, 1, -1);
  // Units of two owners on one square leave -1 in place of a count. The second owner to arrive, 1,
  // is recorded as the attacker.
  ASSERT_EQ(squnits[3][3], -1);
  EXPECT_EQ(squares[3][3].attacker, 1);
}

TEST_F(Placement, AUniqueCommanderIsPlacedAfterItsRepicks) {
  placementtemplates();
  setmonability(LEADER, FX_UNIQUE, 1);
  const int32_t first = populate(3, 3, "Test Captain", POP_COMMANDER, 0, -1);
  ASSERT_GE(first, 0);
  const int32_t again = populate(5, 5, "Test Captain", POP_COMMANDER, 0, -1);
  // The single template moves: the same unit stands on the new square.
  EXPECT_EQ(again, first);
  EXPECT_EQ(unittab[again].x, 5);
}

TEST_F(Placement, NamedCommanders) {
  placementtemplates();
  // Unlike populate, popcommander returns the commander number, and its owner comes before the
  // square.
  const int32_t c = popcommander("Test Captain", 2, 4, 4, "Hrolf");
  ASSERT_GE(c, 0);
  EXPECT_STREQ(comtab[c].name, "Hrolf");
  EXPECT_EQ(lastpopcom, c);
  EXPECT_EQ(lastpopunit, comtab[c].unr);
  // A failed call must also reset lastpopcom. If it still named Hrolf, the followers asked for
  // below would join him on (4, 4).
  EXPECT_EQ(popcommander("Test Captain", 40, 4, 4, ""), -1);
  EXPECT_EQ(popcommander("Test Captain", 2, -1, 4, ""), -1);
  EXPECT_EQ(lastpopcom, -1);
  // Followers of a failed commander go nowhere.
  EXPECT_EQ(popfollowers(-2, "Test Spearman", 3), -1);
  EXPECT_EQ(popcommander("Nobody Known", 2, 4, 4, ""), -1);
  EXPECT_EQ(popfollowers(-2, "Test Spearman", 3), -1);
  EXPECT_EQ(living(4, 4, TROOP), 0);
}

TEST_F(Placement, FollowersJoinTheTopOfTheHierarchy) {
  placementtemplates();
  const int32_t top = popcommander("Test Captain", 0, 4, 4, "");
  const int32_t sub = popcommander("Test Captain", 0, 4, 4, "");
  // The unit that joins comes first and the commander it joins second. From here on the lower
  // captain counts as one follower of the top one.
  joincom(comtab[sub].unr, top);
  popfollowers(comtab[sub].unr, "Test Spearman", 2);
  // One captain and two spearmen: the spearmen were asked for through the lower captain but are
  // counted for the top one. The call with -2 below also starts at the lower captain, placed last,
  // and ends at the top.
  EXPECT_EQ(countfollowers(top), 3);
  popfollowers(-2, "Test Spearman", 1);
  EXPECT_EQ(countfollowers(top), 4);
  EXPECT_EQ(popfollowers(comtab[top].unr, "Test Spearman", 0), -1);
}

TEST_F(Placement, FollowersOfAPostOrAStrangerHaveNoLeader) {
  placementtemplates();
  const int32_t post = popcommander("Test Post", 0, 4, 4, "");
  popfollowers(comtab[post].unr, "Test Spearman", 2);
  EXPECT_EQ(countfollowers(post), 0);
  EXPECT_EQ(living(4, 4, TROOP), 2);
  const int32_t c = popcommander("Test Captain", 0, 5, 5, "");
  // This unit belongs to owner 1 but is entered as a follower of a captain of owner 0. Spearmen
  // placed through it must take its owner and must not be led by the foreign captain.
  const int32_t turned = newunit(5, 5, 1, c, TROOP);
  popfollowers(turned, "Test Spearman", 1);
  EXPECT_EQ(living(5, 5, TROOP), 2);
  EXPECT_EQ(unittab[unitlast].fol, -1);
  EXPECT_EQ(unittab[unitlast].owner, 1);
}

// The captain itself is put on the sea square, but a follower must be able to be there. The
// spearmen are refused as a whole with -1, and the flying bats are accepted.
TEST_F(Placement, OnlyWhatFliesOrSwimsJoinsAnArmyAtSea) {
  placementtemplates();
  paint(6, 6, 1, 1, TERR_SEA);
  const int32_t c = popcommander("Test Captain", 0, 6, 6, "");
  EXPECT_EQ(popfollowers(comtab[c].unr, "Test Spearman", 2), -1);
  EXPECT_EQ(living(6, 6, TROOP), 0);
  EXPECT_GE(popfollowers(comtab[c].unr, "Test Bat", 2), 0);
  EXPECT_EQ(countfollowers(c), 2);
}

TEST_F(Placement, GatheringTakesOnlyThoseWhoMayFollow) {
  placementtemplates();
  const int32_t c = popcommander("Test Captain", 0, 4, 4, "");
  // Each unit that must be left out fails for a single reason: it is stationary, has another
  // owner, stands on another square, or is a commander's own unit. A broken condition therefore
  // shows as one named unit.
  const int32_t free1 = newunit(4, 4, 0, -1, TROOP), post = newunit(4, 4, 0, -1, POST);
  const int32_t stranger = newunit(4, 4, 1, -1, TROOP), elsewhere = newunit(5, 5, 0, -1, TROOP);
  const int32_t other = popcommander("Test Captain", 0, 4, 4, "");
  gatherfollowers(c);
  EXPECT_EQ(unittab[free1].fol, c);
  for (int32_t u : {post, stranger, elsewhere, comtab[other].unr}) EXPECT_EQ(unittab[u].fol, -1) << u;
  EXPECT_EQ(countfollowers(c), 1);
}

TEST_F(Placement, HoldFlag) {
  setholdit(3, 3, 1);
  EXPECT_TRUE(squares[3][3].spec & SQ_HOLD);
  setholdit(3, 3, 0);
  EXPECT_FALSE(squares[3][3].spec & SQ_HOLD);
  // Clearing a flag that is already clear must leave it so. Code that toggled the bit would raise
  // it here.
  setholdit(3, 3, 0);
  EXPECT_FALSE(squares[3][3].spec & SQ_HOLD);
  // These two calls only have to return without touching a square, since both columns lie outside
  // the world.
  setholdit(-1, 3, 1);
  setholdit(worldw, 3, 1);
}

TEST_F(Placement, FungusLairs) {
  const char *kinds[] = {"Giant Mushroom", "Death Fungus", "Blood Fungus", "Devil Fungus",
                         "Blue Giant",     "Giant Morel",  "Snow Fungus"};
  for (int32_t k = 0; k < 30; k++) {
    SCOPED_TRACE(k);
    // Each round uses a square of its own, columns 1 to 20 of row 1 and then row 2, because living
    // counts by square and would add up earlier lairs.
    const int32_t x = 1 + k % 20, y = 1 + k / 20;
    // The temperature alternates between 25 and 0, so the lairs are drawn on both warm and cold
    // ground.
    squares[x][y].temp = k % 2 ? 25 : 0;
    popfungus(x, y, 1);
    int32_t placed = 0;
    for (const char *kind : kinds) placed += living(x, y, mn2n(kind, 0));
    EXPECT_EQ(placed, 1);
    EXPECT_EQ(unittab[unitlast].owner, PL_INDEPENDENTS);
  }
  paint(6, 6, 1, 1, TERR_SEA);
  const int32_t before = unitlast;
  // Neither a sea square nor one off the map gets a lair, so the last unit number stays the same.
  popfungus(6, 6, 5);
  popfungus(-1, 6, 5);
  EXPECT_EQ(unitlast, before);
}

TEST_F(Placement, ItemsGoToTheUnitPlacedLast) {
  usecompileditems();
  placementtemplates();
  // Gives the spearman item slots, without which the obol would have no place to go.
  montab[TROOP].spec = SPEC_ALLITEMSLOTS;
  populate(3, 3, "Test Spearman", 1, 0, -1);
  // The lower-case name finds the item called Obol, so the lookup does not depend on case.
  givepopitem("obol");
  EXPECT_EQ(unittab[lastpopunit].items[6], itemnr("Obol"));
  // Item 0 is never given by name, but the draw is still made.
  const randstate before = rndstate();
  givepopitem("Frost Brand");
  EXPECT_EQ(drawssince(before), 1);
  EXPECT_EQ(unittab[lastpopunit].items[0], -1);
  givepopitem("No Such Item");
}

// A placement as it ran when every unit was made by newunit, asked for its
// equipment whatever the template.
static int32_t placewithequipment(int32_t x, int32_t y, const char *name, int32_t n, int32_t owner, int32_t cmdr) {
  // The globals are kept just as populate leaves them, because the comparison below includes
  // lastpopunit and lastpopcount.
  lastpopcount = 0;
  int32_t last = -1;
  for (int32_t i = 0; i < n; i++) {
    // The name is looked up for each unit, not once for all, and the unit starts without a leader.
    // Whom it follows is settled only after its shape is updated, as a stationary one must not
    // follow.
    const int32_t u = newunit(x, y, owner, FOL_NONE, indexedmn2n(name, 1));
    if (u < 0) continue;
    updateshape(u);
    if (!(gmtor(u, "isst") & MV_STATIONARY)) {
      setunitfol(u, cmdr);
      // The count is refreshed after the new follower is entered, since it would miss that unit
      // otherwise.
      if (cmdr >= 0) resetfollowercount(cmdr);
    }
    last = u;
    lastpopcount++;
  }
  lastpopunit = last;
  // The army on the square and its conquest are worked out once, after the last unit stands there.
  updatesqarmy(x, y);
  checkconqsq(x, y);
  return last;
}

// Templates that get nothing at creation are made without the equipment's
// questions; the units, their armies and the draws stay those of newunit,
// also when one name stands for templates of both kinds, more of them than
// a placement keeps answers for.
TEST_F(Placement, UnitsThatGetNothingAreTheUnitsNewunitMakes) {
  constexpr int32_t MIXED = 60, MIXEDROWS = 6;  // rows no case names
  const struct {
    const char *what;
    const char *name;
    int32_t owner;
    bool led;
  } cases[] = {
      {"a plain troop", "Spearman", 3, true},
      {"a troop of the independents", "Spearman", PL_INDEPENDENTS, false},
      {"knights", "Knight", 2, false},
      {"a template with items by name", "Great Archon", 3, false},
      {"one name for both kinds", "Test Mixed", 3, true},
      {"both kinds for the independents", "Test Mixed", PL_INDEPENDENTS, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::string made[2];
    for (int32_t way = 0; way < 2; way++) {
      // Called by hand so that both ways start from the same fresh world within one test. The
      // templates and seeds below must be set again after it.
      SetUp();
      usecompileditems();
      placementtemplates();
      for (int32_t m = MIXED; m < MIXED + MIXEDROWS; m++) plaintemplate(m, "Test Mixed");
      // Rows 61, 63 and 64 get something at creation and rows 60, 62 and 65 get nothing, so one
      // name covers both kinds of template.
      setmonability(MIXED + 1, fxid("randomweapon"), 60);
      setmonability(MIXED + 3, fxid("randomitem"), 1);
      setmonability(MIXED + 4, fxid("minorstartaff"), 40);
      // Both generators are seeded before the commander is placed, so any draws made for the
      // commander are the same in both passes too.
      seedrnd(31);
      srand(31);
      const int32_t cmdr = c.led ? putcom(3, 3, c.owner, LEADER) : -1;
      const int32_t last =
          way == 0 ? placewithequipment(3, 3, c.name, 12, c.owner, cmdr) : populate(3, 3, c.name, 12, c.owner, cmdr);
      ASSERT_GE(last, 0);
      // Taken straight after the placement. Its position and state go into the comparison, so a
      // way that makes one draw more or less fails even if the units look alike.
      const randstate after = rndstate();
      std::string &s = made[way];
      // The raw bytes of the used rows are compared, so a field added to a unit later is covered
      // without a change here.
      s.append(reinterpret_cast<const char *>(unittab), sizeof(unit) * static_cast<size_t>(unitlast + 1));
      s.append(reinterpret_cast<const char *>(comtab), sizeof(com) * static_cast<size_t>(comlast + 1));
      s.append(reinterpret_cast<const char *>(&squares[3][3]), sizeof(square));
      for (const int32_t v : {last, lastpopunit, lastpopcount, static_cast<int32_t>(squnits[3][3]), after.pos,
                              after.rot, static_cast<int32_t>(after.xr)})
        s += std::to_string(v) + ";";
    }
    // EXPECT_TRUE keeps a failure short, where EXPECT_EQ would print both binary strings.
    EXPECT_TRUE(made[0] == made[1]);
  }
}
