// Unit finders, counts, random picks and the action-point charges of armies.
#include "units/finders.h"

#include <gtest/gtest.h>

#include "classes/players.h"
#include "runtime/rng.h"
#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "units/montab.h"
#include "units/unitflags.h"
#include "units/unitstore.h"
#include "world/occupancy.h"
#include "world/squares.h"
#include "worldgen/planes.h"

namespace {

// The rows are consecutive and OTHER is the highest, because SetUp sets monlast to it. A template
// added after OTHER needs monlast raised as well.
constexpr int32_t BODY = 1900;
constexpr int32_t SHIP = 1901;
constexpr int32_t SPY = 1902;
constexpr int32_t MAGE = 1903;
constexpr int32_t OTHER = 1904;

// The templates start out nearly alike, so a test gives a row the move, spec or ability it needs
// by writing montab directly. Such a write reaches the units already placed from that row, since
// the finders read the template when they are called.
class Finders : public unitworld {
 protected:
  void SetUp() override {
    unitworld::SetUp();
    monlast = OTHER;  // the test rows' abilities can be set
    plaintemplate(BODY, "Test Body");
    plaintemplate(SHIP, "Test Ship");
    // This ability is all that sets the ship apart from a plain template. The action-point tests
    // rely on it: a ship pays in full where a walker pays half.
    setmonability(SHIP, 466, 1);
    plaintemplate(SPY, "Test Spy");
    // This flag keeps the spy from counting as a presence on its square, though it is still found
    // as its owner's unit.
    montab[SPY].spec = SPEC_NOCOMBAT;
    plaintemplate(MAGE, "Test Mage");
    // The level of 2 is the factor in the 1,000 x 2 that TheUnitShownForAnArmy reckons for the
    // mage.
    setmonability(MAGE, 505, 2);
    plaintemplate(OTHER, "Test Other");
    for (int16_t &c : controller) c = CTRL_AI;
  }
};
using FindersDeath = Finders;

// The number of draws a call makes.
template <typename F>
int32_t draws(F f) {
  // The generator's state is kept before the call and compared after it, so the draws are counted
  // without reseeding. Lambdas that capture by reference can also check or hand out the result of
  // the measured call.
  const randstate before = rndstate();
  f();
  return drawssince(before);
}

}  // namespace

TEST_F(Finders, UnitsByNamePreferThoseLeadingThemselves) {
  const int32_t c = putcom(4, 4, 1, OTHER);
  const int32_t led = putunit(4, 4, 1, BODY, c);
  const int32_t free = putunit(4, 4, 1, BODY);
  // The led unit has the lower number, so a finder that took the first match would return it.
  // Getting the free unit below therefore shows a preference, not table order.
  EXPECT_LT(led, free);
  EXPECT_EQ(findunitbyname(1, 4, 4, "test BODY"), free);
  EXPECT_EQ(findunitbyname(-1, 4, 4, "Test Body"), free);
  killunit(free);
  // With the free unit dead, the led one is still an acceptable answer: being led ranks a unit
  // lower but does not rule it out.
  EXPECT_EQ(findunitbyname(1, 4, 4, "Test Body"), led);
  EXPECT_EQ(findunitbyname(2, 4, 4, "Test Body"), -1);
  EXPECT_EQ(findunitbyname(1, 5, 4, "Test Body"), -1);
  EXPECT_EQ(isunitnamed(led, "TEST body"), 1);
  // The whole name has to match, whatever its case; a leading part is not enough.
  EXPECT_EQ(isunitnamed(led, "Test"), 0);
  EXPECT_EQ(isunitnamed(-1, "Test Body"), 0);
}

