// Whether a commander may move, whether its army may enter a square, and
// what entering costs in thousandths of an action point.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "moveworld.h"
#include "movement/movecheck.h"
#include "movement/pathfind.h"
#include "runtime/rng.h"
#include "support/worldfixture.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "worldgen/planes.h"

using Movecheck = moveworld;
using MovecheckDeath = moveworld;

namespace {

// These are row numbers of terraintab, which two of the tests edit through the same names to
// imitate a mod. They are int16_t to match the terrain field of the cases and the argument of
// paint.
constexpr int16_t FOREST = 2, ANCIENTFOREST = 4, MOUNTAINS = 12, SEA = 27, BRIDGE = 48, IMPASSABLE = 71,
                  TUNDRA = 44, PORT = 79, LABYRINTH = 100, SWAMP = 107, FROZENRIVER = 75;
constexpr uint64_t FLY = MV_FLYING, FLOAT = MV_FLOAT;

struct entrycase {
  const char *what;
  uint64_t move;
  int16_t terrain;
  bool snowy;
  // Handed unchanged to mayentersquare as its last argument. A tunneller at a cave wall pays 5000
  // for 1 and for -1 but is refused for 0, while a plain walker is refused for 0 and gets 1000 for
  // -1.
  int32_t tunnel;
  bool diagonal;
  // The expected answer: 99999 is a refusal, and the last digits hold markers on top of whole
  // points, so 4004 is four points plus the void's marker of 4.
  int32_t cost;
};

// The cost for a lone commander on (5, 5) of plane 0 entering the square
// east of it (or south-east), painted and snowed as the case says.
int32_t entrycost(const entrycase &c) {
  // The commander stands on (5, 5), so y = 5 gives a straight step and y = 6 a diagonal one, which
  // is what decides whether a wall can be dug.
  const int32_t x = 6, y = c.diagonal ? 6 : 5;
  paint(x, y, 1, 1, c.terrain);
  // Written for both values of the flag, so that a row never relies on the ground that an earlier
  // row left on the same square.
  squares[x][y].ground = c.snowy ? GR_SNOW : GR_GRASS;
  return mayentersquare(mover(5, 5, c.move), x, y, c.tunnel);
}

}  // namespace

