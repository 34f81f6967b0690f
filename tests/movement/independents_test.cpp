// Armies nobody commands: what their monsters love, like and hate, the lone
// unit's step, the square army's step and its tries, the turn's move of one
// square and the pass over every square of an owner.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "classes/players.h"
#include "mapview/shownunit.h"
#include "moveworld.h"
#include "movement/independents.h"
#include "movement/movecheck.h"
#include "movement/wanderers.h"
#include "runtime/rng.h"
#include "support/worldfixture.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/strength.h"
#include "turn/gameloop.h"
#include "units/unitrules.h"
#include "units/unitstore.h"
#include "world/climate.h"
#include "world/occupancy.h"
#include "world/sqowners.h"
#include "world/squares.h"
#include "world/squareunits.h"
#include "world/terrain.h"
#include "worldgen/placement.h"
#include "worldgen/planes.h"

namespace {

// The movement world with no square marked as moved onto.
class Independents : public moveworld {
 protected:
  // The marks sit in a global array, and an army on a marked square does not move. Tests that call
  // SetUp themselves between cases rely on it to wipe the marks too.
  void SetUp() override {
    moveworld::SetUp();
    clearindepmoved();
  }
};

constexpr int16_t FARM = 5, FARM2 = 6, DEADFOREST = 36, SHADOWWOOD = 37, DESTROYEDJUNGLE = 116,
                  DESTROYEDGATEWAY = 200, EERIEFARM = 315;
constexpr int16_t FOREST = 2, MOUNTAINS = 12, VILLAGE = 18, CITADEL = 23, SEA = 27, TEMPLEOFBAAL = 31,
                  GOLDMINE = 34, SWAMP = 107, GATEWAY = 204, INFERNALPIT = 205;
constexpr int32_t IND = PL_INDEPENDENTS;

// A unit of slot 24 moving as given on (x, y), on a template of its own.
int32_t indep(int32_t x, int32_t y, uint64_t move = 0, int32_t p = IND) {
  // A template per unit lets a test give one unit an ability, or other hit points, without
  // changing its neighbours.
  return putunit(x, y, p, movetemplate(move));
}

bool at(int32_t u, int32_t x, int32_t y) { return unittab[u].x == x && unittab[u].y == y; }

// Walls all around (x, y) except the squares listed.
void walledin(int32_t x, int32_t y, std::initializer_list<std::pair<int32_t, int32_t>> open = {}) {
  for (int32_t dx = -1; dx <= 1; dx++)
    for (int32_t dy = -1; dy <= 1; dy++) {
      // The centre stays as it is, so the unit keeps its footing. A listed square is only spared,
      // not painted: a case that wants water or sky there paints it itself after this call.
      if (dx == 0 && dy == 0) continue;
      bool keep = false;
      for (const auto &o : open) keep = keep || (o.first == x + dx && o.second == y + dy);
      if (!keep && onmap(x + dx, y + dy)) paint(x + dx, y + dy, 1, 1, TERR_CAVEWALL);
    }
}

// The three answers are independent of each other, so a square can be loved and hated at once:
// plain desert gives love 1 and hate 1 even to a unit with no ability. The rows also pin the
// limits. Fire 49 leaves a forest loved while 50 turns it to hated, temperature 50 is the first
// that counts as warm, and 0 counts as cold while 1 does not.
TEST_F(Independents, TastesAnswerEveryRowOfTheTables) {
  struct tcase {
    const char *what;
    uint64_t move;
    int32_t fx, fxvalue;
    int16_t terrain, fire, temp;
    int32_t love, like, hate;
  };
  const tcase cases[] = {
      {"plain on plain", 0, 0, 0, TERR_PLAIN, 0, 25, 0, 0, 0},
      {"lovesterr", 0, FX_LOVESTERR, FOREST, FOREST, 0, 25, 1, 0, 0},
      {"lovesterr elsewhere", 0, FX_LOVESTERR, FOREST, TERR_PLAIN, 0, 25, 0, 0, 0},
      {"likesterr", 0, FX_LIKESTERR, FOREST, FOREST, 0, 25, 0, 1, 0},
      {"hatesterr", 0, FX_HATESTERR, FOREST, FOREST, 0, 25, 0, 0, 1},
      {"forest1", MV_FOREST1, 0, 0, FOREST, 0, 25, 1, 0, 0},
      {"forest1 smouldering", MV_FOREST1, 0, 0, FOREST, 49, 25, 1, 0, 0},
      {"forest1 burning", MV_FOREST1, 0, 0, FOREST, 50, 25, 0, 0, 1},
      {"forest2 burning", MV_FOREST2, 0, 0, FOREST, 50, 25, 0, 0, 1},
      {"forest2", MV_FOREST2, 0, 0, FOREST, 0, 25, 0, 1, 0},
      {"swamp1", MV_SWAMP1, 0, 0, SWAMP, 0, 25, 1, 0, 0},
      {"swamp2", MV_SWAMP2, 0, 0, SWAMP, 0, 25, 0, 1, 0},
      {"desert, anybody", 0, 0, 0, TERR_DESERT, 0, 25, 1, 0, 1},
      {"desert3", MV_DESERT3, 0, 0, TERR_DESERT, 0, 25, 1, 0, 0},
      {"desert2", MV_DESERT2, 0, 0, TERR_DESERT, 0, 25, 1, 1, 1},
      {"mountain1", MV_MOUNTAIN1, 0, 0, MOUNTAINS, 0, 25, 1, 0, 0},
      {"mountain2", MV_MOUNTAIN2, 0, 0, MOUNTAINS, 0, 25, 0, 1, 0},
      {"mines1", MV_MINES1, 0, 0, GOLDMINE, 0, 25, 1, 0, 0},
      {"ancforest1", MV_ANCFOREST1, 0, 0, TERR_ANCIENTFOREST, 0, 25, 1, 0, 0},
      {"deadforest1 dead forest", MV_DEADFOREST1, 0, 0, DEADFOREST, 0, 25, 1, 0, 0},
      {"deadforest1 shadow wood", MV_DEADFOREST1, 0, 0, SHADOWWOOD, 0, 25, 1, 0, 0},
      {"deadforest1 destroyed jungle", MV_DEADFOREST1, 0, 0, DESTROYEDJUNGLE, 0, 25, 1, 0, 0},
      {"deadforest2", MV_DEADFOREST2, 0, 0, SHADOWWOOD, 0, 25, 0, 1, 0},
      {"jungle1", MV_JUNGLE1, 0, 0, TERR_JUNGLE, 0, 25, 1, 0, 0},
      {"jungle2", MV_JUNGLE2, 0, 0, TERR_JUNGLE, 0, 25, 0, 1, 0},
      {"south1 warm", MV_SOUTH1, 0, 0, TERR_PLAIN, 0, 50, 1, 0, 0},
      {"south1 not warm enough", MV_SOUTH1, 0, 0, TERR_PLAIN, 0, 49, 0, 0, 0},
      {"south2 warm", MV_SOUTH2, 0, 0, TERR_PLAIN, 0, 50, 0, 1, 0},
      {"north1 cold", MV_NORTH1, 0, 0, TERR_PLAIN, 0, 0, 1, 0, 0},
      {"north1 not cold enough", MV_NORTH1, 0, 0, TERR_PLAIN, 0, 1, 0, 0, 0},
      {"gates1 destroyed", MV_GATES1, 0, 0, DESTROYEDGATEWAY, 0, 25, 1, 0, 0},
      {"gates1 gateway", MV_GATES1, 0, 0, GATEWAY, 0, 25, 1, 0, 0},
      {"gates1 pit", MV_GATES1, 0, 0, INFERNALPIT, 0, 25, 0, 0, 0},
      {"temple1", MV_TEMPLE1, 0, 0, TEMPLEOFBAAL, 0, 25, 1, 0, 0},
      {"temple2", MV_TEMPLE2, 0, 0, TEMPLEOFBAAL, 0, 25, 0, 1, 0},
      {"money1", MV_MONEY1, 0, 0, FARM, 0, 25, 1, 0, 0},
      {"money2", MV_MONEY2, 0, 0, FARM, 0, 25, 0, 1, 0},
      {"nonruin1", MV_NONRUIN1, 0, 0, VILLAGE, 0, 25, 1, 0, 0},
      {"nonruin1 plain", MV_NONRUIN1, 0, 0, TERR_PLAIN, 0, 25, 0, 0, 0},
      {"savanna2 farm", MV_SAVANNA2, 0, 0, FARM, 0, 25, 0, 1, 0},
      {"savanna2 farm 6", MV_SAVANNA2, 0, 0, FARM2, 0, 25, 0, 1, 0},
      {"savanna2 savanna", MV_SAVANNA2, 0, 0, TERR_SAVANNA, 0, 25, 0, 1, 0},
      {"savanna2 eerie farm", MV_SAVANNA2, 0, 0, EERIEFARM, 0, 25, 0, 1, 0},
      {"citadel2", MV_CITADEL2, 0, 0, CITADEL, 0, 25, 0, 1, 0},
      {"void, anybody", 0, 0, 0, TERR_VOID, 0, 25, 0, 0, 1},
      {"void2", MV_VOID2, 0, 0, TERR_VOID, 0, 25, 0, 1, 0},
      {"horror in the void", MV_HORROR, 0, 0, TERR_VOID, 0, 25, 0, 0, 0},
  };
  for (const tcase &c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t u = indep(2, 2, c.move);
    if (c.fx) setmonability(unittab[u].mnr, c.fx, c.fxvalue);
    paint(5, 5, 1, 1, c.terrain);
    // Every row reuses square (5, 5), so each writes terrain, fire and temperature, including the
    // values that play no part in it.
    squares[5][5].fire = c.fire;
    squares[5][5].temp = c.temp;
    EXPECT_EQ(lovessq(u, 5, 5), c.love);
    EXPECT_EQ(likessq(u, 5, 5), c.like);
    EXPECT_EQ(hatessq(u, 5, 5), c.hate);
  }
}

TEST_F(Independents, CoastsArmiesAndTheEdgeOfTheMap) {
  const int32_t coastal = indep(2, 2, MV_COASTAL);
  paint(5, 6, 1, 1, SEA);
  EXPECT_EQ(lovessq(coastal, 5, 5), 1);
  EXPECT_EQ(lovessq(coastal, 9, 9), 0);
  // A column off the map counts as hated, at -1 on the one side and at worldw, the first column
  // past the end, on the other.
  EXPECT_EQ(hatessq(coastal, -1, 0), 1);
  EXPECT_EQ(hatessq(coastal, worldw, 0), 1);

  // An aggressive monster likes a square held by another side, a horror one
  // with a thinking creature of another side; an empty square neither.
  const int32_t aggressive = indep(2, 2, MV_AGGRESSIVE);
  const int32_t horror = indep(2, 2, MV_HORROR);
  EXPECT_EQ(likessq(aggressive, 8, 8), 0);
  EXPECT_EQ(likessq(horror, 8, 8), 0);
  indep(8, 8, 0, 3);
  EXPECT_EQ(likessq(aggressive, 8, 8), 1);
  EXPECT_EQ(likessq(horror, 8, 8), 1);
  indep(9, 8, 0, IND);
  EXPECT_EQ(likessq(aggressive, 9, 8), 0);
  EXPECT_EQ(likessq(horror, 9, 8), 0);
  // The alliance ends the liking although the unit on (8, 8) has not moved: another side means one
  // that is not allied, not merely another owner.
  ally(3, IND);
  EXPECT_EQ(likessq(aggressive, 8, 8), 0);

  // likesnear looks at the 3 x 3 block, also at the map's corner.
  const int32_t woods = indep(2, 2, MV_FOREST2);
  paint(7, 3, 1, 1, FOREST);
  // The forest on (7, 3) touches (6, 4) at a corner, and it counts for (7, 3) itself, so the block
  // includes its centre. From (5, 5) it is two columns away and out of reach.
  EXPECT_EQ(likesnear(woods, 6, 4), 1);
  EXPECT_EQ(likesnear(woods, 7, 3), 1);
  EXPECT_EQ(likesnear(woods, 5, 5), 0);
  EXPECT_EQ(likesnear(woods, 0, 0), 0);
}

TEST_F(Independents, TastesOfAUnitWithoutTemplateOrOfASquareWithoutTerrainEndTheProgram) {
  const int32_t u = indep(2, 2);
  squares[6][6].terrain = -1;
  // Each call runs in a child process that must die with this text on its error output, so the
  // test itself carries on. The bad terrain is tried with a sound template first, then the bad
  // template on a sound square, so that each message has a single cause.
  EXPECT_DEATH(lovessq(u, 6, 6), "lovter");
  EXPECT_DEATH(likessq(u, 6, 6), "likter");
  EXPECT_DEATH(hatessq(u, 6, 6), "hateter");
  unittab[u].mnr = -1;
  EXPECT_DEATH(lovessq(u, 5, 5), "lot: bad m");
  EXPECT_DEATH(likessq(u, 5, 5), "lit: bad m");
  EXPECT_DEATH(hatessq(u, 5, 5), "hat: bad m");
}

TEST_F(Independents, LonerStepsOnlyWhereItMayAndStaysOnItsPlane) {
  struct lcase {
    const char *what;
    int32_t x, y;
    uint64_t move;
    std::function<void()> setup;
    std::vector<std::pair<int32_t, int32_t>> allowed;  // where it may end, its start included
    bool mustmove;
  };
  const lcase cases[] = {
      {"every neighbour hated, its own square not", 5, 5, 0,
       [] {
         for (int32_t dx = -1; dx <= 1; dx++)
           for (int32_t dy = -1; dy <= 1; dy++)
             if (dx || dy) squares[5 + dx][5 + dy].fire = 60;
       },
       {{5, 5}}, false},
      {"its own square hated too", 5, 5, 0,
       [] {
         // Here the centre burns as well, unlike in the case above. Staying is then no better than
         // leaving, and the start is missing from the allowed squares, so the unit has to leave
         // with every seed.
         for (int32_t dx = -1; dx <= 1; dx++)
           for (int32_t dy = -1; dy <= 1; dy++) squares[5 + dx][5 + dy].fire = 60;
       },
       {{4, 4}, {5, 4}, {6, 4}, {4, 5}, {6, 5}, {4, 6}, {5, 6}, {6, 6}}, true},
      {"the east edge of plane 0", 19, 5, 0, [] { walledin(19, 5, {{20, 4}, {20, 5}, {20, 6}}); }, {{19, 5}}, false},
      {"the bottom row of plane 1", 22, 5, 0,
       [] { walledin(22, 5, {{21, 6}, {22, 6}, {23, 6}}); }, {{22, 5}}, false},
      {"water for a walker", 5, 5, 0, [] { walledin(5, 5, {{6, 5}}); paint(6, 5, 1, 1, SEA); }, {{5, 5}}, false},
      {"water for a swimmer", 5, 5, MV_WATER, [] { walledin(5, 5, {{6, 5}}); paint(6, 5, 1, 1, SEA); },
       {{5, 5}, {6, 5}}, true},
      {"flooded land", 5, 5, 0, [] { walledin(5, 5, {{6, 5}}); squares[6][5].spec |= SQ_FLOODED; }, {{5, 5}}, false},
      {"land for a no-land monster", 5, 5, MV_NOLAND, [] { paint(5, 5, 1, 1, SEA); }, {{5, 5}}, false},
      {"the sky for a flyer that does not float", 5, 5, MV_FLYING,
       [] { walledin(5, 5, {{6, 5}}); paint(6, 5, 1, 1, TERR_SKY); }, {{5, 5}}, false},
      {"the sky for a floating flyer", 5, 5, MV_FLYING | MV_FLOAT,
       [] { walledin(5, 5, {{6, 5}}); paint(6, 5, 1, 1, TERR_SKY); }, {{5, 5}, {6, 5}}, true},
      {"a team mate's army", 5, 5, 0,
       [] {
         walledin(5, 5, {{6, 5}});
         ally(4, IND);
         indep(6, 5, 0, 4);
       },
       {{5, 5}}, false},
      {"an enemy too strong", 5, 5, 0,
       [] {
         walledin(5, 5, {{6, 5}});
         const int32_t big = indep(6, 5, 0, 4);
         unittab[big].hp = 200;
       },
       {{5, 5}}, false},
      {"an enemy weak enough", 5, 5, 0,
       [] {
         // The same lone enemy as in the case above but without the 200 hit points, so its
         // strength alone decides between the two cases.
         walledin(5, 5, {{6, 5}});
         indep(6, 5, 0, 4);
       },
       {{5, 5}, {6, 5}}, true},
      {"a battle on its square", 5, 5, 0,
       [] {
         // An enemy on the start square makes it contested, and the loner may not slip away from
         // the battle.
         indep(5, 5, 0, 4);
       },
       {{5, 5}}, false},
  };
  for (const lcase &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    c.setup();
    const int32_t u = indep(c.x, c.y, c.move);
    bool moved = false;
    // The target is drawn at random, so twelve seeds are tried. Every one must end on an allowed
    // square, but a single departure is enough to set moved. A case with mustmove false therefore
    // stays put twelve times over.
    for (uint32_t seed = 1; seed <= 12; seed++) {
      seedrnd(seed);
      unittab[u].x = c.x;
      unittab[u].y = c.y;
      // The unit was put back by writing its coordinates, which leaves the counts per square
      // behind, so they are rebuilt before the next step.
      updateallsqarmies();
      lonermove(u);
      bool ok = false;
      for (const auto &a : c.allowed) ok = ok || at(u, a.first, a.second);
      EXPECT_TRUE(ok) << "seed " << seed << " ended on " << unittab[u].x << "," << unittab[u].y;
      moved = moved || !at(u, c.x, c.y);
    }
    EXPECT_EQ(moved, c.mustmove);
    TearDown();
  }
  // The last case has torn its world down. It is built once more for the TearDown that the test
  // framework runs after the body.
  SetUp();
}

TEST_F(Independents, LonerTakesItsFollowersAndLogsItsTries) {
  const int32_t c = mover(5, 5, 0, IND);
  const int32_t f = follower(c, 0);
  // With all nine squares burning at 60 the commander is sure to leave, so the follower and the
  // counts can be checked after a single seed.
  for (int32_t dx = -1; dx <= 1; dx++)
    for (int32_t dy = -1; dy <= 1; dy++) squares[5 + dx][5 + dy].fire = 60;
  seedrnd(3);
  const std::string log = logof(3, [&] { lonermove(own(c)); });
  EXPECT_FALSE(at(own(c), 5, 5));
  EXPECT_TRUE(at(f, unittab[own(c)].x, unittab[own(c)].y));
  EXPECT_NE(log.find("  orm: try 0 -> "), std::string::npos);
  EXPECT_NE(log.find("lonermove si "), std::string::npos);
  // Both counts have to follow the step: the commander and its follower leave 0 behind and make 2
  // where they arrive.
  EXPECT_EQ(squnits[5][5], 0);
  EXPECT_EQ(squnits[unittab[f].x][unittab[f].y], 2);
}

TEST_F(Independents, IndepmoveRefusesOrMovesTheFreeUnits) {
  struct icase {
    const char *what;
    uint64_t move;
    std::function<void()> setup;
    int32_t tx, ty;
    int32_t result;
    bool moves;
  };
  const icase cases[] = {
      {"a plain step", 0, [] {}, 6, 5, 1, true},
      {"the square itself", 0, [] {}, 5, 5, 0, false},
      {"off the map", 0, [] {}, 5, -1, 0, false},
      {"a wall", 0, [] { paint(6, 5, 1, 1, TERR_CAVEWALL); }, 6, 5, 0, false},
      {"a wall for a tunneller", MV_TUNNEL, [] { paint(6, 5, 1, 1, TERR_CAVEWALL); }, 6, 5, 1, true},
      {"water for walkers", 0, [] { paint(6, 5, 1, 1, SEA); }, 6, 5, 0, false},
      {"water for swimmers", MV_WATER, [] { paint(6, 5, 1, 1, SEA); }, 6, 5, 1, true},
      {"water for a ship", MV_SHIPMOVE, [] { paint(6, 5, 1, 1, SEA); }, 6, 5, 1, true},
      {"land for a no-land army", MV_NOLAND, [] {}, 6, 5, 0, false},
      {"across the plane's edge", 0, [] {}, 20, 5, 0, false},
      {"through a portal", 0,
       [] {
         // Two squares with the same portal number are joined, so a target on another plane can be
         // reached in one step. Without portals the step to column 20 in the case above is
         // refused.
         squares[5][5].portal = 7;
         squares[planex(4) + 2][2].portal = 7;
       },
       planex(4) + 2, 2, 1, true},
  };
  for (const icase &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    c.setup();
    // Two free units, so that an accepted step must take the whole army and a refused one must
    // leave both behind.
    const int32_t a = indep(5, 5, c.move);
    const int32_t b = indep(5, 5, c.move);
    // The target is put on hold to show that an arrival of the whole army clears the flag. The row
    // -1 of the off-map case is raised to 0 here, since it would index outside the array.
    setholdit(c.tx >= 0 ? c.tx : 0, c.ty >= 0 ? c.ty : 0, 1);
    EXPECT_EQ(indepmove(-1, 5, 5, c.tx, c.ty, 0), c.result);
    EXPECT_EQ(at(a, 5, 5), !c.moves);
    EXPECT_EQ(at(b, 5, 5), !c.moves);
    if (c.moves) {
      EXPECT_TRUE(at(a, c.tx, c.ty) && at(b, c.tx, c.ty));
      EXPECT_EQ(indepmoved[c.tx][c.ty], 1);
      EXPECT_EQ(squnits[c.tx][c.ty], 2);
      EXPECT_EQ(squnits[5][5], 0);
      EXPECT_EQ(squares[c.tx][c.ty].spec & SQ_HOLD, 0u);
    } else {
      EXPECT_EQ(squnits[5][5], 2);
    }
    TearDown();
  }
  SetUp();
}

TEST_F(Independents, IndepmoveLeavesFollowersHeldStationaryAndOtherKindsBehind) {
  // The follower comes before its commander in the unit table.
  const int32_t f = indep(5, 5);
  const int32_t c = mover(5, 5, 0, IND);
  // Linking them afterwards lets the follower keep the lower unit number. It is then met first and
  // passed over as a follower, yet it must still arrive, taken along by its commander.
  setunitfol(f, c);
  const int32_t held = indep(5, 5);
  unittab[held].flags2 |= BONUS_HOLDIT;
  const int32_t still = indep(5, 5, MV_STATIONARY);
  const int32_t stupid = indep(5, 5, MV_SEMISTUPID);
  const std::string log = logof(3, [&] { EXPECT_EQ(indepmove(IND, 5, 5, 6, 5, 0), 1); });
  EXPECT_TRUE(at(own(c), 6, 5));
  EXPECT_TRUE(at(f, 6, 5));
  EXPECT_TRUE(at(held, 5, 5));
  EXPECT_TRUE(at(still, 5, 5));
  EXPECT_TRUE(at(stupid, 6, 5));
  EXPECT_NE(log.find("  canceled, following"), std::string::npos);
  EXPECT_NE(log.find("  canceled, holdit"), std::string::npos);
  EXPECT_NE(log.find("  canceled, stationary"), std::string::npos);
  EXPECT_NE(log.find("  indepmove si "), std::string::npos);

  // Only the stupid kinds move with that mask, and the hold flag stays.
  setholdit(6, 4, 1);
  EXPECT_EQ(indepmove(IND, 6, 5, 6, 4, MV_STUPID), 1);
  EXPECT_TRUE(at(stupid, 6, 4));
  EXPECT_TRUE(at(own(c), 6, 5));
  EXPECT_NE(squares[6][4].spec & SQ_HOLD, 0u);

  // Nobody free to go: accepted, nothing marked.
  clearindepmoved();
  EXPECT_EQ(indepmove(IND, 5, 5, 4, 5, 0), 1);
  EXPECT_EQ(indepmoved[4][5], 0);
  // An empty start square gives 0, while the call above gives 1 because the held and the
  // stationary unit still stand on (5, 5).
  EXPECT_EQ(indepmove(-1, 12, 8, 12, 9, 0), 0);
}

TEST_F(Independents, AnArmyThatStepsOntoAnEnemyAttacksIt) {
  const int32_t a = indep(5, 5);
  const int32_t e = indep(6, 5, 0, 3);
  EXPECT_EQ(indepmove(IND, 5, 5, 6, 5, 0), 1);
  EXPECT_TRUE(at(a, 6, 5));
  EXPECT_TRUE(at(e, 6, 5));
  // A count of -1 stands for a battle still to be fought. The side already there is the defender,
  // and the one stepping in is the attacker.
  EXPECT_EQ(squnits[6][5], -1);
  EXPECT_EQ(squares[6][5].defender, 3);
  EXPECT_EQ(squares[6][5].attacker, IND);
}

// An independent army's arrival is any army's arrival: it overruns a weak
// enemy and takes a square left empty.
TEST_F(Independents, AnArmyArrivingOverrunsTheWeakAndTakesAnEmptySquare) {
  const int32_t m = movetemplate(0);
  montab[m].hp = 40;
  for (int32_t k = 0; k < 5; k++) putunit(5, 5, IND, m);
  // Slot 3 owns the square but has no unit on it, so the arrival alone must change the owner
  // without a battle.
  setsqowner(6, 5, 3);
  EXPECT_EQ(indepmove(IND, 5, 5, 6, 5, 0), 1);
  EXPECT_EQ(squares[6][5].owner, IND);

  const int32_t weak = indep(7, 5, 0, 3);
  // One hit point against five units. The count of 5 at the end shows that the enemy was removed
  // on arrival, since a pending battle would leave -1.
  unittab[weak].hp = 1;
  EXPECT_EQ(indepmove(IND, 6, 5, 7, 5, 0), 1);
  EXPECT_LT(unittab[weak].hp, 1);
  EXPECT_EQ(squnits[7][5], 5);
}

// How often an army of slot 24 steps onto its only open neighbour, held by
// the given owner, in nine tries per seed.
int32_t stepsonto(int32_t owner, int32_t seeds) {
  walledin(5, 5, {{6, 5}});
  const int32_t a = indep(5, 5);
  indep(6, 5, 0, owner);
  int32_t n = 0;
  for (uint32_t seed = 1; seed <= static_cast<uint32_t>(seeds); seed++) {
    seedrnd(seed);
    // Only the column needs resetting: the one open neighbour lies in the same row, so y cannot
    // have changed.
    unittab[a].x = 5;
    // Counts, draw cache and marks all outlive a seed. Left over from the last one, they would
    // influence the next and the tries would no longer be independent.
    updateallsqarmies();
    resetdrawcache();
    clearindepmoved();
    indepmove2(IND, 5, 5, PREF_ANY, 8, 0);
    n += at(a, 6, 5);
  }
  return n;
}

TEST_F(Independents, TheEmpireIsAttackedOnAboutOneTryInFour) {
  const int32_t foe = stepsonto(3, 300);
  // A new world removes the first enemy, which would otherwise share the square with the Empire's
  // unit.
  SetUp();
  const int32_t empire = stepsonto(PL_EMPIRE, 300);
  // If a try aims at the open square once in nine, nine tries reach it with a chance of about
  // 0.65, some 196 of 300 seeds. At a quarter of that rate the chance is about 0.22, or 67 seeds.
  // Repeated tries lift the ratio to roughly a third, so the bounds of an eighth and a half leave
  // room on both sides.
  EXPECT_GT(foe, 150);
  EXPECT_GT(empire, foe / 8);
  EXPECT_LT(empire, foe / 2);
}

TEST_F(Independents, IndepmoveTwoHonoursPreferencesStrengthMarksAndPortals) {
  // A loved square is the only target at preference 0.
  const int32_t a = indep(5, 5, MV_FOREST1);
  paint(6, 6, 1, 1, FOREST);
  for (uint32_t seed = 1; seed <= 10; seed++) {
    seedrnd(seed);
    unittab[a].x = unittab[a].y = 5;
    updateallsqarmies();
    resetdrawcache();
    clearindepmoved();
    indepmove2(IND, 5, 5, PREF_LOVED, 2, 0);
    // The tries may miss the forest, so staying is a valid result. What must not happen is a step
    // onto one of the plain squares around.
    EXPECT_TRUE(at(a, 5, 5) || at(a, 6, 6)) << seed;
  }

  // A square already moved onto is not moved from.
  unittab[a].x = unittab[a].y = 5;
  updateallsqarmies();
  resetdrawcache();
  indepmoved[5][5] = 1;
  // Preference and number of tries are generous here, so that standing still comes from the mark
  // and not from bad luck.
  EXPECT_EQ(indepmove2(IND, 5, 5, PREF_ANY, 30, 0), 0);
  EXPECT_TRUE(at(a, 5, 5));

  // Never into three times the strength of the square.
  clearindepmoved();
  walledin(5, 5, {{6, 5}});
  const int32_t e = indep(6, 5, 0, 3);
  // The enemy gains one hit point at a time until its strength first exceeds the limit. With an
  // own strength of 10, the loop would stop at the first value above 30.
  const int32_t mine = armystrength(-1, 5, 5, 1);
  unittab[e].hp = 10;
  while (armystrength(-1, 6, 5, 1) <= 3 * mine) unittab[e].hp++;
  for (uint32_t seed = 1; seed <= 10; seed++) {
    seedrnd(seed);
    indepmove2(IND, 5, 5, PREF_ANY, 20, 0);
    EXPECT_TRUE(at(a, 5, 5));
  }
  // Giving back the last hit point puts the enemy at or below three times the strength, and the
  // step is allowed again. The limit itself is therefore still acceptable.
  unittab[e].hp--;
  ASSERT_LE(armystrength(-1, 6, 5, 1), 3 * mine);
  seedrnd(1);
  indepmove2(IND, 5, 5, PREF_ANY, 40, 0);
  EXPECT_TRUE(at(a, 6, 5));
}

TEST_F(Independents, PortalExitsStayOpenUnlessTheArmyShunsThem) {
  for (const uint64_t move : {uint64_t{0}, MV_NOPORTALSTEP}) {
    SCOPED_TRACE(move ? "shuns portals" : "takes portals");
    SetUp();
    // With walls on all eight sides the portal's exit is the only place to go, so any move at all
    // must have used the portal.
    walledin(5, 5);
    const int32_t exitx = planex(4) + 2;
    squares[5][5].portal = 7;
    squares[exitx][2].portal = 7;
    const int32_t a = indep(5, 5, move);
    seedrnd(5);
    resetdrawcache();
    indepmove2(IND, 5, 5, PREF_ANY, 40, 0);
    EXPECT_EQ(at(a, exitx, 2), move == 0);
    TearDown();
  }
  SetUp();
}

TEST_F(Independents, ASquareThatMayNotMoveStays) {
  struct scase {
    const char *what;
    std::function<void(int32_t)> setup;
  };
  const scase cases[] = {
      {"hold flag", [](int32_t) { setholdit(5, 5, 1); }},
      {"held unit", [](int32_t u) { unittab[u].flags2 |= BONUS_HOLDIT; }},
      {"already moved onto", [](int32_t) { indepmoved[5][5] = 1; }},
      {"a wanderer stands there",
       [](int32_t) {
         // The wanderer is a second unit on the square. Its presence alone must hold back the
         // ordinary army beside it.
         const int32_t c = mover(5, 5, MV_FAST, IND);
         setmonability(unittab[own(c)].mnr, FX_INDWANDER, 3);
       }},
  };
  for (const scase &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    // A fast, straying army moves with every seed when nothing holds it, so ten seeds without a
    // step point to the obstacle rather than to an idle turn.
    const int32_t a = indep(5, 5, MV_FAST | MV_STRAY);
    c.setup(a);
    resetdrawcache();
    for (uint32_t seed = 1; seed <= 10; seed++) {
      seedrnd(seed);
      moveindepsquare(IND, 5, 5, 0);
      EXPECT_TRUE(at(a, 5, 5));
    }
    TearDown();
  }
  SetUp();
  // The control: the same army with no obstacle leaves its square, so the cases above do not pass
  // merely because nothing ever moves.
  const int32_t a = indep(5, 5, MV_FAST | MV_STRAY);
  seedrnd(1);
  resetdrawcache();
  moveindepsquare(IND, 5, 5, 0);
  EXPECT_FALSE(at(a, 5, 5));
}

// How many of 20 seeds move the army of (5, 5) off its square.
int32_t movesof(int32_t a) {
  int32_t n = 0;
  for (uint32_t seed = 1; seed <= 20; seed++) {
    seedrnd(seed);
    // Each seed starts from the same square and a clean state. Other units on (5, 5) must be dead
    // by then, since they would belong to the same army and affect whether it moves.
    unittab[a].x = unittab[a].y = 5;
    updateallsqarmies();
    resetdrawcache();
    clearindepmoved();
    moveindepsquare(IND, 5, 5, 0);
    n += !at(a, 5, 5);
  }
  return n;
}

TEST_F(Independents, ArmiesIdleBySpeedAndSeason) {
  const int32_t fast = indep(5, 5, MV_FAST | MV_STRAY);
  const int32_t fastmoves = movesof(fast);
  EXPECT_EQ(fastmoves, 20);
  // The units of this test share (5, 5). Setting hit points to 0 takes one out of the army and a
  // positive number brings it back, so each count measures one speed at a time.
  unittab[fast].hp = 0;
  const int32_t plain = indep(5, 5, MV_STRAY);
  const int32_t slow = indep(5, 5, MV_SLOW | MV_STRAY);
  unittab[slow].hp = 0;
  const int32_t plainmoves = movesof(plain);
  EXPECT_LT(plainmoves, 20);
  EXPECT_GT(plainmoves, 8);
  unittab[plain].hp = 0;
  unittab[slow].hp = 10;
  EXPECT_LT(movesof(slow), plainmoves);
  unittab[slow].hp = 0;

  // A winter sleeper stays on snow in winter only.
  const int32_t sleeper = indep(5, 5, MV_FAST | MV_STRAY | MV_WINTERIDLE);
  squares[5][5].ground = GR_SNOW;
  season = SEASON_WINTER;
  EXPECT_EQ(movesof(sleeper), 0);
  season = SEASON_SUMMER;
  EXPECT_EQ(movesof(sleeper), 20);
}

TEST_F(Independents, MeltingGroundIsShunnedMostOfTheTime) {
  walledin(5, 5, {{6, 5}});
  paint(6, 5, 1, 1, TERR_FROZENLAKE);
  ASSERT_TRUE(terrainhas(TERR_FROZENLAKE, TSPEC_MELTS));
  const int32_t a = indep(5, 5, MV_FAST | MV_STRAY);
  int32_t n = 0;
  // One try per seed. At one in nine to aim and one in five to step on, 200 seeds give about 200 /
  // 45, or 4.4 steps. Without the reluctance it would be about 22, which the upper bound of 12
  // rules out.
  for (uint32_t seed = 1; seed <= 200; seed++) {
    seedrnd(seed);
    unittab[a].x = 5;
    updateallsqarmies();
    resetdrawcache();
    clearindepmoved();
    indepmove2(IND, 5, 5, PREF_ANY, 0, 0);
    n += at(a, 6, 5);
  }
  // One try in nine aims at it and one in five of those may step on.
  EXPECT_GT(n, 0);
  EXPECT_LT(n, 12);
}

TEST_F(Independents, AnArmyOnALovedSquareTriesThreeTimesForAnotherLovedOne) {
  const int32_t a = indep(5, 5, MV_FAST | MV_FOREST1);
  paint(5, 5, 1, 1, FOREST);
  for (uint32_t seed = 1; seed <= 10; seed++) {
    seedrnd(seed);
    resetdrawcache();
    const std::string log = logof(3, [] { moveindepsquare(IND, 5, 5, 0); });
    EXPECT_TRUE(at(a, 5, 5));
    size_t tries = 0;
    // The army stands on the only forest, so no try can succeed and all of them appear in the log.
    // Searching on from p + 1 keeps the same entry from being counted twice.
    for (size_t p = log.find("  try "); p != std::string::npos; p = log.find("  try ", p + 1)) tries++;
    EXPECT_EQ(tries, 3u);
  }
}

TEST_F(Independents, AnArmyDrawnToATaggedMonsterHeadsForIt) {
  const int32_t a = indep(2, 2, MV_FAST);
  setmonability(unittab[a].mnr, FX_DRAWNTO, 7);
  const int32_t t = indep(12, 2, 0, 3);
  // The tag must carry the same value, 7, as the ability that draws the army, or the two do not
  // match.
  setmonability(unittab[t].mnr, fxid("montag"), 7);
  // Only the three eastern squares are open. Whichever row the army picks, a step towards column
  // 12 ends in column 3, so the check looks at x alone.
  walledin(2, 2, {{3, 1}, {3, 2}, {3, 3}});
  seedrnd(2);
  resetdrawcache();
  const std::string log = logof(1, [] { moveindepsquare(IND, 2, 2, 0); });
  EXPECT_NE(log.find("drawnto: "), std::string::npos);
  EXPECT_NE(log.find(" drawn to "), std::string::npos);
  EXPECT_EQ(unittab[a].x, 3);
}

// Every third square of plane 0 with an army of slot 24 (some loving
// forests, some straying), a few forests, an Empire army and a wanderer.
void busyworld() {
  for (int32_t x = 3; x < 18; x += 3)
    for (int32_t y = 1; y < 11; y += 2) paint(x, y, 1, 1, FOREST);
  int32_t n = 0;
  for (int32_t x = 0; x < 20; x++)
    for (int32_t y = 0; y < 12; y++)
      if ((x + y) % 3 == 0) {
        // The kinds rotate with the running number, and every fourth army gets a second unit of
        // the next kind. Army 4, for example, takes MV_FOREST1 from 4 % 3 = 1 and adds MV_STRAY
        // from 5 % 3 = 2, so some squares hold mixed armies.
        const uint64_t kinds[3] = {MV_FAST, MV_FOREST1, MV_STRAY};
        indep(x, y, kinds[n % 3]);
        if (n % 4 == 0) indep(x, y, kinds[(n + 1) % 3]);
        n++;
      }
  // The order matters to the test of the pass: the wanderer is put down last but one and the
  // Empire's unit last, so the wanderer is found at unitlast - 1.
  const int32_t c = mover(1, 1, MV_FAST, IND);
  setmonability(unittab[own(c)].mnr, FX_INDWANDER, 3);
  indep(10, 10, 0, PL_EMPIRE);
}

TEST_F(Independents, ThePassMovesEachArmyOnceAndAgainTheSameWay) {
  busyworld();
  std::vector<unit> before(unittab, unittab + unitlast + 1);
  seedrnd(77);
  moveallindependents(IND);
  std::vector<unit> first(unittab, unittab + unitlast + 1);
  std::vector<int16_t> counts(&squnits[0][0], &squnits[0][0] + MAPW * MAPH);
  int32_t moved = 0;
  for (int32_t u = 0; u <= unitlast; u++) {
    const int32_t d = std::max(std::abs(unittab[u].x - before[u].x), std::abs(unittab[u].y - before[u].y));
    // This world has no portals, so one step changes each coordinate by 1 at most. An army moved
    // on again when the pass reaches its new square could end 2 away.
    EXPECT_LE(d, 1) << "unit " << u;
    moved += d > 0;
  }
  EXPECT_GT(moved, 10);
  // The wanderer and the units on its square stay.
  EXPECT_TRUE(at(unitlast - 1, 1, 1));

  // The same world and seed again give the same world.
  SetUp();
  busyworld();
  seedrnd(77);
  moveallindependents(IND);
  ASSERT_EQ(first.size(), static_cast<size_t>(unitlast + 1));
  // Whole unit records are compared byte by byte, so a difference in any field counts and not only
  // one in position.
  EXPECT_EQ(memcmp(first.data(), unittab, first.size() * sizeof(unit)), 0);
  EXPECT_EQ(memcmp(counts.data(), &squnits[0][0], counts.size() * sizeof(int16_t)), 0);
}

TEST_F(Independents, SquareWalksGiveTheSameUnitsWithOrWithoutTheLiveIndex) {
  busyworld();
  std::vector<std::vector<int32_t>> plain;
  for (int32_t x = 0; x < 20; x++)
    for (int32_t y = 0; y < 12; y++) {
      std::vector<int32_t> v;
      for (int32_t u = sqwalkfirst(x, y); u >= 0; u = sqwalknext(u, x, y)) v.push_back(u);
      plain.push_back(v);
    }
  startliveindex();
  // Move a few units about, as a pass would.
  for (int32_t u = 0; u <= unitlast; u += 4) {
    // The old square is read before the column is overwritten, because the index has to be told
    // where the unit came from.
    const int32_t ox = unittab[u].x, oy = unittab[u].y;
    // Column 19 wraps round to 0, so units move to lower columns as well as higher ones and all
    // stay on plane 0.
    unittab[u].x = (ox + 1) % 20;
    liveindexmoved(u, ox, oy);
  }
  std::vector<std::vector<int32_t>> live;
  for (int32_t x = 0; x < 20; x++)
    for (int32_t y = 0; y < 12; y++) {
      std::vector<int32_t> v;
      for (int32_t u = sqwalkfirst(x, y); u >= 0; u = sqwalknext(u, x, y)) v.push_back(u);
      live.push_back(v);
    }
  stopliveindex();
  size_t i = 0;
  for (int32_t x = 0; x < 20; x++)
    for (int32_t y = 0; y < 12; y++, i++) {
      std::vector<int32_t> v;
      for (int32_t u = sqwalkfirst(x, y); u >= 0; u = sqwalknext(u, x, y)) v.push_back(u);
      // With the index stopped, the walk works from the unit table alone and serves as the
      // reference. The lists are compared in order, so the index must return the units in the same
      // sequence too.
      EXPECT_EQ(v, live[i]) << x << "," << y;
    }
  // Guards the test itself: if the moves had changed no square's list, an index that was never
  // updated would pass as well.
  EXPECT_NE(plain, live);
}

// A main world of rough land with water, walls, villages, mines, fires,
// cold sites and portals, and armies of slot 24 of ten kinds of taste (more kinds than the
// pass keeps tastes for), a few strangers, the Empire and a wanderer.
void variedworld(uint32_t seed) {
  // Everything random below is drawn after this, so the same seed rebuilds the same world and also
  // leaves the generator in the same state. The passes that follow simply draw on from there.
  seedrnd(seed);
  const int16_t land[] = {TERR_PLAIN, TERR_PLAIN, FOREST, MOUNTAINS, SWAMP, SEA, TERR_CAVEWALL, VILLAGE, GOLDMINE};
  for (int32_t x = 0; x < 20; x++)
    for (int32_t y = 0; y < 12; y++) {
      paint(x, y, 1, 1, land[rnd(9)]);
      if (rnd(20) == 0) squares[x][y].fire = FIRE_HATED;
    }
  // Sites that chill or turn the seasons of the squares around, in winter
  // on the even seeds.
  paint(6, 4, 1, 1, 139);
  paint(13, 8, 1, 1, 122);
  season = static_cast<int16_t>(seed % 2 ? SEASON_SPRING : SEASON_WINTER);
  // Portal 4 has more exits than a pick keeps on the odd seeds.
  squares[2][9].portal = 4;
  squares[15][3].portal = 4;
  squares[planex(PLANE_HADES) + 3][3].portal = -4;
  // The 110 exits fill rows 6 to 10 and the first ten columns of row 11. Together with the one in
  // Hades that makes 111.
  if (seed % 2)
    for (int32_t i = 0; i < 110; i++) squares[i % 20][i / 20 + 6].portal = -4;
  const uint64_t kinds[10] = {0,           MV_FAST,   MV_FOREST1,    MV_STRAY,  MV_MOUNTAIN1 | MV_MONEY1,
                              MV_HORROR,   MV_AGGRESSIVE | MV_STRAY, MV_TUNNEL, MV_SWAMP1 | MV_COASTAL,
                              MV_WATER};
  int32_t rows[10];
  // Units of one kind share a template here, unlike those made by indep, so a change to one row
  // would reach all of its units.
  for (int32_t k = 0; k < 10; k++) rows[k] = movetemplate(kinds[k]);
  for (int32_t x = 0; x < 20; x++)
    for (int32_t y = 0; y < 12; y++) {
      if (terraintab[squares[x][y].terrain].apcost == APCOST_WALL || rnd(3) != 0) continue;
      // About 8 in 100 armies go to slot 3 and 5 in 100 to the Empire, since the second draw
      // happens only if the first fails. The other 87 or so are independents.
      const int32_t owner = rnd(12) == 0 ? 3 : rnd(20) == 0 ? PL_EMPIRE : IND;
      // One kind is drawn for the whole stack. Half of the stacks are single units and the others
      // have 6 to 9.
      const int32_t k = rnd(10);
      // Lone units and stacks far beyond three times their strength.
      for (int32_t n = rnd(2) ? 1 : 6 + rnd(4); n > 0; n--) putunit(x, y, owner, rows[k]);
    }
  // Armies on the entrances, which step through them now and then.
  for (const auto &[x, y] : {std::pair{2, 9}, std::pair{15, 3}}) {
    // The random land may have put a wall, water or fire here, so the entrances are made plain and
    // unlit before a fast unit is placed on each.
    paint(x, y, 1, 1, TERR_PLAIN);
    squares[x][y].fire = 0;
    putunit(x, y, IND, rows[1]);
  }
  const int32_t c = mover(1, 1, MV_FAST, IND);
  setmonability(unittab[own(c)].mnr, FX_INDWANDER, 3);
}

// The pass as one square's move after another, none of them knowing of the
// others: what the pass keeps between its squares must answer the same.
void squarebysquare(int32_t p) {
  resetdrawcache();
  clearindepmoved();
  for (int32_t x = 0; x < scanwidth; x++)
    for (int32_t y = 0; y < worldh; y++) {
      // Squares already moved onto, empty ones, those another side defends and those with a
      // wanderer are left out. A pending battle has the count -1 and is not caught by the test for
      // 0, so it goes on to moveindepsquare.
      if (indepmoved[x][y] || squnits[x][y] == 0 || squares[x][y].defender != p || wandererat(x, y)) continue;
      moveindepsquare(p, x, y, 0);
    }
  // The comparison covers whole unit records, so the shapes of the living units are brought up to
  // date once the moves are over.
  for (int32_t u = 0; u <= unitlast; u++)
    if (unittab[u].hp > 0 && unittab[u].owner == p) updateshape(u);
}

}  // namespace

