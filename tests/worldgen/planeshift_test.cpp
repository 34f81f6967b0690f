/*
 * Checks moving an army, or all monsters of one name, to the like-placed squares of another plane.
 * The fixture adds three plain templates, one flying and one with an ability, so that requirements
 * can sort followers. Tests place units through fixture helpers, make one shift, then compare
 * positions in unittab with the per-square counts in squnits, which have to agree. The monster
 * tests swap the fixture's world for one in which Hades is as large as the main world.
 */
#include "worldgen/planeshift.h"

#include <gtest/gtest.h>

#include "support/unitfixture.h"
#include "support/worldfixture.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/squareunits.h"
#include "world/terrain.h"
#include "worldgen/planes.h"
#include "worldgen/worldterrains.h"

namespace {

constexpr int32_t WALKER = 1900;
constexpr int32_t FLYER = 1901;
constexpr int32_t SHIFTER = 1902;
constexpr int32_t FX_PLANESHIFT = 100;

// Plane 0 and plane 2 are both 40 x 30: the same relative square.
constexpr int32_t SKY_X0 = 60;

class Planeshift : public unitworld {
 protected:
  void SetUp() override {
    unitworld::SetUp();
    // The highest of the three numbers, so that WALKER and FLYER fall within the template table as
    // well.
    monlast = SHIFTER;
    plaintemplate(WALKER, "Test Walker");
    plaintemplate(FLYER, "Test Flyer");
    montab[FLYER].move |= MV_FLYING;
    plaintemplate(SHIFTER, "Test Shifter");
    setmonability(SHIFTER, FX_PLANESHIFT, 1);
  }
};

// Scans the unit table instead of reading squnits, so it also finds units that a wrong square
// count would hide. Dead units do not count.
int32_t unitcount(int32_t x, int32_t y) {
  int32_t n = 0;
  for (int32_t u = 0; u <= unitlast; u++) n += unittab[u].hp > 0 && unittab[u].x == x && unittab[u].y == y;
  return n;
}

// A main world and Hades of the same size, with small planes between.
void makehadesworld() {
  // Equal sizes for the first and last plane keep the relative square unchanged: a unit at hx + 6,
  // 7 in Hades arrives at 6, 7.
  makeworld({{20, 20, TERR_PLAIN},
             {10, 10, TERR_PLAIN},
             {10, 10, TERR_PLAIN},
             {10, 10, TERR_PLAIN},
             {10, 10, TERR_PLAIN},
             {20, 20, TERR_PLAIN}});
}

}  // namespace

TEST_F(Planeshift, ArmyArrivesOnTheSameRelativeSquares) {
  const int32_t c = putcom(10, 12, 0, WALKER);
  const int32_t a = putunit(10, 12, 0, FLYER, c);
  // Keeps its own offset: it lands at SKY_X0 + 11, one square east of its commander, and is not
  // gathered onto the commander's square.
  const int32_t b = putunit(11, 12, 0, WALKER, c);  // a follower standing elsewhere
  const int32_t stranger = putunit(10, 12, 0, WALKER);
  planeshiftcom(c, PLANE_SKY, 0, 0, 0);
  const int32_t cu = comtab[c].unr;
  EXPECT_EQ(unittab[cu].x, SKY_X0 + 10);
  EXPECT_EQ(unittab[cu].y, 12);
  EXPECT_EQ(unittab[a].x, SKY_X0 + 10);
  EXPECT_EQ(unittab[b].x, SKY_X0 + 11);
  EXPECT_EQ(unittab[b].y, 12);
  EXPECT_EQ(unittab[stranger].x, 10);  // not of the army
  // The stranger alone is left here; the commander and the flyer make the 2 on the arrival square.
  EXPECT_EQ(squnits[10][12], 1);
  EXPECT_EQ(squnits[SKY_X0 + 10][12], 2);
  EXPECT_EQ(squnits[SKY_X0 + 11][12], 1);
  EXPECT_EQ(planeshiftquiet, 0);
  // The owner looks around the arrival.
  EXPECT_GE(squares[SKY_X0 + 10][12].known[0], 2);
}

