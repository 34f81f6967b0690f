// The way of a battle unit to a cell.
#include "battle/batpath.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle/battlefield.h"
#include "battle/battleground.h"
#include "battle/battlestate.h"
#include "battle/hit.h"
#include "movefield.h"
#include "rndscript.h"
#include "runtime/rng.h"
#include "units/monlookup.h"
#include "units/montab.h"
#include "units/unitstore.h"

namespace {

using BatPath = movefield;

int32_t at(int32_t player, int32_t mnr, int32_t col, int32_t row) { return stand(soldier(player, mnr), col, row); }

// A wall across the field at the column with one gap at the row.
void wallwithgap(int32_t col, int32_t gaprow) {
  for (int32_t r = 0; r < BATROWS; r++)
    if (r != gaprow) flag(col, r, BSQ_ROCK);
}

TEST_F(BatPath, ResultsCostsAndFirstSteps) {
  // A blocking line across the field, and rocks that leave one first step.
  const auto obstacle = [] {
    for (int32_t r = 0; r < BATROWS; r++) flag(8, r, BSQ_BLOCKED);
    flag(6, 9, BSQ_ROCK);
    flag(6, 11, BSQ_ROCK);
  };
  const struct {
    const char *what;
    std::function<void()> terrain;
    int32_t mnr, ucol, urow;  // ucol -1: the unit is off the grid
    int32_t col, row;
    int32_t cost, dx, dy;
  } cases[] = {
      {"a negative column", [] {}, FOOTMAN, 5, 5, -1, 3, PATH_BADARG, 0, 0},
      {"a negative row", [] {}, FOOTMAN, 5, 5, 3, -1, PATH_BADARG, 0, 0},
      {"a unit off the grid", [] {}, FOOTMAN, -1, 0, 3, 3, PATH_NOTONFIELD, 0, 0},
      {"a destination of rock", [] { flag(8, 5, BSQ_ROCK); }, FOOTMAN, 5, 5, 8, 5, PATH_NOROOM, 0, 0},
      {"a footprint past the bottom edge", [] {}, TRAMPLER, 5, 5, 8, 19, PATH_NOROOM, 0, 0},
      {"deep water it would drown in", [] { batcell(8, 5)->ground = BGR_DEEP; }, FOOTMAN, 5, 5, 8, 5, PATH_NOROOM, 0,
       0},
      {"a destination walled in",
       [] {
         for (int32_t c = 7; c <= 9; c++)
           for (int32_t r = 4; r <= 6; r++)
             if (c != 8 || r != 5) flag(c, r, BSQ_ROCK);
       },
       FOOTMAN, 2, 5, 8, 5, PATH_UNREACHABLE, 0, 0},
      {"standing there already", [] {}, FOOTMAN, 5, 5, 5, 5, 0, 0, 0},
      {"a straight way", [] { flag(6, 4, BSQ_ROCK); flag(6, 6, BSQ_ROCK); }, FOOTMAN, 5, 5, 9, 5, 4, 1, 0},
      {"round a wall through its gap",
       [] {
         wallwithgap(8, 2);
         flag(4, 9, BSQ_ROCK);
         flag(5, 9, BSQ_ROCK);
       },
       FOOTMAN, 5, 10, 12, 10, 16, 1, -1},
      {"an obstacle a walker cannot pass", obstacle, FOOTMAN, 5, 10, 12, 10, PATH_UNREACHABLE, 0, 0},
      {"an obstacle a flyer passes", obstacle, FLYER, 5, 10, 12, 10, 7, 1, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    emptyfield(40);
    c.terrain();
    const int32_t u = soldier(0, c.mnr);
    if (c.ucol >= 0) stand(u, c.ucol, c.urow);
    // Other units never block the way.
    stand(soldier(1, FOOTMAN), 7, c.urow);
    int32_t dx = 9, dy = 9;
    const std::string log = logof([&] { EXPECT_EQ(batpath(u, c.col, c.row, dx, dy), c.cost); });
    EXPECT_EQ(dx, c.dx) << log;
    EXPECT_EQ(dy, c.dy) << log;
    const bool searched = c.cost >= 0 || c.cost == PATH_UNREACHABLE;
    EXPECT_EQ(log.find("  pathfinding: k") != std::string::npos, searched) << log;
  }
  int32_t dx, dy;
  EXPECT_EQ(batpath(-1, 3, 3, dx, dy), PATH_BADARG);
}

// Costs written within a sweep feed the rest of it, and the wave stops as
// soon as it reaches the unit. From (8,0) to (5,3) past the rocks at (5,2)
// and (6,2) the way is 4 steps, through (7,2). In the third sweep the first
// row is swept before the second: the chain from the left gives (7,1) cost 4
// and (8,0) cost 5 before (7,2) at cost 2 lowers (7,1) and (8,1) to 3. The
// unit's square keeps 5, and its two cheapest neighbours tie.
TEST_F(BatPath, TheCostIsWhatTheWaveLeftAndTiesAreDrawn) {
  const struct {
    const char *what;
    std::vector<drawwant> draws;
    int32_t dx, dy;
  } cases[] = {
      {"the later square on a low draw", {{100, 0, 49}}, 0, 1},
      {"the earlier square on a high draw", {{100, 50, 99}}, -1, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    emptyfield(40);
    flag(5, 2, BSQ_ROCK);
    flag(6, 2, BSQ_ROCK);
    const int32_t u = at(0, FOOTMAN, 8, 0);
    scriptdraws(c.draws);
    const randstate before = rndstate();
    int32_t dx, dy;
    const std::string log = logof([&] { EXPECT_EQ(batpath(u, 5, 3, dx, dy), 5); });
    EXPECT_NE(log.find("  pathfinding: k2, a"), std::string::npos) << log;
    EXPECT_NE(log.find(", cost5\n"), std::string::npos) << log;
    EXPECT_EQ(drawssince(before), 1);
    EXPECT_EQ(dx, c.dx);
    EXPECT_EQ(dy, c.dy);
  }
}

TEST_F(BatPath, PathToUnitGoesToItsAnchor) {
  const int32_t u = at(0, FOOTMAN, 5, 5);
  const int32_t t = at(1, TRAMPLER, 9, 5);
  flag(6, 4, BSQ_ROCK);
  flag(6, 6, BSQ_ROCK);
  int32_t dx = 9, dy = 9;
  EXPECT_EQ(pathtounit(u, t, dx, dy), 4);
  EXPECT_EQ(dx, 1);
  EXPECT_EQ(dy, 0);
  const int32_t away = soldier(1, FOOTMAN);
  EXPECT_EQ(pathtounit(u, away, dx, dy), PATH_BADARG);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);
}


// Searches of one mover on a held field test each cell once for all of them:
// every search, held or not, must find the same costs, steps and draws, also
// when a search of another mover comes between and when the held mover's
// searches follow one that ended without the hold.
TEST_F(BatPath, HeldSearchesFindWhatFreshOnesFind) {
  struct search {
    int32_t col, row;
  };
  int32_t reached = 0, failed = 0;
  for (uint32_t seed : {31u, 32u, 33u}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 gen(seed);
    emptyfield(40);
    for (int32_t i = 0; i < 160; i++)
      flag(static_cast<int32_t>(gen() % 40), static_cast<int32_t>(gen() % BATROWS), gen() % 3 ? BSQ_ROCK : BSQ_BLOCKED);
    // A wall splits the field but for one gap, closed on odd seeds.
    wallwithgap(20, seed % 2 ? -1 : static_cast<int32_t>(gen() % BATROWS));
    const int32_t movers[] = {at(0, FOOTMAN, 2, 3), at(0, GIANT, 4, 12), at(1, FLYER, 30, 8), at(0, TRAMPLER, 6, 16)};
    std::vector<search> searches;
    for (int32_t i = 0; i < 12; i++)
      searches.push_back({static_cast<int32_t>(gen() % 40), static_cast<int32_t>(gen() % BATROWS)});
    for (const int32_t u : movers) {
      // The plain answers, one search at a time.
      struct answer {
        int32_t cost, dx, dy;
        randstate after;
      };
      std::vector<answer> plain;
      seedrnd(seed);
      for (const search &s : searches) {
        answer a{};
        a.cost = batpath(u, s.col, s.row, a.dx, a.dy);
        a.after = rndstate();
        plain.push_back(a);
        (a.cost >= 0 ? reached : failed)++;
      }
      seedrnd(seed);
      const heldroom still(u);
      for (size_t i = 0; i < searches.size(); i++) {
        SCOPED_TRACE(testing::Message() << "unit " << u << ", search " << i);
        int32_t dx, dy;
        ASSERT_EQ(batpath(u, searches[i].col, searches[i].row, dx, dy), plain[i].cost);
        EXPECT_EQ(dx, plain[i].dx);
        EXPECT_EQ(dy, plain[i].dy);
        const randstate now = rndstate();
        EXPECT_EQ(now.pos, plain[i].after.pos);
        EXPECT_EQ(now.rot, plain[i].after.rot);
        EXPECT_EQ(now.xr, plain[i].after.xr);
        // Another mover's search between two held ones tests its own cells.
        if (i == 5) {
          const randstate before = rndstate();
          int32_t ox, oy;
          batpath(movers[(u == movers[0]) ? 1 : 0], 10, 10, ox, oy);
          setrndstate(before);
        }
      }
    }
  }
  EXPECT_GT(reached, 20);
  EXPECT_GT(failed, 10);
}

// Through a fight the searches keep whether a kind of mover may stand at a
// cell no piece lies near. Each search here is audited: every kept answer it
// is handed is held against a fresh test. Between the searches pieces burn,
// fall to 0 hit points and leave the grid without telling the searches
// (cells near a piece, also those a larger piece anchored up or left
// covers, must be tested afresh every time), and walls are placed and taken
// off as the fight places them.
TEST_F(BatPath, KeptRoomAgreesWithAFreshTestWhilePiecesChange) {
  ASSERT_GE(indexedmn2n("Stone Wall", 1), 0);
  const uint32_t seeds[] = {41u, 42u, 43u, 44u};
  int32_t checks = 0, reached = 0;
  for (const uint32_t seed : seeds) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 gen(seed);
    emptyfield(40);
    const auto anycol = [&gen] { return static_cast<int32_t>(gen() % 40); };
    const auto anyrow = [&gen] { return static_cast<int32_t>(gen() % BATROWS); };
    for (int32_t i = 0; i < 60; i++) flag(anycol(), anyrow(), gen() % 2 ? BSQ_ROCK : BSQ_BLOCKED);
    // Pools of water and of lava, some under pieces.
    for (int32_t i = 0; i < 40; i++) batcell(anycol(), anyrow())->ground = i % 2 ? BGR_WATER : BGR_LAVA;
    std::vector<int32_t> pieces;
    for (int32_t i = 0; i < 24; i++) {
      const int32_t kinds[] = {WALLPIECE, WALKPIECE, BIGPIECE};
      const int32_t c = anycol(), r = anyrow();
      if (getbatterr(c, r, 0) < 0) pieces.push_back(piece(kinds[i % 3], c, r));
    }
    const int32_t movers[] = {at(0, FOOTMAN, 1, 2), at(0, TRAMPLER, 2, 14), at(1, FLYER, 38, 8), at(1, GIANT, 35, 15)};
    keepstandroom();
    standroomaudit = true;
    standroomchecks = standroommisses = 0;
    for (int32_t step = 0; step < 40; step++) {
      const int32_t u = movers[step % 4];
      int32_t dx, dy;
      if (batpath(u, anycol(), anyrow(), dx, dy) >= 0) reached++;
      // A change the searches are not told of, to a piece's state or by
      // taking it off the grid.
      const int32_t p = pieces[gen() % pieces.size()];
      switch (gen() % 4) {
        case 0: unittab[p].flags ^= UST_BURNING; break;
        case 1: unittab[p].hp = unittab[p].hp > 0 ? 0 : 10; break;
        case 2:
          for (int32_t i = 0; i < 40 * BATROWS; i++)
            if (battlefield[i].terr == p) battlefield[i].terr = -1;
          break;
        default: break;
      }
      // Changes of where pieces lie, made as the fight makes them.
      if (step % 5 == 2) placeterrunit("Stone Wall", anycol(), anyrow(), 0, 0, 0, 0);
      if (step % 7 == 3) removefrombattlefield(pieces[gen() % pieces.size()]);
    }
    standroomaudit = false;
    forgetstandroom();
    EXPECT_EQ(standroommisses, 0) << "of " << standroomchecks;
    checks += standroomchecks;
  }
  EXPECT_GT(checks, 2000);
  EXPECT_GT(reached, 40);
}

}  // namespace