TEST_F(Movecheck, EntryCostsByMoveTypeAndTerrain) {
  // Several rows show how discounts add up. Mountains cost three points, MV_HUGE and MV_MOUNTAIN
  // each take one off and snow adds one, so a huge mountain walker in snow pays 3 - 1 - 1 + 1 = 2
  // points, written 2000. A change to one rule therefore tends to move several rows at once.
  const entrycase cases[] = {
      // Walking: the terrain's points, one more in snow.
      {"walk plain", 0, TERR_PLAIN, false, 0, false, 1000},
      {"walk plain snowy", 0, TERR_PLAIN, true, 0, false, 2000},
      {"walk forest", 0, FOREST, false, 0, false, 2000},
      {"walk forest snowy", 0, FOREST, true, 0, false, 3000},
      {"walk mountains", 0, MOUNTAINS, false, 0, false, 3000},
      {"walk mountains snowy", 0, MOUNTAINS, true, 0, false, 4000},
      {"walk swamp snowy", 0, SWAMP, true, 0, false, 4000},
      {"walk desert snowy", 0, TERR_DESERT, true, 0, false, 2000},
      {"walk tundra snowy (no snow penalty)", 0, TUNDRA, true, 0, false, 2000},
      {"walk frozen river snowy (early return, no marker)", 0, FROZENRIVER, true, 0, false, 1000},
      {"walk sea", 0, SEA, false, 0, false, 99999},
      {"walk void (marker)", 0, TERR_VOID, false, 0, false, 4004},
      {"walk sky from land", 0, TERR_SKY, false, 0, false, 99999},
      {"walk labyrinth", 0, LABYRINTH, true, 0, false, 9000},
      // Flying: one point, two where flying is hard; water and void as land.
      {"fly plain snowy", FLY, TERR_PLAIN, true, 0, false, 1000},
      {"fly forest", FLY, FOREST, false, 0, false, 1000},
      {"fly ancient forest", FLY, ANCIENTFOREST, false, 0, false, 2000},
      {"fly mountains", FLY, MOUNTAINS, true, 0, false, 2000},
      {"fly sea", FLY, SEA, false, 0, false, 1000},
      {"fly river (no marker)", FLY, TERR_RIVER, false, 0, false, 1000},
      {"fly void", FLY, TERR_VOID, false, 0, false, 1004},
      {"fly sky", FLY, TERR_SKY, false, 0, false, 1000},
      {"fly labyrinth", FLY, LABYRINTH, false, 0, false, 9000},
      // Floating: two points over mountains too.
      {"float forest", FLOAT, FOREST, false, 0, false, 1000},
      {"float ancient forest", FLOAT, ANCIENTFOREST, false, 0, false, 2000},
      {"float mountains", FLOAT, MOUNTAINS, false, 0, false, 2000},
      {"float swamp snowy", FLOAT, SWAMP, true, 0, false, 1000},
      {"teleport mountains", MV_TELEPORT, MOUNTAINS, true, 0, false, 1000},
      {"teleport sea", MV_TELEPORT, SEA, false, 0, false, 99999},
      // Swamp, mountain, snow and huge walkers.
      {"swamp walker swamp", MV_SWAMP, SWAMP, false, 0, false, 1000},
      {"swamp walker swamp snowy", MV_SWAMP, SWAMP, true, 0, false, 2000},
      {"swamp walker forest", MV_SWAMP, FOREST, false, 0, false, 2000},
      {"mountain walker mountains", MV_MOUNTAIN, MOUNTAINS, false, 0, false, 2000},
      {"mountain walker mountains snowy", MV_MOUNTAIN, MOUNTAINS, true, 0, false, 3000},
      {"mountain walker forest snowy", MV_MOUNTAIN, FOREST, true, 0, false, 3000},
      {"mountain and snow walker mountains snowy", MV_MOUNTAIN | MV_SNOW, MOUNTAINS, true, 0, false, 2000},
      {"snow walker mountains snowy", MV_SNOW, MOUNTAINS, true, 0, false, 3000},
      {"snow walker plain snowy", MV_SNOW, TERR_PLAIN, true, 0, false, 1000},
      {"huge mountains", MV_HUGE, MOUNTAINS, false, 0, false, 2000},
      {"huge mountains snowy", MV_HUGE, MOUNTAINS, true, 0, false, 3000},
      {"huge desert", MV_HUGE, TERR_DESERT, false, 0, false, 1000},
      {"huge plain snowy", MV_HUGE, TERR_PLAIN, true, 0, false, 1000},
      {"huge mountain walker mountains", MV_HUGE | MV_MOUNTAIN, MOUNTAINS, false, 0, false, 1000},
      {"huge mountain walker mountains snowy", MV_HUGE | MV_MOUNTAIN, MOUNTAINS, true, 0, false, 2000},
      {"desert walker desert", MV_DESERT, TERR_DESERT, false, 0, false, 1000},
      {"desert walker plain snowy", MV_DESERT, TERR_PLAIN, true, 0, false, 2000},
      {"swimmer river", MV_WATER, TERR_RIVER, false, 0, false, 2000},
      // Walls: dug straight ahead, passed, or priced as the flag says.
      {"walker cave wall", 0, TERR_CAVEWALL, false, 0, false, 99999},
      {"walker cave wall, tunnel unknown", 0, TERR_CAVEWALL, false, -1, false, 1000},
      {"walker impassable mountains", 0, IMPASSABLE, false, 0, false, 99999},
      {"tunneller cave wall", MV_TUNNEL, TERR_CAVEWALL, false, 1, false, 5000},
      {"tunneller cave wall, tunnel asked", MV_TUNNEL, TERR_CAVEWALL, false, -1, false, 5000},
      {"tunneller moist cave wall", MV_TUNNEL, TERR_MOISTCAVEWALL, false, 1, false, 5000},
      {"tunneller cave wall, not digging", MV_TUNNEL, TERR_CAVEWALL, false, 0, false, 99999},
      {"tunneller cave wall diagonal", MV_TUNNEL, TERR_CAVEWALL, false, 1, true, 99999},
      {"wall passer cave wall", MV_PASSWALL, TERR_CAVEWALL, false, 0, false, 3000},
      {"wall passer cave wall diagonal", MV_PASSWALL, TERR_CAVEWALL, false, 0, true, 3000},
      {"digging wall passer cave wall diagonal", MV_PASSWALL | MV_TUNNEL, TERR_CAVEWALL, false, 1, true, 3000},
  };
  for (const entrycase &c : cases) {
    SCOPED_TRACE(c.what);
    // EXPECT rather than ASSERT, so one wrong price does not hide the rows after it.
    EXPECT_EQ(entrycost(c), c.cost);
  }
}