TEST_F(Planeshift, FollowersLackingARequirementStayBehind) {
  const struct {
    const char *what;
    int32_t ability;
    uint64_t mtreq, benreq;
    int32_t goes;  // the template that goes along
  } cases[] = {
      {"flying", 0, MV_FLYING, 0, FLYER},
      {"ability", FX_PLANESHIFT, 0, 0, SHIFTER},
  };
  for (const auto &cs : cases) {
    SCOPED_TRACE(cs.what);
    // Builds the world anew for each case, so that the army shifted by the case before is not in
    // the way.
    SetUp();
    const int32_t c = putcom(5, 5, 1, WALKER);
    const int32_t units[3] = {putunit(5, 5, 1, WALKER, c), putunit(5, 5, 1, FLYER, c), putunit(5, 5, 1, SHIFTER, c)};
    planeshiftcom(c, PLANE_SKY, cs.ability, cs.mtreq, cs.benreq);
    EXPECT_EQ(unittab[comtab[c].unr].x, SKY_X0 + 5);  // the commander always goes
    for (const int32_t u : units) {
      const bool goes = unittab[u].mnr == cs.goes;
      EXPECT_EQ(unittab[u].x, goes ? SKY_X0 + 5 : 5) << unittab[u].mnr;
      // A follower left behind loses its commander but stays alive on its old square.
      EXPECT_EQ(unittab[u].fol, goes ? c : FOL_NONE) << unittab[u].mnr;
      EXPECT_GT(unittab[u].hp, 0);
    }
  }
}

// Each bit of the mask is needed: the unit with BONUS_ETHEREAL alone stays behind, as one matching
// bit is not enough.
TEST_F(Planeshift, SecondStatusRequirement) {
  const int32_t c = putcom(5, 5, 1, WALKER);
  const int32_t blessed = putunit(5, 5, 1, WALKER, c), plain = putunit(5, 5, 1, WALKER, c);
  unittab[blessed].flags2 |= BONUS_WINDGUIDE | BONUS_ETHEREAL;
  unittab[plain].flags2 |= BONUS_ETHEREAL;
  planeshiftcom(c, PLANE_SKY, 0, 0, BONUS_WINDGUIDE | BONUS_ETHEREAL);
  EXPECT_EQ(unittab[blessed].x, SKY_X0 + 5);
  EXPECT_EQ(unittab[plain].x, 5);
  EXPECT_EQ(unittab[plain].fol, FOL_NONE);
}

// Relative square 38, 28 does not exist on a plane of 20 x 20, so the arrival is pulled in to at
// most 15, 15, five short of the size. The x bound adds x0 because the planes lie side by side
// along x.
TEST_F(Planeshift, SmallerPlanesKeepArrivalsOffTheirEdges) {
  const int32_t c = putcom(38, 28, 0, WALKER);
  planeshiftcom(c, PLANE_CELESTIAL, 0, 0, 0);
  const unit &u = unittab[comtab[c].unr];
  EXPECT_EQ(getplane(u.x, u.y), PLANE_CELESTIAL);
  EXPECT_LE(u.x, planes[PLANE_CELESTIAL].x0 + 20 - 5);
  EXPECT_LE(u.y, 20 - 5);
}

TEST_F(Planeshift, NothingForBadCommanders) {
  const int32_t c = putcom(5, 5, 0, WALKER);
  const int32_t f = putunit(5, 5, 0, WALKER, c);
  planeshiftcom(-1, PLANE_SKY, 0, 0, 0);
  planeshiftcom(comlast + 1, PLANE_SKY, 0, 0, 0);
  planeshiftcom(c, -1, 0, 0, 0);
  EXPECT_EQ(unittab[f].x, 5);
  // With the commander dead the call stops before it touches the army, so the follower keeps its
  // fol. That differs from a follower who fails a requirement and is set free.
  unittab[comtab[c].unr].hp = 0;  // a dead commander
  planeshiftcom(c, PLANE_SKY, 0, 0, 0);
  EXPECT_EQ(unittab[f].x, 5);
  EXPECT_EQ(unittab[f].fol, c);
}