TEST_F(Finders, TheSquareGate) {
  const int32_t c = putcom(6, 6, 1, BODY);
  snprintf(comtab[c].name, COMNAME_SIZE, "Olaf");
  // A shared team number makes player 2 an ally of player 1, while player 3 stays a stranger.
  playertab[1].team = 9;
  playertab[2].team = 9;
  const struct {
    int32_t player, x, y;
    int32_t found;
  } cases[] = {
      {-1, 6, 6, c}, {1, 6, 6, c},
      {2, 6, 6, -1},  // an ally passes the gate but Olaf is not its commander
      {3, 6, 6, -1},  // a stranger does not pass it
      {32, 6, 6, -1}, {-1, 7, 6, -1}, {-1, -1, 6, -1}, {-1, 6, 30, -1},
  };
  // Player -1 stands for any owner, and a coordinate of -1 must give -1 instead of reaching into
  // the map.
  for (const auto &k : cases) {
    SCOPED_TRACE(testing::Message() << k.player << " at " << k.x << "," << k.y);
    EXPECT_EQ(findcom(k.player, k.x, k.y, "Olaf"), k.found);
  }
  EXPECT_EQ(findcom(-1, 6, 6, "olaf"), -1);  // names of commanders are exact
  // The same call returns c once the enemy has arrived, so this line fixes the answer for a
  // peaceful square first.
  EXPECT_EQ(findleadcom(3, 6, 6, 0, 0, 0), -1);
  // An enemy shares the square: a battle is pending, the gate lets anybody by
  // and any owner's commander leads there.
  const int32_t enemy = putunit(6, 6, 3, BODY);
  // The -1 marks the square as contested. It is asserted because the next answers hold only in
  // that state.
  ASSERT_EQ(squnits[6][6], -1);
  EXPECT_EQ(findleadcom(3, 6, 6, 0, 0, 0), c);
  // The commander's own body bears the same name, yet the pick is the enemy unit: passing the gate
  // does not widen the search beyond player 3's units.
  EXPECT_EQ(randomnamedunit(3, 6, 6, "Test Body"), enemy);
  EXPECT_EQ(findcom(3, 6, 6, "Olaf"), -1);
}

TEST_F(Finders, ARandomCommanderOfTheSquare) {
  EXPECT_EQ(grc(3, 3), -1);
  const int32_t a = putcom(3, 3, 0, BODY);
  putunit(3, 3, 0, BODY, a);
  // A single candidate is returned without a draw, so the random sequence is not moved on. The
  // troop under the commander is no second candidate.
  EXPECT_EQ(draws([&] { EXPECT_EQ(grc(3, 3), a); }), 0);
  const int32_t b = putcom(3, 3, 2, BODY);
  bool seen[2] = {};
  // With an even pick, the chance that 40 tries miss one of the two commanders is 2 in 2^40.
  for (int32_t k = 0; k < 40; k++) {
    const int32_t g = grc(3, 3);
    ASSERT_TRUE(g == a || g == b);
    seen[g == b] = true;
  }
  EXPECT_TRUE(seen[0] && seen[1]);
  // Once its unit is dead the commander drops out, which leaves b as the sole candidate.
  killunit(comtab[a].unr);
  EXPECT_EQ(grc(3, 3), b);
}