TEST_F(Movecheck, ShipsSailRiversForOnePointAndLandOnlyInPorts) {
  const struct {
    const char *what;
    bool noland;
    int16_t terrain;
    int32_t cost;
  } cases[] = {
      {"ship river", false, TERR_RIVER, 1000},
      {"ship plain", false, TERR_PLAIN, 1000},
      {"sea-bound ship river", true, TERR_RIVER, 1000},
      {"sea-bound ship plain", true, TERR_PLAIN, 99999},
      {"sea-bound ship port", true, PORT, 1000},
      {"sea-bound ship bridge", true, BRIDGE, 1000},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const uint64_t bound = c.noland ? MV_NOLAND : 0;
    // The sea covers (4, 4) to (6, 6), both the start and the target. It has to be painted before
    // the target's own terrain, which would otherwise be overwritten.
    paint(4, 4, 3, 3, SEA);
    paint(6, 5, 1, 1, c.terrain);
    const int32_t cnr = mover(5, 5, MV_WATER | MV_SHIPMOVE | bound);
    // boat gives its template MV_WATER alone, so the sea-bound bit is added here to make the boat
    // agree with its commander. For the rows without it, bound is 0 and nothing changes.
    montab[unittab[boat(cnr)].mnr].move |= bound;
    EXPECT_EQ(mayentersquare(cnr, 6, 5, 0), c.cost);
  }
}

TEST_F(Movecheck, BoardingAndMeltingAddTheWaterMarker) {
  // A walker boards its owner's carrier on a river: the river's two points
  // and the marker of water entered by a non-swimmer.
  const int32_t cnr = mover(5, 5, 0);
  paint(6, 5, 1, 1, TERR_RIVER);
  // The control: without a carrier on the river the walker is refused, so the later price can only
  // come from boarding.
  EXPECT_EQ(mayentersquare(cnr, 6, 5, 0), 99999);
  const int32_t carrier = putunit(6, 5, 0, movetemplate(MV_WATER));
  // The ability belongs to the template, not to the unit. The carrier has a row of its own, so the
  // walker does not become a transport too.
  setmonability(unittab[carrier].mnr, FX_TRANSPORT, 2);
  // Two points for the river give 2000, and the marker 3 is added to the thousandths, where it
  // does not amount to another point.
  EXPECT_EQ(mayentersquare(cnr, 6, 5, 0), 2003);
  // Frozen rivers usually cost one point and return early; a mod that makes
  // them cost two shows the marker.
  paint(6, 5, 1, 1, FROZENRIVER);
  terraintab[FROZENRIVER].apcost = 2;
  EXPECT_EQ(mayentersquare(cnr, 6, 5, 0), 2003);
  // The contrast to the line before: a swimmer pays the same two points on the same square,
  // without the marker.
  EXPECT_EQ(mayentersquare(mover(5, 5, MV_WATER), 6, 5, 0), 2000);
}

TEST_F(Movecheck, StationaryBadAndSearchCachedCommanders) {
  EXPECT_EQ(mayentersquare(-1, 6, 5, 0), 1000);
  // This test has made no commander yet, so 5 stands for a number without an army. Like -1, it is
  // answered with the plain's one point, neither refused nor fatal.
  EXPECT_EQ(mayentersquare(5, 6, 5, 0), 1000);
  EXPECT_EQ(mayentersquare(mover(5, 5, MV_STATIONARY), 6, 5, 0), 99999);
  // The running search's cached move type stands for the army's.
  const int32_t cnr = mover(5, 5, 0);
  paint(6, 5, 1, 1, MOUNTAINS);
  // Both values are needed: waycachecom says whose search is running and waycachemt which move
  // type to price with. The walker then pays a flyer's 2000 for mountains in place of its own
  // 3000.
  waycachecom = cnr;
  waycachemt = static_cast<int64_t>(MV_FLYING);
  EXPECT_EQ(mayentersquare(cnr, 6, 5, 0), 2000);
  // So does its knowledge of a stationary army.
  waycachest = 1;
  EXPECT_EQ(mayentersquare(cnr, 6, 5, 0), 99999);
  waycachest = 0;
  // The caches are globals, so they go back to -1, their value when no search runs. The 3000
  // afterwards shows that the army's own move type is read again.
  waycachecom = -1;
  waycachemt = -1;
  EXPECT_EQ(mayentersquare(cnr, 6, 5, 0), 3000);
}