TEST_F(Planeshift, SpiritsLeaveHadesAndDoubleOnArrival) {
  const int32_t spirit = tmpl("Dispossessed Spirit");
  makehadesworld();
  const int32_t hx = planes[PLANE_HADES].x0;
  const int32_t a = putunit(hx + 6, 7, PL_HADES, spirit), b = putunit(hx + 6, 7, PL_HADES, spirit);
  // Stands among the spirits but has another template, so the name has to keep it in Hades.
  const int32_t other = putunit(hx + 6, 7, PL_HADES, WALKER);
  planeshiftmonsters(100, 100, "Dispossessed Spirit");
  EXPECT_EQ(unittab[a].x, 6);
  EXPECT_EQ(unittab[b].x, 6);
  EXPECT_EQ(unittab[other].x, hx + 6);
  EXPECT_EQ(unitcount(6, 7), 4);  // two crossed, two more arrived
  // The companions have no known unit numbers, so every unit on the arrival square is checked for
  // owner and template.
  for (int32_t u = 0; u <= unitlast; u++)
    if (unittab[u].x == 6 && unittab[u].y == 7) {
      EXPECT_EQ(unittab[u].owner, PL_HADES);
      EXPECT_STREQ(montab[unittab[u].mnr].name, "Dispossessed Spirit");
    }
  EXPECT_EQ(squnits[hx + 6][7], 1);
}

// At the month's end the squares' units are indexed; the spirits that cross
// are indexed where they arrive and counted there with their companions.
TEST_F(Planeshift, SpiritsCrossingWhileTheUnitsAreIndexedAreCountedWhereTheyArrive) {
  const int32_t spirit = tmpl("Dispossessed Spirit");
  makehadesworld();
  const int32_t hx = planes[PLANE_HADES].x0;
  putunit(hx + 6, 7, PL_HADES, spirit);
  putunit(hx + 6, 7, PL_HADES, spirit);
  // Started after the units are placed, so the crossing itself is the change that the running
  // index has to follow.
  startliveindex();
  planeshiftmonsters(100, 100, "Dispossessed Spirit");
  EXPECT_TRUE(liveindexagrees());
  // Two spirits and two companions, each counted once. A companion missed by the index, or a
  // spirit counted twice, would show here.
  EXPECT_EQ(squnits[6][7], 4);
  EXPECT_EQ(squnits[hx + 6][7], 0);
  stopliveindex();
}

// The army arrives as any army entering a square does: an empty village
// where it lands is its owner's at once.
TEST_F(Planeshift, AnArmyArrivingTakesTheEmptySquareItLandsOn) {
  squares[SKY_X0 + 10][12].terrain = TERR_VILLAGE;
  squares[SKY_X0 + 10][12].owner = PL_INDEPENDENTS;
  const int32_t c = putcom(10, 12, 0, WALKER);
  putunit(10, 12, 0, WALKER, c);
  planeshiftcom(c, PLANE_SKY, 0, 0, 0);
  EXPECT_EQ(squares[SKY_X0 + 10][12].owner, 0);
  EXPECT_EQ(squares[SKY_X0 + 10][12].defender, 0);
}

TEST_F(Planeshift, NoSquareChanceMovesNothingButDrawsPerSquare) {
  const int32_t spirit = tmpl("Dispossessed Spirit");
  makehadesworld();
  const int32_t hx = planes[PLANE_HADES].x0;
  const int32_t a = putunit(hx + 3, 3, PL_HADES, spirit);
  // Taken after the world and the unit are set up, so that draws made there are not counted.
  const randstate s = rndstate();
  planeshiftmonsters(0, 100, "Dispossessed Spirit");
  // One draw for each square of a 20 x 20 plane, though a single square holds a spirit. Skipping
  // empty squares would shift all random numbers drawn afterwards.
  EXPECT_EQ(drawssince(s), 20 * 20);
  EXPECT_EQ(unittab[a].x, hx + 3);
}