TEST_F(Finders, TheLeadingCommander) {
  // The subordinate is made first, so a search that ignored who follows whom would meet it before
  // the real leader.
  const int32_t sub = putcom(8, 8, 0, BODY);
  const int32_t lead = putcom(8, 8, 0, BODY);
  setunitfol(comtab[sub].unr, lead);  // a commander under another does not lead
  // Each allowance lifts its own refusal. The "stupid" row grants the reserved and repeat
  // allowances, so the refusal can come only from the move flag; the "loner allowed" row shows
  // that withstupid covers MV_LONER too.
  const struct {
    const char *what;
    int32_t comid, repeat;
    uint64_t move;
    int32_t withreserved, withstupid, withrepeat;
    bool found;
  } cases[] = {
      {"plain", 5, 0, 0, 0, 0, 0, true},
      {"reserved", -2, 0, 0, 0, 0, 0, false},
      {"reserved allowed", -2, 0, 0, 1, 0, 0, true},
      {"repeating", 5, -1, 0, 0, 0, 0, false},
      {"repeating allowed", 5, -1, 0, 0, 0, 1, true},
      {"stupid", 5, 0, MV_STUPID, 1, 0, 1, false},
      {"loner allowed", 5, 0, MV_LONER, 0, 1, 0, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    comtab[lead].comid = c.comid;
    comtab[lead].repeat = static_cast<int16_t>(c.repeat);
    montab[BODY].move = c.move;
    EXPECT_EQ(findleadcom(0, 8, 8, c.withreserved, c.withstupid, c.withrepeat), c.found ? lead : -1);
  }
  // The loop leaves the last row's values behind. They are reset so that the two calls below
  // differ in nothing but the player.
  montab[BODY].move = 0;
  comtab[lead].comid = 5;
  comtab[lead].repeat = 0;
  EXPECT_EQ(findleadcom(-1, 8, 8, 0, 0, 0), lead);
  EXPECT_EQ(findleadcom(1, 8, 8, 0, 0, 0), -1);
}

TEST_F(Finders, FirstUnitsAndPresence) {
  putunit(2, 5, 1, SPY);
  putunit(2, 5, PL_TERRAIN, BODY);
  EXPECT_EQ(firstunitonsq(-1, 2, 5), -1);  // a spy and a wall are nobody's presence
  EXPECT_EQ(haspresence(1, 2, 5), 0);
  // Walls are not returned even when their own owner is asked for.
  EXPECT_EQ(firstownunitonsq(PL_TERRAIN, 2, 5), -1);
  const int32_t spy = firstownunitonsq(1, 2, 5);
  EXPECT_GE(spy, 0);
  const int32_t u = putunit(2, 5, 1, BODY);
  EXPECT_EQ(firstunitonsq(-1, 2, 5), u);
  EXPECT_EQ(firstunitonsq(1, 2, 5), u);
  EXPECT_EQ(firstunitonsq(2, 2, 5), -1);
  EXPECT_EQ(haspresence(1, 2, 5), 1);
  // The spy was placed first, so it stays the first own unit although a fighting unit has joined
  // it; firstunitonsq skips it and gives u.
  EXPECT_EQ(firstownunitonsq(1, 2, 5), spy);
}

TEST_F(Finders, SeeingAnyUnit) {
  const int32_t u = putunit(9, 9, 1, BODY);
  EXPECT_EQ(canseeanyunit(2, 9, 9), 1);  // a unit that does not hide is seen
  montab[BODY].spec = SPEC_INVISIBLE;
  EXPECT_EQ(canseeanyunit(2, 9, 9), 0);
  // A knowledge of 3 lets player 2 see the hidden unit. It reveals units but does not invent them:
  // after the kill the answer is 0 again.
  squares[9][9].known[2] = 3;
  EXPECT_EQ(canseeanyunit(2, 9, 9), 1);
  EXPECT_EQ(canseeanyunit(2, -1, 9), 0);
  killunit(u);
  EXPECT_EQ(canseeanyunit(2, 9, 9), 0);
}

TEST_F(Finders, TheUnitShownForAnArmy) {
  const int32_t c = putcom(10, 10, 1, BODY);
  const int32_t own = comtab[c].unr;
  putunit(10, 10, 1, BODY, c);
  const int32_t subc = putcom(10, 10, 1, MAGE);
  setunitfol(comtab[subc].unr, c);
  // The leader 11,100, the mage under it 1,100 + 1,000 x 2, the troop 100.
  EXPECT_EQ(armyshownunit(-1, c, 10, 10), own);
  EXPECT_EQ(armyshownunit(1, c, 10, 10), own);
  // A stranger that cannot see the leader sees the best it can see.
  montab[BODY].spec = SPEC_INVISIBLE;
  // The leader and the troop share the BODY row, so one write hides both. The mage, worth 1,100 +
  // 2,000 = 3,100, is the best that is left.
  EXPECT_EQ(armyshownunit(2, c, 10, 10), comtab[subc].unr);
  montab[MAGE].spec = SPEC_INVISIBLE;
  EXPECT_EQ(armyshownunit(2, c, 10, 10), -1);  // it sees none of the army
  EXPECT_EQ(armyshownunit(1, c, 10, 10), own);  // the owner sees its own
  // The square's knowledge overrides the hiding, so the leader with 11,100 wins again for the
  // stranger.
  squares[10][10].known[2] = 3;
  EXPECT_EQ(armyshownunit(2, c, 10, 10), own);
  EXPECT_EQ(armyshownunit(-1, -1, 10, 10), -1);
}

TEST_F(Finders, TheNearestTaggedMonster) {
  const int32_t a = putunit(5, 5, 24, BODY);
  const int32_t b = putunit(8, 9, 24, BODY);
  const int32_t far = putunit(planes[2].x0 + 1, 1, 24, BODY);
  setmonability(BODY, 800, 3);
  // The axis distances are added. From (7,7), a is 2 + 2 = 4 away and b is 1 + 2 = 3; from (6,7),
  // a is 1 + 2 = 3 away and b is 2 + 2 = 4, so the answer changes.
  EXPECT_EQ(nearestmontag(-1, 7, 7, 1, 5), b);  // 3 against 4 by the axis distances
  EXPECT_EQ(nearestmontag(-1, 6, 7, 1, 5), a);  // 3 and 3: the lower number
  // The first argument limits the search to plane 2, where the far unit is the only candidate
  // however near the others are.
  EXPECT_EQ(nearestmontag(2, 7, 7, 1, 5), far);
  // The last two arguments are the range for the ability's value. The 3 set above lies within 1 to
  // 5 but below 4.
  EXPECT_EQ(nearestmontag(-1, 7, 7, 4, 5), -1);
}

TEST_F(Finders, CountsByTemplateOwnerAndPlace) {
  putunit(3, 3, 0, BODY);
  putunit(3, 3, 5, BODY);
  putunit(3, 4, 24, BODY);
  putunit(planes[2].x0 + 2, 2, 24, BODY);
  const int32_t dead = putunit(3, 3, 6, BODY);
  // Writing hp directly leaves the record on its square, so the counts have to test for life
  // themselves.
  unittab[dead].hp = 0;
  putunit(3, 3, 0, OTHER);
  // Owner -1 takes every owner, while -2 leaves out player 24: of the four living bodies, the two
  // belonging to players 0 and 5 remain.
  const struct {
    int32_t x, y, mnr, owner, count, first;
  } cases[] = {
      {3, 3, BODY, -1, 2, 0}, {3, 3, -1, -1, 3, 0}, {-1, -1, BODY, -1, 4, 0},
      {-1, -1, BODY, -2, 2, 0}, {-1, -1, BODY, 24, 2, 24}, {3, 3, BODY, 5, 1, 5}, {3, 5, -1, -1, 0, -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " mnr " << c.mnr << " owner " << c.owner);
    // The 99 is a value no row expects, so an untouched lastfoundowner would show. Even a count of
    // 0 has to write it, as -1.
    lastfoundowner = 99;
    EXPECT_EQ(countmonunits(c.x, c.y, c.mnr, c.owner), c.count);
    EXPECT_EQ(lastfoundowner, c.first);
  }
  // Column 3 with any y holds two living bodies at (3,3) and one at (3,4). This count ignores
  // case, unlike countnamedonplane below.
  EXPECT_EQ(countmonstersat(-1, 3, -1, "test body"), 3);
  EXPECT_EQ(countmonstersat(0, -1, -1, ""), 2);
  EXPECT_EQ(countnamedonplane(0, "Test Body"), 3);
  EXPECT_EQ(countnamedonplane(2, "Test Body"), 1);
  EXPECT_EQ(lastfoundowner, 24);
  EXPECT_EQ(countnamedonplane(0, "test body"), 0);  // exact names
  EXPECT_EQ(countplayermonsters(24, "Test Body"), 2);
  EXPECT_EQ(countplayermonsters(-1, "Test Other"), 1);
  EXPECT_EQ(lastfoundowner, 0);
  // PLANES_MAIN takes in planes 0 and 2 alike, hence 3 + 1 = 4.
  EXPECT_EQ(countownednamed(-1, PLANES_MAIN, "Test Body"), 4);
  EXPECT_EQ(countownednamed(-1, 2, "Test Body"), 1);
  EXPECT_EQ(countownednamed(24, -1, "Test Body"), 2);
}

TEST_F(Finders, PlayerThirtyOneOwnsNothingCounted) {
  putunit(1, 1, PL_TERRAIN, BODY);
  putunit(1, 1, 2, BODY);
  // The two counters differ on purpose: with any owner asked for, this one passes over the terrain
  // player's unit and countmonunits includes it.
  EXPECT_EQ(countownednamed(-1, -1, "Test Body"), 1);
  EXPECT_EQ(countmonunits(1, 1, BODY, -1), 2);
}

TEST_F(Finders, FollowersAndMovementCounts) {
  const int32_t c = putcom(2, 2, 0, BODY);
  putunit(2, 2, 0, BODY, c);
  putunit(2, 2, 0, OTHER, c);
  putunit(2, 2, 0, BODY);
  EXPECT_EQ(countnamedfollowers(c, "Test Body"), 1);  // its own unit is not a follower
  montab[OTHER].move = MV_SEMISTUPID | MV_FAST;
  montab[BODY].move = MV_FAST;
  EXPECT_EQ(countunitsbymove(-1, -1, -1, MV_FAST), 4);
  EXPECT_EQ(countunitsbymove(0, 2, 2, MV_SEMISTUPID), 0);  // only while they follow nobody
  // A unit must have every flag of the mask, which leaves out the bodies. With the second flag in
  // the mask the follower counts, so the rule about following nobody does not apply to this mask.
  EXPECT_EQ(countunitsbymove(0, 2, 2, MV_SEMISTUPID | MV_FAST), 1);
  putunit(2, 2, 0, OTHER);
  EXPECT_EQ(countunitsbymove(0, 2, 2, MV_SEMISTUPID), 1);
  EXPECT_EQ(countunitsbymove(1, -1, -1, MV_FAST), 0);
}

TEST_F(Finders, SquareAbilities) {
  const int32_t ID = 160;
  putunit(7, 7, 0, BODY);
  putunit(7, 7, 1, OTHER);
  // Summing gives 3 + 5 = 8 or -3 - 5 = -8. Without it the best value counts from 0, so two
  // negative abilities give 0. Player 0 owns just the body, hence 3 instead of 5.
  const struct {
    int32_t body, other, player, summed, result;
  } cases[] = {
      {3, 5, -1, 1, 8}, {3, 5, -1, 0, 5}, {3, 5, 0, 0, 3}, {-3, -5, -1, 0, 0},
      {-3, -5, -1, 1, -8}, {0, 0, -1, 1, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.body << " " << c.other << " summed " << c.summed);
    setmonability(BODY, ID, c.body);
    setmonability(OTHER, ID, c.other);
    EXPECT_EQ(sqability(c.player, 7, 7, ID, c.summed), c.result);
  }
  EXPECT_EQ(sqability(-1, 8, 7, ID, 1), 0);
  EXPECT_EQ(sqability(-1, -1, 7, ID, 1), 0);
}

TEST_F(Finders, RandomPicksDrawOnceAmongSeveral) {
  const int32_t a = putunit(4, 6, 0, BODY);
  EXPECT_EQ(draws([&] { EXPECT_EQ(randomunitonsq(4, 6, 0, 0, 0), a); }), 0);
  const int32_t b = putunit(4, 6, 0, OTHER);
  int32_t got = -1;
  // Two candidates cost exactly one draw. A change in the number of draws would shift every later
  // random result.
  EXPECT_EQ(draws([&] { got = randomunitonsq(4, 6, 0, 0, 0); }), 1);
  EXPECT_TRUE(got == a || got == b);
  setmonability(OTHER, 160, 4);
  // With an ability given, a unit must have a value from 3 to 5; OTHER has 4 and the body has
  // none.
  EXPECT_EQ(randomunitonsq(4, 6, 160, 3, 5), b);
  EXPECT_EQ(randomunitonsq(4, 7, 0, 0, 0), -1);
  EXPECT_EQ(randomunitonsq(-4, 7, 0, 0, 0), -1);
  EXPECT_EQ(randomnamedunit(-1, -1, -1, "Test Other"), b);
  EXPECT_EQ(randomnamedunit(0, 4, 6, "Test Other"), b);
  EXPECT_EQ(randomnamedunit(1, 4, 6, ""), -1);  // player 1 does not pass the gate
  unittab[b].flags = UST_CURSED;
  montab[OTHER].spec = SPEC_UNDEAD;
  // Both the curse on the unit and the spec of its template must match. A mask of 0 asks for
  // nothing, as the last call shows.
  EXPECT_EQ(randomunitwithflags(-1, -1, -1, -1, UST_CURSED, SPEC_UNDEAD), b);
  EXPECT_EQ(randomunitwithflags(0, 4, 6, BODY, UST_CURSED, 0), -1);
  EXPECT_EQ(randomunitwithflags(0, 4, 6, OTHER, 0, 0), b);
}

TEST_F(Finders, ARandomMirrorFollower) {
  const int32_t c = putcom(3, 8, 0, BODY);
  const int32_t f = putunit(3, 8, 0, OTHER, c);
  putunit(3, 8, 0, BODY, c);
  setmonability(OTHER, 85, 2);
  EXPECT_EQ(randomfollowerinrange(c, 1, 3), f);
  EXPECT_EQ(randomfollowerinrange(c, 3, 3), -1);
  // The range of 0 to 9 would accept nearly anything, so the refusal comes from the commander
  // number.
  EXPECT_EQ(randomfollowerinrange(comlast + 1, 0, 9), -1);
}

TEST_F(Finders, ArmiesPayTheirMovesInHalfSteps) {
  const int32_t c = putcom(5, 5, 0, BODY);
  const int32_t own = comtab[c].unr;
  const int32_t walker = putunit(5, 5, 0, BODY, c);
  const int32_t boat = putunit(5, 5, 0, SHIP, c);
  // Three half steps cost a walker one point, and the odd half is kept in BONUS_HALFSTEP. The next
  // charge of 1 completes it: 3 + 1 = 4 halves, or 2 points. The boat pays 3 and then 1 in full.
  spendarmymoves(c, 3);
  EXPECT_EQ(unittab[own].apused, 1);
  EXPECT_TRUE(unittab[own].flags2 & BONUS_HALFSTEP);
  EXPECT_EQ(unittab[walker].apused, 1);
  EXPECT_EQ(unittab[boat].apused, 3);
  spendarmymoves(c, 1);
  EXPECT_EQ(unittab[own].apused, 2);
  EXPECT_FALSE(unittab[own].flags2 & BONUS_HALFSTEP);
  spendarmymoves(c, -2);  // nothing for walkers
  EXPECT_EQ(unittab[own].apused, 2);
  // A negative charge gives nothing back to a ship that merely follows, so it stays at 3 + 1 = 4.
  // A ship that commands does get points back, as the next test shows.
  EXPECT_EQ(unittab[boat].apused, 4);
}

TEST_F(Finders, AShipCommanderPaysAtOnce) {
  const int32_t c = putcom(5, 5, 0, SHIP);
  const int32_t crew = putunit(5, 5, 0, BODY, c);
  spendarmymoves(c, 3);
  EXPECT_EQ(unittab[comtab[c].unr].apused, 3);
  EXPECT_EQ(unittab[crew].apused, 1);
  spendarmymoves(c, -5);
  // The refund would give 3 - 5 = -2, which is cut off at 0. The crew keeps its 1.
  EXPECT_EQ(unittab[comtab[c].unr].apused, 0);  // never below 0
  EXPECT_EQ(unittab[crew].apused, 1);
  // Nothing is checked after these two calls: numbers outside the commander table simply have to
  // return.
  spendarmymoves(-1, 3);
  spendarmymoves(comlast + 1, 3);
}

TEST_F(Finders, ChargesInvalidateTheArmyCache) {
  const int32_t c = putcom(5, 5, 0, BODY);
  comtab[c].aplcache = 3;
  addcomapused(c, 0, 1);
  EXPECT_EQ(comtab[c].aplcache, APLNOTCACHED);
  comtab[c].aplcache = 3;
  useupapsq(0, 5, 5);
  EXPECT_EQ(comtab[c].aplcache, APLNOTCACHED);
  // The unit had used 1 point; using up raises it to the full allowance of 3 instead of adding 3.
  EXPECT_EQ(unittab[comtab[c].unr].apused, 3);
}

TEST_F(Finders, AddingAndUsingUpActionPoints) {
  const int32_t c = putcom(6, 2, 0, BODY);
  const int32_t own = comtab[c].unr;
  const int32_t f = putunit(6, 2, 0, BODY, c);
  const int32_t stranger = putunit(6, 2, 1, BODY);
  addcomapused(c, 0, 2);
  EXPECT_EQ(unittab[own].apused, 2);
  EXPECT_EQ(unittab[f].apused, 0);
  // The second argument extends the charge to the followers. Here 2 - 3 and 0 - 3 both stop at 0.
  addcomapused(c, 1, -3);
  EXPECT_EQ(unittab[own].apused, 0);
  EXPECT_EQ(unittab[f].apused, 0);
  unittab[f].apused = 5;
  montab[BODY].move = MV_FAST;
  useupapsq(0, 6, 2);
  // MV_FAST raises the allowance from 3 to 4, so the leader goes to 4 while the follower, already
  // at 5, keeps its value.
  EXPECT_EQ(unittab[own].apused, 4);
  EXPECT_EQ(unittab[f].apused, 5);  // never lowered
  EXPECT_EQ(unittab[stranger].apused, 0);
  useupapsq(-1, 6, 2);
  EXPECT_EQ(unittab[stranger].apused, 4);
}

TEST_F(FindersDeath, AFollowerOfNoCommanderIsFatal) {
  const int32_t c = putcom(5, 5, 0, BODY);
  const int32_t u = putunit(5, 5, 0, BODY);
  // MAXCOMS is the first number past the commander table. The unit is not in c's army, yet
  // charging c still has to stop the program on its link.
  setunitfol(u, MAXCOMS);
  EXPECT_DEATH(spendarmymoves(c, 2), "gfol");
  EXPECT_DEATH(addcomapused(c, 1, 2), "gfol");
}

TEST_F(Finders, KillingEverythingOnASquare) {
  putunit(1, 2, 0, BODY);
  putunit(1, 2, 3, BODY);
  const int32_t other = putunit(1, 3, 0, BODY);
  killallonsq(1, 2);
  // Units of both owners are gone, and the square's count and defender are cleared with them, so
  // no stale number points at a dead unit.
  EXPECT_EQ(squnits[1][2], 0);
  EXPECT_EQ(squares[1][2].defender, -1);
  EXPECT_EQ(countmonunits(-1, -1, BODY, -1), 1);
  EXPECT_GT(unittab[other].hp, 0);
  killallonsq(-1, 3);
}