TEST_F(Movecheck, RefusalIsLoggedAtLevelThree) {
  const int32_t cnr = mover(5, 5, MV_SWAMP);
  paint(6, 5, 1, 1, SEA);
  // The hexadecimal number is the move type the refusal was judged by, here the lone commander's
  // single MV_SWAMP bit. The whole line is compared, newline included, so a change to the
  // message's wording fails here.
  EXPECT_EQ(logof(3, [&] { mayentersquare(cnr, 6, 5, 0); }), "mayentersquare 6,5 failed (mt 0x20)\n");
  EXPECT_EQ(logof(2, [&] { mayentersquare(cnr, 6, 5, 0); }), "");
}

TEST_F(MovecheckDeath, ACommanderWithoutTemplateIsFatal) {
  const int32_t cnr = mover(5, 5, 0);
  unittab[own(cnr)].mnr = -1;
  // EXPECT_DEATH makes the call in a child process and looks for the text in its error output, so
  // the test process itself goes on.
  EXPECT_DEATH(mayentersquare(cnr, 6, 5, 0), "isst");
}

// Striding through Hades: up to two points off, drawn 75 in 100 and then
// again 75 in 100; nothing is drawn elsewhere.
TEST_F(Movecheck, HadesStridersDrawTheirDiscount) {
  // Three columns into an eight-column plane, so that both the commander and the square east of it
  // lie in Hades.
  const int32_t hx = planex(PLANE_HADES) + 3;
  paint(hx + 1, 3, 1, 1, FOREST);
  const int32_t cnr = mover(hx, 3, 0);
  // In these tests this bit on the commander's own unit is what switches the discount on. Without
  // it the prices would be the ordinary ones.
  unittab[own(cnr)].flags2 |= bit(25);
  for (uint32_t seed = 1; seed <= 40; seed++) {
    SCOPED_TRACE(seed);
    for (const int16_t t : {TERR_PLAIN, FOREST}) {
      paint(hx + 1, 3, 1, 1, t);
      seedrnd(seed);
      // A copy of the generator, on which the expected draws are played through. The real
      // generator stays where seedrnd put it, so mayentersquare meets the same numbers.
      randstate s = rndstate();
      // The first draw is made in any case, so the count starts at 1. The comma expression below
      // counts the second draw just before making it. Draws of 90 and then 30 give d = 1000 and
      // draws = 2, while a first draw of 30 gives d = 2000 and draws = 1.
      int32_t d = 0, draws = 1;
      if (rndfrom(s, 100) < 75) d = 2000;
      else if (++draws, rndfrom(s, 100) < 75) d = 1000;
      const randstate before = rndstate();
      const int32_t full = t == FOREST ? 2000 : 1000;
      // The price stops at zero: a plain square with the full discount would be 1000 - 2000, and
      // counts as 0. A forest with the smaller one costs 2000 - 1000 = 1000.
      EXPECT_EQ(mayentersquare(cnr, hx + 1, 3, 0), std::max(full - d, 0));
      // The number of draws matters as much as the price, since one draw too many or too few
      // shifts every later result of the same generator.
      EXPECT_EQ(drawssince(before), draws);
    }
  }
  // The same commander on the main world draws nothing.
  const randstate before = rndstate();
  unittab[own(cnr)].x = 5;
  unittab[own(cnr)].y = 5;
  EXPECT_EQ(mayentersquare(cnr, 6, 5, 0), 1000);
  EXPECT_EQ(drawssince(before), 0);
}