// Plays the same world twice from one seed, first with the whole pass and then square by square,
// and demands identical units, counts and generator state. Anything the pass remembers between
// squares may save work but must not change a result, nor the number or order of its draws.
TEST_F(Independents, ThePassAnswersAsItsSquaresOneByOne) {
  const int16_t oldseason = season;
  int32_t moved = 0;
  for (uint32_t seed = 1; seed <= 4; seed++) {
    SCOPED_TRACE(seed);
    SetUp();
    variedworld(seed);
    const std::vector<unit> start(unittab, unittab + unitlast + 1);
    // Slot 3's few armies move too: its pass meets its first square late.
    for (int32_t pass = 0; pass < 3; pass++) {
      // Both runs must alternate the two owners in the same order, because each pass starts from
      // the positions and the generator state that the one before it left.
      moveallindependents(IND);
      moveallindependents(3);
    }
    const std::vector<unit> whole(unittab, unittab + unitlast + 1);
    const std::vector<int16_t> counts(&squnits[0][0], &squnits[0][0] + MAPW * MAPH);
    // Taken before the world is rebuilt, since the second run seeds and uses the same global
    // generator.
    const randstate after = rndstate();

    SetUp();
    variedworld(seed);
    for (int32_t pass = 0; pass < 3; pass++) {
      squarebysquare(IND);
      squarebysquare(3);
    }
    ASSERT_EQ(whole.size(), static_cast<size_t>(unitlast + 1));
    EXPECT_EQ(memcmp(whole.data(), unittab, whole.size() * sizeof(unit)), 0);
    EXPECT_EQ(memcmp(counts.data(), &squnits[0][0], counts.size() * sizeof(int16_t)), 0);
    // A single draw too many or too few shows up here, even when every unit happens to end on the
    // right square.
    EXPECT_EQ(after.pos, randpos);
    EXPECT_EQ(after.rot, randrot);
    EXPECT_EQ(after.xr, randxor);
    // Counts the units that ended away from their start, over all four seeds. The total must
    // exceed 40, or the equal results might come from two worlds in which hardly anything moved.
    for (size_t u = 0; u < whole.size(); u++) moved += whole[u].x != start[u].x || whole[u].y != start[u].y;
    TearDown();
  }
  // The season is a global that variedworld sets to winter or spring, so the value found at the
  // start is put back for later tests.
  season = oldseason;
  EXPECT_GT(moved, 40);
}
