// One step of a commander's army: its refusals, which change nothing, and
// everything a step brings about.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "classes/players.h"
#include "moveworld.h"
#include "movement/move.h"
#include "runtime/rng.h"
#include "support/worldfixture.h"
#include "units/fx.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/squares.h"
#include "world/terrain.h"
#include "world/vision.h"
#include "worldgen/planes.h"

using Move = moveworld;

namespace {

// The numbers matter beyond painting: FOREST's value is spelled out as "terr 2" in the log line
// that TheArmyStepsAndPaysTheSquaresPoints expects.
constexpr int16_t FOREST = 2, SEA = 27, HILLS = 73, LABYRINTH = 100;
constexpr int32_t FX_SHIP = fxid("ship");
constexpr int32_t FX_BURNFOREST = fxid("burnforest");

// The state a refused move must leave as it was: units, commanders (without
// their cached action points), the squares of the world with their counts,
// and the game generator.
struct snapshot {
  std::vector<unit> units;
  std::vector<com> coms;
  std::vector<square> squares;
  std::vector<int16_t> counts;
  randstate rng;
};

snapshot take() {
  snapshot s;
  // unitlast and comlast are the last indexes in use, not counts, hence the + 1. An index of -1
  // gives an empty vector, which sameitems accepts.
  s.units.assign(unittab, unittab + unitlast + 1);
  s.coms.assign(comtab, comtab + comlast + 1);
  // Only the copies are zeroed, never comtab itself, so a move may refresh this cache and still
  // count as having changed nothing.
  for (com &c : s.coms) c.aplcache = 0;
  for (int32_t x = 0; x < worldw; x++)
    for (int32_t y = 0; y < worldh; y++) {
      s.squares.push_back(squares[x][y]);
      s.counts.push_back(squnits[x][y]);
    }
  s.rng = rndstate();
  return s;
}

// Compares raw bytes, so a change in any field counts without a list of fields to maintain, but T
// must be a plain type without pointers to owned data. The empty test keeps memcmp from being
// handed a null pointer, which is undefined even for zero bytes.
template <class T>
bool sameitems(const std::vector<T> &a, const std::vector<T> &b) {
  return a.size() == b.size() && (a.empty() || memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// Takes a second snapshot and compares it with the first. The generator is judged by the draws
// made since a, so nothing between take() and this call may draw a random number.
bool unchanged(const snapshot &a) {
  const snapshot b = take();
  return sameitems(a.units, b.units) && sameitems(a.coms, b.coms) && sameitems(a.squares, b.squares) &&
         a.counts == b.counts && drawssince(a.rng) == 0;
}

struct at {
  int32_t x, y;
};
at where(int32_t unr) { return {unittab[unr].x, unittab[unr].y}; }
bool operator==(at a, at b) { return a.x == b.x && a.y == b.y; }
// googletest finds this by argument-dependent lookup, so a failed comparison prints "6,5" instead
// of raw bytes.
void PrintTo(at a, std::ostream *os) { *os << a.x << "," << a.y; }

// The name belongs to the unit's entry in montab, not to the unit. Two units sharing an mnr would
// share the name, so a test that tells units apart by name needs them to have separate entries;
// the same goes for setmonability.
void rename(int32_t unr, const char *name) { snprintf(montab[unittab[unr].mnr].name, MONNAME_SIZE, "%s", name); }

}  // namespace

TEST_F(Move, RefusalsChangeNothing) {
  paint(8, 8, 1, 1, SEA);
  paint(10, 1, 1, 1, TERR_CAVEWALL);
  const int32_t gate = planex(1) + 2;
  // Portals are linked by number: a positive one is an entrance, a negative one an exit. Here 7
  // joins two entrances, and -8 on this plane is the exit of the 8 beyond, so a commander standing
  // on (14,5) cannot use it to go back.
  squares[12][5].portal = 7;
  squares[gate][2].portal = 7;
  squares[14][5].portal = -8;
  squares[gate][4].portal = 8;
  struct refusal {
    const char *what;
    std::function<int32_t()> commander;  // sets the case up
    int32_t x, y;
    int32_t code;
  };
  const refusal cases[] = {
      {"negative commander", [] { return -1; }, 6, 5, MOVE_BADCOM},
      {"commander above the last", [] { return comlast + 1; }, 6, 5, MOVE_BADCOM},
      {"onto its own square", [] { return mover(5, 5, 0); }, 5, 5, MOVE_SAMESQUARE},
      {"target on no plane", [] { return mover(5, 11, 0); }, 5, 12, MOVE_NOPLANE},
      {"standing on no plane",
       [] {
         const int32_t c = mover(5, 5, 0);
         // One row below the map. The target in row worldh - 1 is then still a neighbour, so the
         // refusal comes from the square the commander stands on and not from the distance.
         unittab[own(c)].y = worldh;
         return c;
       },
       5, worldh - 1, MOVE_NOPLANE},
      {"next square, next plane", [] { return mover(19, 5, MV_FLYING); }, 20, 5, MOVE_NOPLANE},
      {"next square, previous plane", [] { return mover(20, 5, MV_FLYING); }, 19, 4, MOVE_NOPLANE},
      {"two squares off without portal", [] { return mover(5, 5, 0); }, 7, 5, MOVE_NOPORTAL},
      {"portal to an unknown entrance", [] { return mover(12, 5, 0); }, gate, 2, MOVE_NOPORTAL},
      {"from an exit", [] { return mover(14, 5, 0); }, gate, 4, MOVE_NOPORTAL},
      {"portal to an unlinked square", [] { return mover(12, 5, 0); }, gate, 4, MOVE_NOPORTAL},
      {"no points left",
       [] {
         const int32_t c = mover(5, 5, 0);
         unittab[own(c)].apused = 3;
         return c;
       },
       6, 5, MOVE_NOAP},
      {"a follower without points",
       [] {
         const int32_t c = mover(5, 5, 0);
         // The commander's own unit keeps its points; a single exhausted follower is enough to
         // hold back the whole army.
         unittab[follower(c, 0)].apused = 3;
         return c;
       },
       6, 5, MOVE_NOAP},
      {"insane",
       [] {
         const int32_t c = mover(5, 5, 0);
         unittab[own(c)].flags |= UST_INSANE;
         return c;
       },
       6, 5, MOVE_INSANE},
      {"in a pending battle",
       [] {
         const int32_t c = mover(3, 3, 0);
         putunit(3, 3, 1, movetemplate(0));
         return c;
       },
       4, 3, MOVE_MAYNOT},
      {"walker onto the sea", [] { return mover(8, 7, 0); }, 8, 8, MOVE_CANNOTENTER},
      {"walker into a wall", [] { return mover(10, 2, 0); }, 10, 1, MOVE_CANNOTENTER},
      {"stationary", [] { return mover(5, 5, MV_STATIONARY); }, 6, 5, MOVE_STATIONARY},
      {"digging diagonally", [] { return mover(9, 2, MV_TUNNEL | MV_PASSWALL); }, 10, 1, MOVE_DIAGONALDIG},
      {"commander without unit",
       [] {
         const int32_t c = mover(5, 5, 0);
         // The number still names a commander in range, yet without a unit it is refused with the
         // same code as a number out of range.
         setcomunit(c, -1);
         return c;
       },
       6, 5, MOVE_BADCOM},
  };
  for (const refusal &c : cases) {
    SCOPED_TRACE(c.what);
    // The setup changes the world itself, so it has to run before the snapshot; taken the other
    // way round, every case would look like a changed world.
    const int32_t cnr = c.commander();
    const snapshot before = take();
    EXPECT_EQ(move(cnr, c.x, c.y), c.code);
    EXPECT_TRUE(unchanged(before));
  }
  EXPECT_EQ(logof(1, [] { move(-4, 1, 1); }), "move: neg cnr\n");
}

TEST_F(Move, AnEmptyVoidPlaneTakesNobody) {
  novoid();
  // The same square is a legal target in TheVoidSwallowsTheArmyIntoItsMiddle; novoid() makes the
  // difference here.
  paint(6, 5, 1, 1, TERR_VOID);
  const int32_t cnr = mover(5, 5, 0);
  const snapshot before = take();
  EXPECT_EQ(move(cnr, 6, 5), MOVE_NOPLANE);
  EXPECT_TRUE(unchanged(before));
}

TEST_F(Move, TheArmyStepsAndPaysTheSquaresPoints) {
  paint(6, 5, 1, 1, FOREST);
  const int32_t cnr = mover(5, 5, 0);
  const int32_t a = follower(cnr, 0), b = follower(cnr, 0);
  // Preset to a value other than -2, so that the check below proves the step has reset it.
  squares[6][5].showunit = 1;
  std::string log;
  log = logof(1, [&] { EXPECT_EQ(move(cnr, 6, 5), MOVE_DONE); });
  for (const int32_t u : {own(cnr), a, b}) {
    SCOPED_TRACE(u);
    EXPECT_EQ(where(u), (at{6, 5}));
    EXPECT_EQ(unittab[u].apused, 2);
    // fol holds the commander's number, not the number of its unit. The commander's own unit
    // follows nobody and keeps -1.
    EXPECT_EQ(unittab[u].fol, u == own(cnr) ? -1 : cnr);
  }
  EXPECT_NE(log.find("move [->6,5] terr 2, cantunnel 0, mp 2\n"), std::string::npos);
  // Both squares are counted again, the owner sees the new one and the map
  // view's caches are stale.
  EXPECT_EQ(squnits[5][5], 0);
  EXPECT_EQ(squnits[6][5], 3);
  EXPECT_EQ(squares[6][5].defender, 0);
  EXPECT_GE(squares[6][5].known[0], KNOWN_INVIEW);
  EXPECT_EQ(squares[6][5].showunit, -2);
  EXPECT_EQ(squares[6][5].showcom, -2);
}

TEST_F(Move, StepChargesByTheFinalSquaresPrice) {
  const struct {
    const char *what;
    int16_t terrain;
    int16_t apcost;  // 0: the table's
    int32_t apused;
  } cases[] = {
      {"plain", TERR_PLAIN, 0, 1},
      {"hills", HILLS, 0, 2},
      {"labyrinth", LABYRINTH, 0, 9},
      {"a mod's hills of twelve points", HILLS, 12, 10},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // The changed price stays in terraintab for the rest of the loop, so the row with the modded
    // hills must come after the row that expects the table's 2. Its twelve points are charged as
    // ten, while the labyrinth's nine are charged in full.
    if (c.apcost) terraintab[c.terrain].apcost = c.apcost;
    paint(6, 5, 1, 1, c.terrain);
    const int32_t cnr = mover(5, 5, MV_FAST);
    EXPECT_EQ(move(cnr, 6, 5), MOVE_DONE);
    EXPECT_EQ(unittab[own(cnr)].apused, c.apused);
  }
}

TEST_F(Move, StraysAreReleasedNotMoved) {
  const int32_t cnr = mover(5, 5, 0);
  rename(own(cnr), "Captain");
  const int32_t dead = follower(cnr, 0), theirs = follower(cnr, 0), far = follower(cnr, 0), good = follower(cnr, 0);
  rename(dead, "Ghost");
  rename(theirs, "Turncoat");
  rename(far, "Straggler");
  // The fields are written directly so that each unit still follows cnr when move() runs; the
  // broken link is what move() has to find and undo.
  unittab[dead].hp = 0;
  unittab[theirs].owner = 1;
  unittab[far].y = 7;
  const std::string log = logof(1, [&] { EXPECT_EQ(move(cnr, 6, 5), MOVE_DONE); });
  EXPECT_NE(log.find("Ghost was following Captain despite being dead\n"), std::string::npos);
  EXPECT_NE(log.find("*** Turncoat was following Captain despite being on the wrong team\n"), std::string::npos);
  EXPECT_NE(log.find("*** Straggler was following Captain from a distance\n"), std::string::npos);
  EXPECT_EQ(where(good), (at{6, 5}));
  EXPECT_EQ(unittab[good].fol, cnr);
  const struct {
    int32_t unr;
    at stays;
  } strays[] = {{dead, {5, 5}}, {theirs, {5, 5}}, {far, {5, 7}}};
  for (const auto &s : strays) {
    SCOPED_TRACE(s.unr);
    EXPECT_EQ(unittab[s.unr].fol, -1);
    EXPECT_EQ(where(s.unr), s.stays);
  }
}

TEST_F(Move, ShipsPayInHalfStepsOnWater) {
  paint(3, 4, 5, 3, SEA);  // columns 3 to 7
  const int32_t cnr = mover(5, 5, MV_WATER | MV_SHIPMOVE);
  const int32_t oars = boat(cnr);
  const int32_t sail = boat(cnr);
  // Only the sail's type becomes a ship; the oars stay on half-steps like the commander. Over the
  // three moves the sail's used points go 1, 2, 3 and the others' 0, 1, 2.
  setmonability(unittab[sail].mnr, FX_SHIP, 1);
  // The first half-step is free, the second costs a point; a ship pays at once.
  EXPECT_EQ(move(cnr, 6, 5), MOVE_DONE);
  EXPECT_EQ(unittab[own(cnr)].apused, 0);
  EXPECT_EQ(unittab[oars].apused, 0);
  EXPECT_EQ(unittab[sail].apused, 1);
  EXPECT_EQ(move(cnr, 7, 5), MOVE_DONE);
  EXPECT_EQ(unittab[own(cnr)].apused, 1);
  EXPECT_EQ(unittab[oars].apused, 1);
  EXPECT_EQ(unittab[sail].apused, 2);
  // Landing is paid in whole points.
  EXPECT_EQ(move(cnr, 8, 5), MOVE_DONE);
  EXPECT_EQ(unittab[own(cnr)].apused, 2);
  EXPECT_EQ(unittab[oars].apused, 2);
  EXPECT_EQ(unittab[sail].apused, 3);
}

TEST_F(Move, DiggersDigThroughCaveWalls) {
  paint(10, 1, 1, 1, TERR_CAVEWALL);
  const int32_t cnr = mover(10, 2, MV_FAST);
  // The commander cannot tunnel; one digger among the followers opens the wall for everyone. The
  // step goes straight up because digging diagonally is refused.
  follower(cnr, MV_TUNNEL);
  const std::string log = logof(1, [&] { EXPECT_EQ(move(cnr, 10, 1), MOVE_DONE); });
  EXPECT_NE(log.find("move [->10,1] terr 51, cantunnel 1, mp 5\n"), std::string::npos);
  EXPECT_NE(log.find("digsquare 0 at 10,1\n"), std::string::npos);
  EXPECT_NE(squares[10][1].terrain, TERR_CAVEWALL);
  EXPECT_EQ(unittab[own(cnr)].apused, 5);
}

TEST_F(Move, ForestBurnersSetForestsAlightUnlessSnowy) {
  const struct {
    const char *what;
    // burn1 goes to the commander's unit and burn2 to its follower, and the army's abilities add
    // up: 50 + 50 = 100 lights the forest, 50 + 49 = 99 does not.
    int32_t burn1, burn2;
    bool snowy;
    int16_t fire;
  } cases[] = {
      {"one burner", 100, 0, false, 100},
      {"two half burners", 50, 50, false, 100},
      {"not enough", 50, 49, false, 0},
      {"snowy forest", 100, 0, true, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    paint(6, 5, 1, 1, FOREST);
    // The cases share one square, so the fire left by the case before has to be put out first.
    squares[6][5].fire = 0;
    squares[6][5].ground = c.snowy ? GR_SNOW : GR_GRASS;
    const int32_t cnr = mover(5, 5, MV_FAST);
    setmonability(unittab[own(cnr)].mnr, FX_BURNFOREST, c.burn1);
    setmonability(unittab[follower(cnr, 0)].mnr, FX_BURNFOREST, c.burn2);
    EXPECT_EQ(move(cnr, 6, 5), MOVE_DONE);
    EXPECT_EQ(squares[6][5].fire, c.fire);
  }
}

TEST_F(Move, TheVoidSwallowsTheArmyIntoItsMiddle) {
  paint(6, 5, 1, 1, TERR_VOID);
  const plane &v = planes[PLANE_VOID];
  for (uint32_t seed = 1; seed <= 12; seed++) {
    SCOPED_TRACE(seed);
    const int32_t cnr = mover(5, 5, MV_FAST);
    const int32_t f = follower(cnr, 0);
    // Seeded after the army is built, so that nothing drawn while building it can shift the
    // sequence. The expected square is then worked out on a copy of the state, leaving the game's
    // generator where move() will pick it up. The column is drawn before the row; swapping the
    // two, or an extra draw in move() before them, would break the prediction. With a plane 20
    // wide, the column is x0 + 5 plus a draw from rndfrom(s, 10).
    seedrnd(seed);
    randstate s = rndstate();
    const int32_t vx = v.x0 + v.w / 4 + rndfrom(s, v.w / 2);
    const int32_t vy = v.y0 + v.h / 4 + rndfrom(s, v.h / 2);
    char line[64];
    snprintf(line, sizeof line, "going into void -> %d,%d\n", vx, vy);
    const std::string log = logof(1, [&] { EXPECT_EQ(move(cnr, 6, 5), MOVE_DONE); });
    EXPECT_NE(log.find(line), std::string::npos);
    EXPECT_EQ(where(own(cnr)), (at{vx, vy}));
    EXPECT_EQ(where(f), (at{vx, vy}));
    EXPECT_EQ(getplane(vx, vy), PLANE_VOID);
    // Priced as the Void square it lands on: four points and the void marker.
    EXPECT_EQ(unittab[f].apused, 4);
    // Nobody is left counted on the square that was the target of the step.
    EXPECT_EQ(squnits[6][5], 0);
  }
}

TEST_F(Move, AgarthasDeepSeaLeadsUpToTheMainWorldsWater) {
  const int32_t ax = planex(PLANE_AGARTHA);
  // Agartha is 10 x 10 and lies at the main world's corner: its (3, 3) is
  // the main world's (3, 3).
  const struct {
    const char *what;
    int16_t above;
    // With water above, the army ends on the main world; otherwise it stays on the Agarthan square
    // it aimed for. The step costs one point either way, so going up adds nothing.
    at lands;
    const char *log;
  } cases[] = {
      {"sea above", SEA, {3, 3}, "going to veltmark -> 3,3\n"},
      {"land above", TERR_PLAIN, {ax + 3, 3}, "going to veltmark failed (tt 0)\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    paint(3, 3, 1, 1, c.above);
    const int32_t cnr = mover(ax + 3, 4, MV_FLYING);
    const std::string log = logof(1, [&] { EXPECT_EQ(move(cnr, ax + 3, 3), MOVE_DONE); });
    EXPECT_NE(log.find(c.log), std::string::npos);
    EXPECT_EQ(where(own(cnr)), c.lands);
    EXPECT_EQ(unittab[own(cnr)].apused, 1);
  }
}

TEST_F(Move, PortalsCostOnePointAndExitsNeedNoKnowledge) {
  const int32_t gx = planex(1) + 2;
  // Forest costs two points to walk into, so the single point charged below shows that the
  // portal's price replaces the terrain's.
  paint(gx, 2, 1, 2, FOREST);
  squares[5][5].portal = 7;
  squares[gx][2].portal = -7;
  squares[gx][3].portal = 7;
  const struct {
    const char *what;
    int32_t y;
    bool known;
    int32_t code;
  } cases[] = {
      {"to an exit, unknown", 2, false, MOVE_DONE},
      {"to an entrance, unknown", 3, false, MOVE_NOPORTAL},
      {"to an entrance, known", 3, true, MOVE_DONE},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Set in both directions, since row 3 is tried first as unknown and then as known.
    squares[gx][c.y].known[0] = c.known ? KNOWN_REMEMBERED : KNOWN_NEVER;
    const int32_t cnr = mover(5, 5, 0);
    const std::string log = logof(1, [&] { EXPECT_EQ(move(cnr, gx, c.y), c.code); });
    if (c.code != MOVE_DONE) continue;
    // rfind with position 0 matches only at the start, so this must be the first thing logged.
    EXPECT_EQ(log.rfind("Moving through portal\n", 0), 0u);
    EXPECT_EQ(where(own(cnr)), (at{gx, c.y}));
    EXPECT_EQ(unittab[own(cnr)].apused, 1);
  }
}

TEST_F(Move, ComputerPlayersLearnWhereTheEntrancesTheyReachLead) {
  controller[0] = CTRL_AI;
  const int32_t gx = planex(1) + 2;
  // The army merely steps onto this entrance and does not go through; its partner on plane 1 must
  // become known all the same.
  squares[6][5].portal = 9;
  squares[gx][2].portal = 9;
  const int32_t cnr = mover(5, 5, 0);
  EXPECT_EQ(move(cnr, 6, 5), MOVE_DONE);
  EXPECT_GE(squares[gx][2].known[0], KNOWN_REMEMBERED);
}

TEST_F(Move, TheMoverAttacksTheBattleItStarts) {
  putunit(6, 5, 1, movetemplate(0));
  const int32_t cnr = mover(5, 5, 0);
  EXPECT_EQ(move(cnr, 6, 5), MOVE_DONE);
  // A battle on the square replaces the number of units with -1.
  EXPECT_EQ(squnits[6][5], -1);
  EXPECT_EQ(squares[6][5].defender, 1);
  EXPECT_EQ(squares[6][5].attacker, 0);
  // A battle already under way keeps the attacker it has.
  putunit(6, 7, 1, movetemplate(0));
  putunit(6, 7, 2, movetemplate(0));
  // Player 2 arrived second and so is the attacker. Without that the last check would prove
  // nothing, hence ASSERT rather than EXPECT.
  ASSERT_EQ(squares[6][7].attacker, 2);
  const int32_t late = mover(5, 7, 0);
  EXPECT_EQ(move(late, 6, 7), MOVE_DONE);
  EXPECT_EQ(squnits[6][7], -1);
  EXPECT_EQ(squares[6][7].attacker, 2);
}

using MoveDeath = moveworld;

TEST_F(MoveDeath, AFollowerOfNoPossibleCommanderIsFatal) {
  const int32_t cnr = mover(5, 5, 0);
  // MAXCOMS is one past the highest possible commander index. EXPECT_DEATH runs the move in a
  // child process and looks for "gfol" in what it writes to stderr, so the test program itself
  // survives.
  setunitfol(follower(cnr, 0), MAXCOMS);
  EXPECT_DEATH(move(cnr, 6, 5), "gfol");
}