TEST_F(Movecheck, WhereAnArmyMayGo) {
  // The Sky plane consists of Sky alone, so a step from here starts in the sky as well. The single
  // Sky square painted at (2, 3) is entered from land instead, and there a walker is refused.
  const int32_t skyx = planex(PLANE_SKY) + 3;
  struct entercase {
    const char *what;
    uint64_t move;
    int32_t fromx, fromy, x, y;
    // With 1, walls are tested on diagonal steps alone, so the straight step into the wall from
    // (10, 2) is let through while the diagonal one from (9, 2) is not.
    int32_t diagonalonly;
    int32_t expected;
  };
  paint(8, 8, 2, 1, SEA);  // (8, 8) and (9, 8)
  paint(2, 2, 1, 1, PORT);
  paint(3, 2, 1, 1, BRIDGE);
  paint(2, 3, 1, 1, TERR_SKY);
  paint(10, 1, 1, 1, TERR_CAVEWALL);
  const entercase cases[] = {
      {"off the world", 0, 5, 5, -1, 5, 0, 0},
      {"right of the scanned world", 0, 5, 5, scanwidth, 5, 0, 0},
      {"below the world", 0, 5, 5, 5, worldh, 0, 0},
      {"a square without terrain", 0, 5, 5, 5, 11, 0, 0},
      {"plain", 0, 5, 5, 6, 5, 0, 1},
      {"sky from land, walking", 0, 2, 4, 2, 3, 0, 0},
      {"sky from land, flying", MV_FLYING, 2, 4, 2, 3, 0, 1},
      {"sky from land, floating", MV_FLOAT, 2, 4, 2, 3, 0, 1},
      {"sky within the sky, walking", 0, skyx, 3, skyx + 1, 3, 0, 1},
      {"sea, walking", 0, 8, 7, 8, 8, 0, 0},
      {"sea, swimming", MV_WATER, 8, 7, 8, 8, 0, 1},
      {"sea, flying", MV_FLYING, 8, 7, 8, 8, 0, 1},
      {"bridge, walking", 0, 3, 3, 3, 2, 0, 1},
      {"land, sea-bound", MV_WATER | MV_NOLAND, 7, 8, 6, 8, 0, 0},
      {"port, sea-bound (ports never drown)", MV_WATER | MV_NOLAND, 2, 1, 2, 2, 0, 1},
      {"bridge, sea-bound", MV_WATER | MV_NOLAND, 3, 1, 3, 2, 0, 1},
      {"wall, walking", 0, 10, 2, 10, 1, 0, 0},
      {"wall, walls tested on diagonals only", 0, 10, 2, 10, 1, 1, 1},
      {"wall diagonally, walls tested on diagonals only", 0, 9, 2, 10, 1, 1, 0},
      {"wall, passing walls", MV_PASSWALL, 9, 2, 10, 1, 0, 1},
  };
  for (const entercase &c : cases) {
    SCOPED_TRACE(c.what);
    // Row 11 is the last row of plane 0 and just one case aims at it, so y == 11 doubles as the
    // sign for taking the terrain away. It is put back after the check. Another case on that row
    // would lose its terrain too.
    if (c.y == 11) squares[c.x][c.y].terrain = -1;
    const int32_t cnr = mover(c.fromx, c.fromy, c.move);
    EXPECT_EQ(canentersq(cnr, -1, c.x, c.y, c.diagonalonly), c.expected);
    if (c.y == 11) squares[c.x][c.y].terrain = TERR_PLAIN;
  }
}

TEST_F(Movecheck, ArmiesOnlyBoardTheirOwnersLivingCarriers) {
  paint(8, 5, 1, 1, SEA);
  const int32_t cnr = mover(7, 5, 0);
  EXPECT_EQ(armycanenter(cnr, 8, 5), 0);
  // Another player's carrier takes nobody aboard.
  const int32_t theirs = putunit(8, 5, 1, movetemplate(MV_WATER));
  setmonability(unittab[theirs].mnr, FX_TRANSPORT, 3);
  EXPECT_EQ(armycanenter(cnr, 8, 5), 0);
  const int32_t mine = putunit(8, 5, 0, movetemplate(MV_WATER));
  setmonability(unittab[mine].mnr, FX_TRANSPORT, 3);
  EXPECT_EQ(armycanenter(cnr, 8, 5), 1);
  // Only the hit points change: the dead carrier still stands on the square with its ability, yet
  // it no longer takes anyone aboard.
  unittab[mine].hp = 0;
  EXPECT_EQ(armycanenter(cnr, 8, 5), 0);
  // A boat of its own brings the army's ships in: it sails.
  unittab[mine].hp = 10;
  const int32_t fleet = mover(7, 5, MV_WATER | MV_SHIPMOVE);
  boat(fleet);
  EXPECT_EQ(armycanenter(fleet, 8, 5), 1);
  // Nobody boards from the water.
  paint(7, 5, 1, 1, SEA);
  // The player's carrier on (8, 5) is alive again by now, so it is the sea under the commander
  // that turns the earlier 1 into 0.
  EXPECT_EQ(armycanenter(cnr, 8, 5), 0);
}

// Every port of the game's table is also a square where nobody drowns; a
// mod's port without that lets in ships, not other sea-bound armies.
TEST_F(Movecheck, ShipsDockInPortsOnly) {
  // With this bit gone from the table's row, entry to the port can no longer be explained by
  // nobody drowning there. What remains is the rule for ships.
  terraintab[PORT].spec &= ~TSPEC_NODROWN;
  paint(2, 1, 3, 1, SEA);
  paint(2, 2, 1, 1, PORT);
  const int32_t cnr = mover(2, 1, MV_WATER | MV_SHIPMOVE | MV_NOLAND);
  montab[unittab[boat(cnr)].mnr].move |= MV_NOLAND;
  EXPECT_EQ(armycanenter(cnr, 2, 2), 1);
  EXPECT_EQ(armycanenter(cnr, 3, 2), 0);
  EXPECT_EQ(armycanenter(cnr, 3, 1), 1);
  // The same bits as the ship without MV_SHIPMOVE, and no boat behind it. It still swims on open
  // sea, so the refusal at the port is down to not being a ship.
  const int32_t fish = mover(2, 1, MV_WATER | MV_NOLAND);
  EXPECT_EQ(armycanenter(fish, 2, 2), 0);
  EXPECT_EQ(armycanenter(fish, 3, 1), 1);
}

TEST_F(Movecheck, WallsWantEveryoneToPassOrADigger) {
  paint(10, 1, 1, 1, TERR_CAVEWALL);
  const int32_t cnr = mover(10, 2, MV_PASSWALL);
  EXPECT_EQ(armycanenter(cnr, 10, 1), 1);
  const int32_t walker = follower(cnr, 0);
  // One living member that cannot pass walls holds up the whole army, although its commander still
  // can.
  EXPECT_EQ(armycanenter(cnr, 10, 1), 0);
  // A digger in the army makes the straight step possible, never the diagonal.
  montab[unittab[walker].mnr].move = MV_TUNNEL;
  EXPECT_EQ(armycanenter(cnr, 10, 1), 1);
  // Only the commander's unit is moved, and the follower stays on (10, 2). The step from (9, 2) to
  // (10, 1) is diagonal because the commander's position counts.
  unittab[own(cnr)].x = 9;
  EXPECT_EQ(armycanenter(cnr, 10, 1), 0);
  // A dead digger digs nothing.
  unittab[own(cnr)].x = 10;
  unittab[walker].hp = 0;
  // The dead follower does not hold the army back either, so the commander's own MV_PASSWALL is
  // enough again.
  EXPECT_EQ(armycanenter(cnr, 10, 1), 1);
  // Takes away the last living means through the wall. A dead digger that still counted would make
  // the next answer 1.
  montab[unittab[own(cnr)].mnr].move = 0;
  EXPECT_EQ(armycanenter(cnr, 10, 1), 0);
}

TEST_F(Movecheck, NoPlaneOrNoCommanderEntersNothing) {
  // A flyer, so that no terrain rule can be the reason for the refusals below.
  const int32_t cnr = mover(5, 5, MV_FLYING);
  // Plane 0 has rows 0 to 11, so row 12 is the first one below it.
  EXPECT_EQ(armycanenter(cnr, 5, 12), 0);
  EXPECT_EQ(armycanenter(cnr, worldw, 3), 0);
  EXPECT_EQ(armycanenter(-1, 6, 5), 0);
  EXPECT_EQ(armycanenter(cnr + 1, 6, 5), 0);
  setcomunit(cnr, -1);
  EXPECT_EQ(armycanenter(cnr, 6, 5), 0);
}

TEST_F(Movecheck, StartChecksAndTheirLogLines) {
  const int32_t fast = mover(5, 5, MV_FAST);
  const int32_t slow = mover(5, 5, MV_SLOW);
  const int32_t insane = mover(6, 5, 0);
  unittab[own(insane)].flags |= UST_INSANE;
  const int32_t dead = mover(6, 5, 0);
  unittab[own(dead)].hp = 0;
  const int32_t nowhere = mover(6, 5, 0);
  unittab[own(nowhere)].x = -1;
  const int32_t fighting = mover(8, 8, 0);
  // A unit of player 1 on the same square is what makes a battle pending there.
  putunit(8, 8, 1, movetemplate(0));
  const int32_t unitless = mover(6, 5, 0);
  unittab[own(fast)].apused = 3;
  unittab[own(slow)].apused = 2;
  const int32_t tired = mover(6, 6, 0);
  follower(tired, 0);
  // The follower was made just before, so unitlast is its number. A unit created in between would
  // get the used points instead.
  unittab[unitlast].apused = 3;
  // Emptied after all the other armies are made, because a later mover could be given this
  // commander number again.
  setcomunit(unitless, -1);  // a free slot from here on
  // Each row gives the result and the exact log of maystartmove, maystartmove2 and maymove. The
  // second lets the slow commander with two points used through and refuses the last three bad
  // starts without a word. The third repeats the first one's refusals and also looks at the
  // followers, which is why the tired army passes two checks and fails the last.
  const struct {
    const char *what;
    int32_t cnr;
    int32_t start;
    const char *startlog;
    int32_t start2;
    const char *start2log;
    int32_t may;
    const char *maylog;
  } cases[] = {
      {"negative", -3, 0, "ms: cnr -3\n", 0, "ms: cnr -3\n", 0, "ms: cnr -3\n"},
      {"above the last", comlast + 1, 0, "ms: unr -1\n", 0, "ms: unr -1\n", 0, "ms: unr -1\n"},
      {"without unit", unitless, 0, "ms: unr -1\n", 0, "ms: unr -1\n", 0, "ms: unr -1\n"},
      {"dead", dead, 0, "ms: dead\n", 0, "ms: dead\n", 0, "ms: dead\n"},
      {"fast with three used", fast, 1, "", 1, "ms2: ok\n", 1, ""},
      {"slow with two used", slow, 0, "ms: gap\n", 1, "ms2: ok\n", 0, "ms: gap\n"},
      {"nowhere", nowhere, 0, "ms: nowhere\n", 0, "", 0, "ms: nowhere\n"},
      {"in a pending battle", fighting, 0, "ms: incmbt\n", 0, "", 0, "ms: incmbt\n"},
      {"insane", insane, 0, "ms: insane\n", 0, "", 0, "ms: insane\n"},
      {"a follower without points", tired, 1, "", 1, "ms2: ok\n", 0, "mm: gapwu\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Starts as neither 0 nor 1, so a result that was never assigned cannot pass for an answer.
    int32_t r = -1;
    EXPECT_EQ(logof(2, [&] { r = maystartmove(c.cnr); }), c.startlog);
    EXPECT_EQ(r, c.start);
    EXPECT_EQ(logof(2, [&] { r = maystartmove2(c.cnr); }), c.start2log);
    EXPECT_EQ(r, c.start2);
    EXPECT_EQ(logof(2, [&] { r = maymove(c.cnr); }), c.maylog);
    EXPECT_EQ(r, c.may);
    // Nothing is logged below level 2.
    EXPECT_EQ(logof(1, [&] { maymove(c.cnr); }), "");
  }
}

namespace {

// One unit of an army built in unit order for the digger cases.
enum armyrole { COMMANDER, FOLLOWER, OTHERARMY };
struct member {
  armyrole role;
  bool digs, alive;
};
struct diggercase {
  const char *what;
  std::vector<member> units;
  bool pastlast;   // the last unit lies beyond unitlast
  // Such a commander fits both tests of the scan, by its unit number and by its fol field, and
  // must neither be missed nor make a walking army dig.
  bool selfnamed;  // the commander's own record names the commander
  bool digs;
};

// Does a living unit up to unitlast that is the commander or names it dig:
// the walk of the whole unit table, for comparison.
bool armydigsbyscan(int32_t cnr) {
  // unitlast is the last valid index, so it is included. A unit past it is ignored even if its
  // record still looks alive.
  for (int32_t u = 0; u <= unitlast; u++) {
    const unit &s = unittab[u];
    if (s.hp > 0 && (u == comtab[cnr].unr || s.fol == cnr) && (montab[s.mnr].move & MV_TUNNEL)) return true;
  }
  return false;
}

}  // namespace

// Whether the army digs is asked of the commander and its followers only,
// wherever they stand in unit order: a straight step into a wall and a way
// through one both depend on it.
TEST_F(Movecheck, ArmiesDigWithAnyLivingMemberInAnyUnitOrder) {
  // Units are listed in the order they are created, and that order is their unit order. This is
  // how a follower comes to stand before or after its commander.
  const std::vector<diggercase> cases = {
      {"lone digging commander", {{COMMANDER, true, true}}, false, false, true},
      {"lone walking commander", {{COMMANDER, false, true}}, false, false, false},
      {"digging commander before its followers", {{COMMANDER, true, true}, {FOLLOWER, false, true}}, false, false,
       true},
      {"digger listed before its commander", {{FOLLOWER, true, true}, {COMMANDER, false, true}}, false, false, true},
      {"digger listed after its commander", {{COMMANDER, false, true}, {FOLLOWER, true, true}}, false, false, true},
      {"dead digging follower", {{COMMANDER, false, true}, {FOLLOWER, true, false}}, false, false, false},
      {"dead digging commander", {{FOLLOWER, false, true}, {COMMANDER, true, false}}, false, false, false},
      {"digger of another army in between",
       {{FOLLOWER, false, true}, {OTHERARMY, true, true}, {COMMANDER, false, true}, {FOLLOWER, false, true}},
       false,
       false,
       false},
      {"digger beyond the last unit",
       {{COMMANDER, false, true}, {FOLLOWER, false, true}, {FOLLOWER, true, true}},
       true,
       false,
       false},
      {"digging commander naming itself", {{COMMANDER, true, true}, {FOLLOWER, false, true}}, false, true, true},
      {"walking commander naming itself, digger after",
       {{FOLLOWER, false, true}, {COMMANDER, false, true}, {FOLLOWER, true, true}},
       false,
       true,
       true},
      {"digger among followers on both sides",
       {{FOLLOWER, false, true},
        {FOLLOWER, true, true},
        {FOLLOWER, false, true},
        {COMMANDER, false, true},
        {FOLLOWER, false, true}},
       false,
       false,
       true},
  };
  for (const diggercase &k : cases) {
    SCOPED_TRACE(k.what);
    // All rows share one test body, so each builds its own world and closes it with TearDown at
    // the end of the loop. SetUp also starts the template rows afresh. The framework's own pair
    // still runs around the whole test.
    SetUp();
    // A wall across plane 0 between the army and its target.
    paint(0, 4, 20, 1, TERR_CAVEWALL);
    // Made first, so that units of the other army have a real commander to name. It stands apart
    // on (2, 8) and cannot dig.
    const int32_t other = mover(2, 8, 0);
    int32_t cnr = -1;
    std::vector<int32_t> made;
    for (const member &m : k.units) {
      const uint64_t move = m.digs ? MV_TUNNEL : 0;
      if (m.role == COMMANDER) {
        cnr = mover(10, 5, move);
        made.push_back(own(cnr));
      } else {
        // Created without a commander, because cnr is unknown while a follower comes before its
        // commander. The next loop links the units once all of them exist.
        made.push_back(putunit(10, 5, 0, movetemplate(move)));
      }
    }
    ASSERT_GE(cnr, 0);
    for (size_t i = 0; i < k.units.size(); i++) {
      const int32_t u = made[i];
      if (k.units[i].role == FOLLOWER) setunitfol(u, cnr);
      if (k.units[i].role == OTHERARMY) setunitfol(u, other);
      if (!k.units[i].alive) unittab[u].hp = 0;
    }
    if (k.selfnamed) setunitfol(own(cnr), cnr);
    // Lowered only now, after every unit has been created and linked, so the digger keeps a
    // complete record and is left out by its position alone.
    if (k.pastlast) unitlast = made.back() - 1;
    // Checks the row against the plain scan first. If the two disagree, the table is wrong and the
    // results below would mean nothing.
    ASSERT_EQ(armydigsbyscan(cnr), k.digs);

    EXPECT_EQ(armycanenter(cnr, 10, 4), k.digs ? 1 : 0);
    int32_t dx = 0, dy = 0, seas = 0, skys = 0;
    // The wall fills row 4 over all twenty columns of plane 0, so (10, 3) cannot be reached by
    // walking round. A digger pays five points for the wall and one for the plain behind it, and
    // goes straight north since diagonals cannot be dug. Without a digger the search answers -3.
    const int32_t ap = waytogo(cnr, 10, 5, 10, 3, 999999, &dx, &dy, &seas, 1, &skys, 1);
    if (k.digs) {
      EXPECT_GT(ap, 0);
      EXPECT_EQ(dy, -1);
    } else {
      EXPECT_EQ(ap, -3);
    }
    TearDown();
  }
}
