// The way of a battle unit to a cell.
#include "battle/batpath.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle/battlefield.h"
#include "battle/battleground.h"
#include "battle/battlestate.h"
#include "battle/freecells.h"
#include "battle/hit.h"
#include "movefield.h"
#include "rndscript.h"
#include "runtime/rng.h"
#include "units/fx.h"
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

// A cell of the 40 columns of the rough fields below, drawn from the
// generator.
int32_t drawcol(std::mt19937 &gen) { return static_cast<int32_t>(gen() % 40); }
int32_t drawrow(std::mt19937 &gen) { return static_cast<int32_t>(gen() % BATROWS); }

// A field 40 columns wide strewn from the generator with cells of rock or
// obstacles and with pools of water and of lava.
void roughground(std::mt19937 &gen, int32_t solids, int32_t pools) {
  emptyfield(40);
  for (int32_t i = 0; i < solids; i++) flag(drawcol(gen), drawrow(gen), gen() % 2 ? BSQ_ROCK : BSQ_BLOCKED);
  for (int32_t i = 0; i < pools; i++) batcell(drawcol(gen), drawrow(gen))->ground = i % 2 ? BGR_WATER : BGR_LAVA;
}

// Pieces of the three kinds in turn at cells drawn from the generator,
// each where no piece lies yet; the pieces placed.
std::vector<int32_t> scatterpieces(std::mt19937 &gen, int32_t tries) {
  std::vector<int32_t> pieces;
  for (int32_t i = 0; i < tries; i++) {
    const int32_t kinds[] = {WALLPIECE, WALKPIECE, BIGPIECE};
    const int32_t c = drawcol(gen), r = drawrow(gen);
    if (getbatterr(c, r, 0) < 0) pieces.push_back(piece(kinds[i % 3], c, r));
  }
  return pieces;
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
    // Pools of water and of lava, some under pieces.
    roughground(gen, 60, 40);
    const std::vector<int32_t> pieces = scatterpieces(gen, 24);
    const auto anycol = [&gen] { return drawcol(gen); };
    const auto anyrow = [&gen] { return drawrow(gen); };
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

// The search as it was before waves were kept for other movers: every cell
// tested afresh and every wave spread from the destination alone. Its cost,
// first step, draws and debug line are what batpath must give.
struct freshpath {
  int32_t cost = 0, dx = 0, dy = 0;
  std::string line;
};

int16_t freshcost[MAXBATWIDTH * BATROWS];
bool freshpending[MAXBATWIDTH * BATROWS];

freshpath freshsearch(int32_t u, int32_t col, int32_t row) {
  freshpath p;
  int32_t x0, y0;
  if (u < 0 || col < 0 || row < 0) {
    p.cost = PATH_BADARG;
    return p;
  }
  if (batwidth < 1 || !findbatsquare(u, x0, y0)) {
    p.cost = PATH_NOTONFIELD;
    return p;
  }
  const dangermover m = dangermoverof(u);
  if (!canstandindanger(m, col, row)) {
    p.cost = PATH_NOROOM;
    return p;
  }
  constexpr int16_t none = -1, noroom = -2;
  std::fill(freshcost, freshcost + batwidth * BATROWS, none);
  std::fill(freshpending, freshpending + batwidth * BATROWS, false);
  const auto at = [](int32_t c, int32_t r) { return c * BATROWS + r; };
  freshcost[at(col, row)] = 0;
  freshpending[at(col, row)] = true;
  int32_t c0 = col, c1 = col, r0 = row, r1 = row, waves = 0, changes = 0;
  while (waves < PATHMAXWAVES) {
    changes = 0;
    for (int32_t r = r0; r <= r1; r++)
      for (int32_t c = c0; c <= c1; c++) {
        if (!freshpending[at(c, r)]) continue;
        freshpending[at(c, r)] = false;
        const int16_t next = static_cast<int16_t>(freshcost[at(c, r)] + 1);
        for (int32_t nr = r - 1; nr <= r + 1; nr++)
          for (int32_t nc = c - 1; nc <= c + 1; nc++) {
            if ((nc == c && nr == r) || !batcell(nc, nr)) continue;
            int16_t &there = freshcost[at(nc, nr)];
            if (there == noroom || (there >= 0 && there <= next)) continue;
            if (there == none && !canstandindanger(m, nc, nr)) {
              there = noroom;
              continue;
            }
            there = next;
            freshpending[at(nc, nr)] = true;
            changes++;
          }
      }
    if (changes == 0 || freshcost[at(x0, y0)] >= 0) break;
    c0 = std::max(c0 - 1, 0);
    r0 = std::max(r0 - 1, 0);
    c1 = std::min(c1 + 1, batwidth - 1);
    r1 = std::min(r1 + 1, BATROWS - 1);
    waves++;
  }
  const int16_t cost = std::max(freshcost[at(x0, y0)], none);
  char line[80];
  snprintf(line, sizeof line, "  pathfinding: k%d, a%d, cost%d\n", waves, changes, cost);
  p.line = line;
  if (cost < 0) {
    p.cost = PATH_UNREACHABLE;
    return p;
  }
  int32_t best = -1;
  for (int32_t r = y0 - 1; r <= y0 + 1; r++)
    for (int32_t c = x0 - 1; c <= x0 + 1; c++) {
      if (!batcell(c, r)) continue;
      const int16_t v = freshcost[at(c, r)];
      if (v < 0) continue;
      if (best >= 0 && v == best && rnd(100) >= 50) continue;
      if (best >= 0 && v > best) continue;
      best = v;
      p.dx = c - x0;
      p.dy = r - y0;
    }
  p.cost = cost;
  return p;
}

// One search of the mover by batpath, held against the fresh search from
// the same generator state; logged compares the debug lines too. The cost.
int32_t expectfresh(int32_t u, int32_t col, int32_t row, bool logged) {
  const randstate before = rndstate();
  const freshpath want = freshsearch(u, col, row);
  const randstate wantafter = rndstate();
  setrndstate(before);
  int32_t cost = 0, dx = 9, dy = 9;
  const auto search = [&] { cost = batpath(u, col, row, dx, dy); };
  std::string log;
  if (logged)
    log = logof(search);
  else
    search();
  const randstate after = rndstate();
  EXPECT_EQ(cost, want.cost);
  EXPECT_EQ(dx, want.dx);
  EXPECT_EQ(dy, want.dy);
  EXPECT_EQ(after.pos, wantafter.pos);
  EXPECT_EQ(after.rot, wantafter.rot);
  EXPECT_EQ(after.xr, wantafter.xr);
  if (logged) {
    EXPECT_EQ(log, want.line);
  }
  return cost;
}

// Moves a unit's anchor as the fight does.
void moveto(int32_t u, int32_t col, int32_t row) {
  int32_t c, r;
  if (findbatunit(u, c, r)) setbatunit(batcell(c, r), -1);
  setbatunit(batcell(col, row), u);
}

// A wave left by one mover's search serves the next mover of its kind to the
// same cell: a mover it passed on its way reads the costs as they stood when
// it was reached, one it has not reached makes it sweep on, and one for
// which a cell the wave tested has changed (a piece burning, or falling over
// lava or water, the mover itself lying in the terrain layer) or of another
// kind searches afresh.
// Every search must give what a fresh one gives, draws and debug line
// included. The footmen wait at (3,17), (9,9), (14,3) and (2,10), and one
// past the wall at (28,12); the gap of the wall at column 20 is at row 2,
// and the destination is (30,10).
TEST_F(BatPath, KeptWavesFindWhatFreshOnesFind) {
  enum change { NONE, BURNGAP, WALLGAP, MOVEFIRST, FLYOVER, RIVER, LAVAGAP, WATERGAP, FALLGAP };
  struct step {
    int32_t mover;  // the index into the movers, 4 the flyer, 5 the footman past the wall
    int32_t col, row;
    change before;
    bool aside = true;  // a failed search is followed by one to the cell beside
    int32_t thencol = -1, thenrow = -1;  // a cell the held mover then searches
  };
  const struct {
    const char *what;
    int32_t selfinwall;  // the first footman lies in the gap's terrain layer: 1 beside its piece, 2 alone
    std::vector<step> steps;
  } cases[] = {
      {"the farthest first, then the ones the wave passed",
       0,
       {{0, 30, 10, NONE}, {1, 30, 10, NONE}, {2, 30, 10, NONE}, {3, 30, 10, NONE}, {0, 30, 10, NONE}}},
      {"the nearest first, then ones the wave must sweep on to",
       0,
       {{2, 30, 10, NONE}, {1, 30, 10, NONE}, {3, 30, 10, NONE}, {0, 30, 10, NONE}, {2, 30, 10, NONE}}},
      {"a mover moved since the wave", 0, {{1, 30, 10, NONE}, {1, 30, 10, MOVEFIRST}, {0, 30, 10, NONE}}},
      {"a destination no one reaches",
       0,
       {{1, 30, 10, WALLGAP, false}, {0, 30, 10, NONE, false}, {2, 30, 10, NONE}, {2, 25, 4, NONE}}},
      {"deep water across the way",
       0,
       {{0, 30, 10, NONE}, {1, 30, 10, RIVER, false}, {2, 30, 10, NONE}}},
      {"a piece in the gap burns", 0, {{0, 30, 10, NONE}, {1, 30, 10, BURNGAP}, {2, 30, 10, BURNGAP}}},
      {"the piece over lava in the gap falls and stands again",
       0,
       {{0, 30, 10, LAVAGAP}, {1, 30, 10, FALLGAP}, {2, 30, 10, NONE}, {3, 30, 10, FALLGAP}, {0, 30, 10, NONE}}},
      {"the piece over water in the gap falls and stands again",
       0,
       {{0, 30, 10, WATERGAP}, {1, 30, 10, FALLGAP}, {2, 30, 10, NONE}, {3, 30, 10, FALLGAP}, {0, 30, 10, NONE}}},
      {"another kind of mover", 0, {{0, 22, 18, FLYOVER}, {4, 22, 18, NONE}, {1, 22, 18, NONE}}},
      {"a mover lying in the wall's gap", 1, {{0, 30, 10, NONE}, {1, 30, 10, NONE}, {0, 30, 10, NONE}}},
      {"a mover lying in the wall's only gap, which only it passes",
       2,
       {{1, 30, 10, NONE, false}, {0, 30, 10, NONE}, {1, 30, 10, NONE, false}, {0, 31, 12, NONE}}},
      {"other destinations between", 0,
       {{0, 30, 10, NONE}, {1, 31, 12, NONE}, {2, 30, 10, NONE}, {3, 31, 12, NONE}}},
      {"kinds and destinations interleaved", 0,
       {{0, 30, 10, NONE}, {4, 30, 10, NONE}, {1, 31, 12, NONE}, {4, 31, 12, NONE}, {2, 30, 10, NONE},
        {4, 30, 10, NONE}, {3, 31, 12, NONE}, {0, 31, 12, NONE}, {1, 30, 10, BURNGAP}, {4, 31, 12, NONE}}},
      {"more destinations than are kept, then the first again", 0,
       {{1, 30, 10, NONE}, {0, 30, 11, NONE}, {2, 30, 12, NONE}, {3, 30, 13, NONE}, {1, 30, 14, NONE},
        {0, 30, 15, NONE}, {2, 30, 16, NONE}, {3, 30, 17, NONE}, {1, 31, 10, NONE}, {0, 31, 11, NONE},
        {2, 30, 10, NONE}, {3, 30, 17, NONE}, {0, 30, 10, NONE}}},
      {"a piece burns past where the wave met a mover, which then looks elsewhere",
       0,
       {{0, 30, 10, NONE}, {5, 30, 10, BURNGAP, true, 5, 10}, {1, 30, 10, NONE}, {5, 30, 10, BURNGAP, true, 5, 10}}},
      {"a held mover's other cells between two searches to one", 0,
       {{1, 30, 10, WALLGAP, true}, {0, 30, 10, NONE, true}, {2, 30, 10, NONE}, {1, 31, 12, NONE}}},
  };
  for (const bool logged : {false, true})
    for (const auto &c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << (logged ? ", logged" : ""));
      emptyfield(40);
      wallwithgap(20, 2);
      // The gap holds a piece units may stand on.
      const int32_t gappiece = piece(WALKPIECE, 20, 2);
      const int32_t movers[] = {at(0, FOOTMAN, 3, 17), at(0, FOOTMAN, 9, 9), at(0, FOOTMAN, 14, 3),
                                at(0, FOOTMAN, 2, 10), at(0, FLYER, 4, 4), at(0, FOOTMAN, 28, 12)};
      if (c.selfinwall > 0) batcell(20, 2)->terr = movers[0];
      if (c.selfinwall == 1) {
        batcell(20, 3)->flags &= ~BSQ_ROCK;
        batcell(20, 3)->terr = gappiece;
      }
      indexbatunits();
      keepstandroom();
      for (size_t i = 0; i < c.steps.size(); i++) {
        SCOPED_TRACE(testing::Message() << "search " << i);
        const step &s = c.steps[i];
        if (s.before == BURNGAP) unittab[gappiece].flags ^= UST_BURNING;
        if (s.before == WALLGAP) {
          flag(20, 2, BSQ_ROCK);
          batgroundchanged();
        }
        if (s.before == LAVAGAP || s.before == WATERGAP) {
          batcell(20, 2)->ground = s.before == LAVAGAP ? BGR_LAVA : BGR_WATER;
          batgroundchanged();
        }
        if (s.before == FALLGAP) unittab[gappiece].hp = unittab[gappiece].hp > 0 ? 0 : 10;
        if (s.before == MOVEFIRST) moveto(movers[1], 12, 12);
        if (s.before == RIVER) {
          for (int32_t r = 0; r < BATROWS; r++) batcell(25, r)->ground = BGR_DEEP;
          batgroundchanged();
        }
        // The wall away from the gap's piece becomes an obstacle only a
        // flyer passes.
        if (s.before == FLYOVER) {
          for (int32_t r = 5; r < BATROWS; r++) batcell(20, r)->flags = BSQ_BLOCKED;
          batgroundchanged();
        }
        const heldroom still(movers[s.mover]);
        // A held mover that finds no way tries a cell beside, as the fight
        // makes it.
        if (expectfresh(movers[s.mover], s.col, s.row, logged) < 0 && s.aside)
          expectfresh(movers[s.mover], s.col + 1, s.row, logged);
        if (s.thencol >= 0) expectfresh(movers[s.mover], s.thencol, s.thenrow, logged);
      }
      forgetstandroom();
      dropbatunits();
    }
}

// Movers of several kinds with the same footprint head for the same cells:
// a wave kept for one kind serves none of another, whose answers may
// differ. Walkers, floaters and flyers go for two cells across ground that
// answers all alike, lava all keep out of, water only the walkers must go
// round and obstacles only the flyers pass; between searches they step, now
// and then to cells the last wave has not reached, and a piece by the way
// burns untold; a held mover looks for a second cell after the first. Each
// search gives what a fresh one gives, draws and debug line included.
TEST_F(BatPath, WavesOfOneKindServeNoneOfAnother) {
  // Spearmen float here: water cannot drown them.
  montab[SPEARMAN].move = MV_FLOAT;
  const struct {
    const char *what;
    std::function<void()> ground;
  } fields[] = {
      {"open ground", [] {}},
      {"lava all keep out of",
       [] {
         for (int32_t r = 3; r < BATROWS - 2; r++) batcell(12, r)->ground = BGR_LAVA;
       }},
      {"water only the walkers go round",
       [] {
         for (int32_t r = 0; r < BATROWS - 3; r++) batcell(14, r)->ground = BGR_DEEP;
       }},
      {"obstacles only the flyers pass",
       [] {
         for (int32_t r = 2; r < BATROWS; r++) flag(16, r, BSQ_BLOCKED);
       }},
  };
  const struct {
    int32_t col, row;
  } dests[] = {{25, 10}, {20, 4}};
  std::mt19937 gen(20261217);
  for (const auto &f : fields)
    for (const bool logged : {false, true}) {
      SCOPED_TRACE(testing::Message() << f.what << (logged ? ", logged" : ""));
      emptyfield(40);
      f.ground();
      const int32_t gappiece = piece(WALKPIECE, 21, 9);
      const int32_t movers[] = {at(0, FOOTMAN, 2, 3),  at(0, SPEARMAN, 3, 10), at(0, FOOTMAN, 5, 15),
                                at(0, SPEARMAN, 8, 2), at(0, FOOTMAN, 30, 18), at(0, SPEARMAN, 33, 1),
                                at(0, FLYER, 12, 12),  at(0, FLYER, 36, 5)};
      ASSERT_TRUE(dangermoverof(movers[0]).drowns);
      ASSERT_FALSE(dangermoverof(movers[1]).drowns);
      indexbatunits();
      keepstandroom();
      for (int32_t i = 0; i < 40; i++) {
        SCOPED_TRACE(testing::Message() << "search " << i);
        const int32_t u = movers[gen() % std::size(movers)];
        const auto &d = dests[gen() % std::size(dests)];
        const bool held = gen() % 2 != 0;
        {
          // A held mover then looks for another cell, as the fight makes it
          // when its way is barred.
          const heldroom still(held ? u : -1);
          expectfresh(u, d.col, d.row, logged);
          if (held) expectfresh(u, static_cast<int32_t>(gen() % 40), static_cast<int32_t>(gen() % BATROWS), logged);
        }
        const int32_t c = static_cast<int32_t>(gen() % 40), r = static_cast<int32_t>(gen() % BATROWS);
        if (gen() % 3 == 0 && getbatunit(c, r) < 0) moveto(u, c, r);
        if (i % 9 == 8) unittab[gappiece].flags ^= UST_BURNING;
      }
      forgetstandroom();
      dropbatunits();
    }
}

// Many movers of a few kinds after a few destinations while they move and
// pieces change, told and untold, as in a fight: every search gives what a
// fresh one gives.
TEST_F(BatPath, KeptWavesAgreeWithFreshOnesThroughAFight) {
  ASSERT_GE(indexedmn2n("Stone Wall", 1), 0);
  int32_t reached = 0, failed = 0;
  // A few destinations, and more of them than there are waves kept.
  for (const int32_t destinations : {3, 13})
    for (const uint32_t seed : {51u, 52u, 53u, 54u}) {
      SCOPED_TRACE(testing::Message() << destinations << " destinations, seed " << seed);
      std::mt19937 gen(seed);
      roughground(gen, 70, 30);
      const auto anycol = [&gen] { return drawcol(gen); };
      const auto anyrow = [&gen] { return drawrow(gen); };
      wallwithgap(20, seed % 2 ? -1 : anyrow());
      std::vector<int32_t> pieces = scatterpieces(gen, 20);
      std::vector<int32_t> movers;
      const int32_t kinds[] = {FOOTMAN, FOOTMAN, FOOTMAN, TRAMPLER, FLYER};
      for (int32_t i = 0; i < 12; i++) {
        int32_t c = anycol(), r = anyrow();
        while (getbatunit(c, r) >= 0) c = anycol(), r = anyrow();
        movers.push_back(at(0, kinds[i % 5], c, r));
      }
      struct cell {
        int32_t col, row;
      };
      std::vector<cell> dests;
      for (int32_t i = 0; i < destinations; i++) dests.push_back({anycol(), anyrow()});
      indexbatunits();
      keepstandroom();
      for (int32_t i = 0; i < 150; i++) {
        SCOPED_TRACE(testing::Message() << "search " << i);
        const int32_t u = movers[gen() % movers.size()];
        const cell &d = dests[gen() % dests.size()];
        const bool held = gen() % 2 != 0, logged = gen() % 4 == 0;
        {
          const heldroom still(held ? u : -1);
          (expectfresh(u, d.col, d.row, logged) >= 0 ? reached : failed)++;
          if (held) expectfresh(u, anycol(), anyrow(), logged);
        }
        // What the fight changes between two moves: a unit steps, a piece
        // burns or falls without telling the searches, walls go up and down.
        const int32_t c = anycol(), r = anyrow();
        if (gen() % 2 && getbatunit(c, r) < 0) moveto(u, c, r);
        const int32_t p = pieces[gen() % pieces.size()];
        switch (gen() % 6) {
          case 0: unittab[p].flags ^= UST_BURNING; break;
          case 1: unittab[p].hp = unittab[p].hp > 0 ? 0 : 10; break;
          case 2: placeterrunit("Stone Wall", anycol(), anyrow(), 0, 0, 0, 0); break;
          case 3: removefrombattlefield(p); break;
          default: break;
        }
      }
      forgetstandroom();
      dropbatunits();
    }
  EXPECT_GT(reached, 300);
  EXPECT_GT(failed, 60);
}

// The fight keeps what its searches learnt from one round to the next: a
// new round forgets nothing, and only the changes the fight tells of drop
// it. Through rounds of searches, with movers stepping, walls put up and
// taken off, ground turning to water and pieces burning or falling untold
// between them, every search gives what a fresh one gives and every kept
// answer handed out agrees with a fresh test.
TEST_F(BatPath, KeptRoomAndWavesHoldFromRoundToRound) {
  ASSERT_GE(indexedmn2n("Stone Wall", 1), 0);
  int32_t reached = 0, failed = 0, checks = 0;
  for (const uint32_t seed : {71u, 72u, 73u}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 gen(seed);
    roughground(gen, 60, 20);
    const auto anycol = [&gen] { return drawcol(gen); };
    const auto anyrow = [&gen] { return drawrow(gen); };
    wallwithgap(20, anyrow());
    std::vector<int32_t> pieces = scatterpieces(gen, 16);
    std::vector<int32_t> movers;
    const int32_t kinds[] = {FOOTMAN, FOOTMAN, TRAMPLER, FLYER};
    for (int32_t i = 0; i < 10; i++) {
      int32_t c = anycol(), r = anyrow();
      while (getbatunit(c, r) >= 0) c = anycol(), r = anyrow();
      movers.push_back(at(0, kinds[i % 4], c, r));
    }
    struct cell {
      int32_t col, row;
    };
    const cell dests[] = {{anycol(), anyrow()}, {anycol(), anyrow()}, {anycol(), anyrow()}};
    standroomaudit = true;
    standroomchecks = standroommisses = 0;
    for (int32_t round = 0; round < 8; round++) {
      SCOPED_TRACE(testing::Message() << "round " << round);
      indexbatunits();
      keepstandroom();
      for (int32_t i = 0; i < 16; i++) {
        SCOPED_TRACE(testing::Message() << "search " << i);
        const int32_t u = movers[gen() % movers.size()];
        const cell &d = dests[gen() % 3];
        const heldroom still(gen() % 2 ? u : -1);
        (expectfresh(u, d.col, d.row, gen() % 4 == 0) >= 0 ? reached : failed)++;
      }
      // Between the rounds: movers step, and the pieces and the ground
      // change as the fight changes them, told or untold.
      for (const int32_t u : movers) {
        const int32_t c = anycol(), r = anyrow();
        if (gen() % 3 == 0 && getbatunit(c, r) < 0) moveto(u, c, r);
      }
      const int32_t p = pieces[gen() % pieces.size()];
      switch (round % 4) {
        case 0: unittab[p].flags ^= UST_BURNING; break;
        case 1: unittab[p].hp = unittab[p].hp > 0 ? 0 : 10; break;
        case 2: placeterrunit("Stone Wall", anycol(), anyrow(), 0, 0, 0, 0); break;
        default: removefrombattlefield(p); break;
      }
      if (round % 3 == 1) {
        for (int32_t r = 0; r < BATROWS; r += 2) batcell(anycol(), r)->ground = BGR_WATER;
        batgroundchanged();
      }
    }
    standroomaudit = false;
    EXPECT_EQ(standroommisses, 0) << "of " << standroomchecks;
    checks += standroomchecks;
    forgetstandroom();
    dropbatunits();
  }
  EXPECT_GT(checks, 1000);
  EXPECT_GT(reached, 150);
  EXPECT_GT(failed, 10);
}

// A new round leaves the kept answers and waves of the last: a mover of a
// kind searched for before is handed answers kept from the round before,
// and a mover the last round's wave passed on its way is served by that
// wave without a cell being asked again; a change the fight tells of ends
// both. The footmen wait at (3,17), (9,9) and (2,10); the gap of the wall at
// column 20 is at row 2.
TEST_F(BatPath, AWaveOfOneRoundServesTheNext) {
  emptyfield(40);
  wallwithgap(20, 2);
  const int32_t first = at(0, FOOTMAN, 3, 17), passed = at(0, FOOTMAN, 9, 9), other = at(0, FOOTMAN, 2, 10);
  indexbatunits();
  keepstandroom();
  standroomaudit = true;
  expectfresh(first, 30, 10, true);
  for (const bool told : {false, true}) {
    SCOPED_TRACE(told ? "a change told" : "nothing changed");
    if (told) {
      expectfresh(first, 30, 10, true);
      batcell(25, 0)->ground = BGR_DEEP;
      batgroundchanged();
    }
    keepstandroom();
    // Another destination: the cells it asks about were asked last round.
    standroomchecks = standroommisses = 0;
    expectfresh(other, 31, 12, true);
    EXPECT_EQ(standroomchecks > 0, !told);
    // The first destination again, from a cell its wave passed.
    standroomchecks = 0;
    expectfresh(passed, 30, 10, true);
    EXPECT_EQ(standroomchecks == 0, !told);
    EXPECT_EQ(standroommisses, 0);
  }
  standroomaudit = false;
  forgetstandroom();
  dropbatunits();
}

// A piece beside a footprint that does not reach into it leaves the answer
// to the ground, and so kept, until a piece takes a new template: a wall
// piece up-left of the gap of a wall at column 10 becomes a tower whose 2 x 2
// body closes the gap, or a tower over the gap shrinks to a wall piece, and
// the fight tells the searches nothing but the template itself, with the
// grid's index running or not. The next search to the same destination, and
// one to another, must find what a fresh search finds, and every kept answer
// handed out must agree with a fresh test.
TEST_F(BatPath, KeptRoomFollowsTheReachOfPiecesThatTakeANewTemplate) {
  const struct {
    const char *what;
    int32_t before, after;
    bool indexed;
    int32_t costbefore, costafter;
  } cases[] = {
      {"a wall piece grows into a tower, index running", WALLPIECE, BIGPIECE, true, 17, PATH_UNREACHABLE},
      {"a wall piece grows into a tower, no index", WALLPIECE, BIGPIECE, false, 17, PATH_UNREACHABLE},
      {"a tower shrinks into a wall piece, index running", BIGPIECE, WALLPIECE, true, PATH_UNREACHABLE, 17},
      {"a tower shrinks into a wall piece, no index", BIGPIECE, WALLPIECE, false, PATH_UNREACHABLE, 17},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    emptyfield(40);
    wallwithgap(10, 5);
    const int32_t p = piece(c.before, 9, 4);
    const int32_t u = at(0, FOOTMAN, 3, 5);
    if (c.indexed) indexbatunits();
    keepstandroom();
    standroomaudit = true;
    standroomchecks = standroommisses = 0;
    EXPECT_EQ(expectfresh(u, 20, 5, true), c.costbefore);
    // Another destination, so that kept answers are handed out.
    expectfresh(u, 20, 8, true);
    setunitmnr(p, c.after);
    EXPECT_EQ(expectfresh(u, 20, 5, true), c.costafter);
    expectfresh(u, 21, 12, true);
    standroomaudit = false;
    EXPECT_EQ(standroommisses, 0) << "of " << standroomchecks;
    EXPECT_GT(standroomchecks, 0);
    forgetstandroom();
    dropbatunits();
  }
}

// A change the fight names by its cell drops only the kept answers that read
// the cell: those of anchors whose footprint, grown by a cell left and up,
// holds it. Movers of one, four and nine cells and a flyer search for cells
// round the changed one at (20,10), before and after the change, so that
// their waves ask every anchor near it; after it each search must give what
// a fresh one gives, every kept answer handed out must agree with a fresh
// test, and the first search must be handed answers kept from before, as
// the answers far from the cell stay; then searches without the debug line,
// to the cell too, give what fresh ones give.
TEST_F(BatPath, AChangeNamedByItsCellDropsTheAnswersThatReadIt) {
  constexpr int32_t col = 20, row = 10;
  const struct {
    const char *what;
    int32_t before;  // the template of the piece at the cell before, -1 none
    std::function<void(int32_t)> change;  // of the piece at the cell
    bool namesitself = false;  // the change tells of its cell itself, as the fight makes it
  } cases[] = {
      {"water under the cell", -1, [](int32_t) { batcell(col, row)->ground = BGR_WATER; }},
      {"lava under the cell", -1, [](int32_t) { batcell(col, row)->ground = BGR_LAVA; }},
      {"rock on the cell", -1, [](int32_t) { flag(col, row, BSQ_ROCK); }},
      {"rock cleared off the cell", WALKPIECE, [](int32_t) { batcell(col, row)->flags &= ~BSQ_ROCK; }},
      {"a wall piece placed", -1, [](int32_t) { piece(WALLPIECE, col, row); }},
      {"a tower placed", -1, [](int32_t) { piece(BIGPIECE, col, row); }},
      {"a wall piece grows into a tower", WALLPIECE, [](int32_t p) { setunitmnr(p, BIGPIECE); }},
      {"a tower shrinks into a piece to stand on", BIGPIECE, [](int32_t p) { setunitmnr(p, WALKPIECE); }},
      {"a tower taken off", BIGPIECE, [](int32_t p) { removefrombattlefield(p); }, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    emptyfield(40);
    const int32_t p = c.before >= 0 ? piece(c.before, col, row) : -1;
    if (c.before == WALKPIECE) flag(col, row, BSQ_ROCK);
    const int32_t movers[] = {at(0, body(1, 1), 2, 2), at(0, body(2, 2), 2, 14), at(1, body(3, 3), 34, 2),
                              at(1, FLYER, 37, 17)};
    struct cell {
      int32_t col, row;
    };
    const cell dests[] = {{col + 2, row}, {col - 3, row + 2}, {col, row - 3}, {col + 1, row + 3}};
    indexbatunits();
    keepstandroom();
    for (const int32_t u : movers)
      for (const cell &d : dests) expectfresh(u, d.col, d.row, false);
    c.change(p);
    if (!c.namesitself) batgroundchangedat(col, row);
    standroomaudit = true;
    standroomchecks = standroommisses = 0;
    expectfresh(movers[0], dests[0].col, dests[0].row, true);
    EXPECT_GT(standroomchecks, 0);
    for (const int32_t u : movers)
      for (const cell &d : dests) expectfresh(u, d.col, d.row, true);
    standroomaudit = false;
    EXPECT_EQ(standroommisses, 0) << "of " << standroomchecks;
    // Searches by straight ways read the kept answers a column at a time:
    // they too find the change, also at the cell itself.
    for (const int32_t u : movers) {
      for (const cell &d : dests) expectfresh(u, d.col, d.row, false);
      expectfresh(u, col, row, false);
    }
    forgetstandroom();
    dropbatunits();
  }
}

// The searches spread their waves in grids earlier waves left behind: what a
// wave left on a wide field, or the room tests a held mover carries from one
// wave to the next, must never show through on the fields after it, wider or
// narrower. Every search gives what a fresh one gives.
TEST_F(BatPath, SearchesOnFieldsOfChangingWidthsFindWhatFreshOnesFind) {
  int32_t reached = 0, failed = 0;
  std::mt19937 gen(61u);
  for (const int32_t width : {150, 40, 300, 24, 150, 3})
    for (const bool kept : {true, false}) {
      SCOPED_TRACE(testing::Message() << "width " << width << (kept ? ", kept" : ""));
      emptyfield(width);
      const auto anycol = [&gen, width] { return static_cast<int32_t>(gen() % static_cast<uint32_t>(width)); };
      const auto anyrow = [&gen] { return static_cast<int32_t>(gen() % BATROWS); };
      for (int32_t i = 0; i < width * 3; i++) flag(anycol(), anyrow(), gen() % 2 ? BSQ_ROCK : BSQ_BLOCKED);
      // Walls split the wider fields but for a gap, closed now and then.
      if (width > 20)
        for (int32_t col = width / 4; col < width; col += width / 4) wallwithgap(col, gen() % 3 ? anyrow() : -1);
      std::vector<int32_t> movers;
      const int32_t kinds[] = {FOOTMAN, TRAMPLER, FLYER, FOOTMAN, GIANT};
      for (int32_t i = 0; i < 8; i++) {
        int32_t c = anycol(), r = anyrow();
        while (getbatunit(c, r) >= 0) c = anycol(), r = anyrow();
        movers.push_back(at(0, kinds[i % 5], c, r));
      }
      indexbatunits();
      if (kept) keepstandroom();
      for (int32_t i = 0; i < 40; i++) {
        SCOPED_TRACE(testing::Message() << "search " << i);
        const int32_t u = movers[gen() % movers.size()];
        const bool held = gen() % 2 != 0, logged = gen() % 4 == 0;
        const heldroom still(held ? u : -1);
        // A held mover looks for several cells in turn, as the fight makes
        // it when its way is barred.
        for (int32_t n = held ? 3 : 1; n > 0; n--)
          (expectfresh(u, anycol(), anyrow(), logged) >= 0 ? reached : failed)++;
      }
      forgetstandroom();
      dropbatunits();
    }
  EXPECT_GT(reached, 200);
  EXPECT_GT(failed, 50);
}

}  // namespace

namespace {

// The wave as its rules state it, cell by cell: every cell of the window
// spreads to its neighbours on the grid in row order, a cost written in a
// sweep feeding the rest of it; the search stops after the sweep that reaches
// the mover or changes nothing. The debug line and first step as batpath
// gives them, drawn from the game generator.
struct plainwave {
  int32_t cost = PATH_UNREACHABLE, dx = 0, dy = 0;
  std::string line;
};

plainwave sweepplainly(int32_t u, int32_t col, int32_t row) {
  plainwave out;
  int32_t x0, y0;
  if (!findbatsquare(u, x0, y0)) return out;
  const dangermover m = dangermoverof(u);
  std::vector<int32_t> cost(static_cast<size_t>(batwidth) * BATROWS, -1);  // -2 no room
  auto at = [&](int32_t c, int32_t r) -> int32_t & { return cost[static_cast<size_t>(c) * BATROWS + r]; };
  at(col, row) = 0;
  int32_t c0 = col, c1 = col, r0 = row, r1 = row, sweeps = 0, changes = 0;
  for (;;) {
    if (sweeps > 0) {
      c0 = std::max(c0 - 1, 0);
      r0 = std::max(r0 - 1, 0);
      c1 = std::min(c1 + 1, batwidth - 1);
      r1 = std::min(r1 + 1, BATROWS - 1);
    }
    changes = 0;
    for (int32_t r = r0; r <= r1; r++)
      for (int32_t c = c0; c <= c1; c++) {
        if (at(c, r) < 0) continue;
        const int32_t next = at(c, r) + 1;
        for (int32_t nr = r - 1; nr <= r + 1; nr++)
          for (int32_t nc = c - 1; nc <= c + 1; nc++) {
            if ((nc == c && nr == r) || !batcell(nc, nr)) continue;
            int32_t &there = at(nc, nr);
            if (there == -2 || (there >= 0 && there <= next)) continue;
            if (there == -1 && !canstandindanger(m, nc, nr)) {
              there = -2;
              continue;
            }
            there = next;
            changes++;
          }
      }
    sweeps++;
    if (changes == 0 || at(x0, y0) >= 0) break;
  }
  char line[80];
  std::snprintf(line, sizeof line, "  pathfinding: k%d, a%d, cost%d\n", sweeps - 1, changes, std::max(at(x0, y0), -1));
  out.line = line;
  if (at(x0, y0) < 0) return out;
  out.cost = at(x0, y0);
  int32_t best = -1;
  for (int32_t r = y0 - 1; r <= y0 + 1; r++)
    for (int32_t c = x0 - 1; c <= x0 + 1; c++) {
      if (!batcell(c, r) || at(c, r) < 0) continue;
      const int32_t v = at(c, r);
      if (best >= 0 && v == best && rnd(100) >= 50) continue;
      if (best >= 0 && v > best) continue;
      best = v;
      out.dx = c - x0;
      out.dy = r - y0;
    }
  return out;
}

// One search by batpath held against the plain wave from the same generator
// state: cost, first step, debug line and draws. The plain wave's answer.
plainwave expectplain(int32_t u, int32_t col, int32_t row) {
  const randstate before = rndstate();
  const plainwave want = sweepplainly(u, col, row);
  const randstate after = rndstate();
  setrndstate(before);
  int32_t dx = 9, dy = 9, cost = 0;
  const std::string log = logof([&] { cost = batpath(u, col, row, dx, dy); });
  EXPECT_EQ(cost, want.cost);
  EXPECT_EQ(log, want.line);
  if (want.cost >= 0) {
    EXPECT_EQ(dx, want.dx);
    EXPECT_EQ(dy, want.dy);
  }
  EXPECT_EQ(rndstate().pos, after.pos);
  EXPECT_EQ(rndstate().rot, after.rot);
  EXPECT_EQ(rndstate().xr, after.xr);
  return want;
}

}  // namespace

// Scattered rock and obstacles, movers of several footprints and ways of
// moving, destinations in the open, by the edges and in corners: each search
// finds what the plain wave finds, with the same debug line and draws.
TEST_F(BatPath, SearchesFindWhatThePlainWaveFinds) {
  std::mt19937 gen(20261215);
  for (int32_t field = 0; field < 12; field++) {
    SCOPED_TRACE("field " + std::to_string(field));
    const int32_t width = field % 3 == 0 ? 24 : 60;
    emptyfield(width);
    std::uniform_int_distribution<int32_t> colof(0, width - 1), rowof(0, BATROWS - 1), pct(0, 99);
    for (int32_t c = 0; c < width; c++)
      for (int32_t r = 0; r < BATROWS; r++) {
        const int32_t p = pct(gen);
        if (p < 12 + field) flag(c, r, BSQ_ROCK);
        else if (p < 16 + field) flag(c, r, BSQ_BLOCKED);
      }
    const int32_t kinds[] = {FOOTMAN, FLYER, TRAMPLER, GIANT};
    for (int32_t search = 0; search < 40; search++) {
      forgetstandroom();
      const int32_t mnr = kinds[search % 4];
      const int32_t u = soldier(search % 2, mnr);
      stand(u, colof(gen), rowof(gen));
      int32_t col = colof(gen), row = rowof(gen);
      if (search % 5 == 0) col = search % 2 ? 0 : width - 1;
      if (search % 7 == 0) row = search % 2 ? 0 : BATROWS - 1;
      if (!canstandindanger(dangermoverof(u), col, row)) continue;
      SCOPED_TRACE("search " + std::to_string(search));
      expectplain(u, col, row);
      removefrombattlefield(u);
    }
  }
}

// A wave kept for a destination serves a mover of its kind wherever it
// stands: one the wave reached in some sweep reads the costs around it and
// the write count as that sweep left them, one it has not reached yet makes
// it sweep on. One mover of each footprint and way of moving goes from cell
// to cell of fields of rock, obstacles, water and pieces, now and then a
// piece burning untold; from each cell, in the open, by the edges, or where
// no way leads, its search gives the plain wave's answer.
TEST_F(BatPath, KeptWavesServeMoversReachedInAnySweepAsThePlainWaveWould) {
  std::mt19937 gen(20261216);
  int32_t reached = 0, failed = 0;
  for (int32_t field = 0; field < 4; field++) {
    SCOPED_TRACE("field " + std::to_string(field));
    const int32_t width = field % 2 ? 24 : 40;
    emptyfield(width);
    const auto anycol = [&gen, width] { return static_cast<int32_t>(gen() % static_cast<uint32_t>(width)); };
    const auto anyrow = [&gen] { return static_cast<int32_t>(gen() % BATROWS); };
    for (int32_t i = 0; i < width * (3 + field); i++) flag(anycol(), anyrow(), gen() % 3 ? BSQ_ROCK : BSQ_BLOCKED);
    for (int32_t i = 0; i < width / 2; i++) batcell(anycol(), anyrow())->ground = i % 2 ? BGR_WATER : BGR_LAVA;
    // Walls split the field but for one gap, closed on the last field.
    wallwithgap(width / 2, field == 3 ? -1 : anyrow());
    std::vector<int32_t> pieces;
    for (int32_t i = 0; i < 8; i++) {
      const int32_t kinds[] = {WALLPIECE, WALKPIECE, BIGPIECE};
      const int32_t c = anycol(), r = anyrow();
      if (getbatterr(c, r, 0) < 0) pieces.push_back(piece(kinds[i % 3], c, r));
    }
    indexbatunits();
    keepstandroom();
    for (const int32_t mnr : {FOOTMAN, FLYER, TRAMPLER, GIANT}) {
      SCOPED_TRACE(testing::Message() << "template " << mnr);
      const int32_t u = at(0, mnr, anycol(), anyrow());
      int32_t col = anycol(), row = anyrow();
      while (!canstandindanger(dangermoverof(u), col, row)) col = anycol(), row = anyrow();
      for (int32_t i = 0; i < 24; i++) {
        SCOPED_TRACE(testing::Message() << "search " << i);
        int32_t c = anycol(), r = anyrow();
        // Every few searches from a corner or an edge.
        if (i % 6 == 1) c = i % 4 == 1 ? 0 : width - 1;
        if (i % 6 == 3) r = i % 4 == 1 ? 0 : BATROWS - 1;
        if (getbatunit(c, r) >= 0) continue;
        moveto(u, c, r);
        if (i % 11 == 10) unittab[pieces[gen() % pieces.size()]].flags ^= UST_BURNING;
        (expectplain(u, col, row).cost >= 0 ? reached : failed)++;
      }
      removefrombattlefield(u);
    }
    forgetstandroom();
    dropbatunits();
  }
  EXPECT_GT(reached, 100);
  EXPECT_GT(failed, 10);
}

// A wave that has not reached the mover after PATHMAXWAVES sweeps gives up,
// and when it is kept it gives up again for the next mover it has not
// reached, while one it reached early reads the costs of that sweep. A
// winding way through walls whose gaps alternate between the top and the
// bottom takes more sweeps than that. Held against the fresh search, whose
// window sweeps are cheaper than the plain wave's on so wide a field.
TEST_F(BatPath, AWaveGivesUpAfterItsLastSweepAsAFreshOneDoes) {
  constexpr int32_t width = 400;
  emptyfield(width);
  for (int32_t c = 2; c < width - 2; c += 2) wallwithgap(c, c % 4 ? 0 : BATROWS - 1);
  const int32_t u = at(0, FOOTMAN, 0, 10);
  indexbatunits();
  keepstandroom();
  const struct {
    int32_t col, row;
    bool gaveup;
  } from[] = {{0, 10, true}, {1, 5, true}, {width - 1, 3, false}, {width - 5, 19, false}, {250, 0, false}};
  for (const auto &f : from) {
    SCOPED_TRACE(testing::Message() << "from " << f.col << "," << f.row);
    moveto(u, f.col, f.row);
    // The whole field is one part: only giving up leaves the mover unreached.
    EXPECT_EQ(expectfresh(u, width - 1, 10, true) == PATH_UNREACHABLE, f.gaveup);
  }
  forgetstandroom();
  dropbatunits();
}

// On the widest field, waves to and from the last columns and the top and
// bottom rows, round rock across all but a few rows, find what the plain
// wave finds: the cells by the grid's far corner and on its top and bottom
// rows are weighed with the rest, and no step leaves the grid by an edge to
// come back in on the other.
TEST_F(BatPath, WavesByTheWidestFieldsEdgesFindWhatThePlainWaveFinds) {
  constexpr int32_t last = MAXBATWIDTH - 1;
  const struct {
    const char *name;
    int32_t mnr, ucol, urow, col, row;
    int32_t rockfrom, rockto;  // the rows of rock in column last - 3
  } cases[] = {
      {"to the bottom corner", FOOTMAN, last - 6, 12, last, BATROWS - 1, 4, 16},
      {"from the bottom corner", FOOTMAN, last, BATROWS - 1, last - 7, 3, 4, 16},
      {"along the bottom row", FLYER, last - 9, BATROWS - 1, last, BATROWS - 2, 4, 16},
      {"to the top corner", FOOTMAN, last - 4, 15, last, 0, 4, 16},
      {"from the top through a gap at the bottom", FOOTMAN, last - 10, 0, last, BATROWS - 1, 0, BATROWS - 3},
      {"from the bottom through a gap at the top", FOOTMAN, last - 10, BATROWS - 1, last, 0, 2, BATROWS - 1},
      {"to the top row through a gap at the bottom", FOOTMAN, last - 8, 1, last - 1, 0, 0, BATROWS - 3},
      {"a large mover by the corner", GIANT, last - 8, 10, last - 2, BATROWS - 3, 4, 16},
      {"a tall mover by the corner", TRAMPLER, last - 6, 2, last - 1, BATROWS - 2, 4, 16},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    emptyfield(MAXBATWIDTH);
    for (int32_t r = c.rockfrom; r <= c.rockto; r++) flag(last - 3, r, BSQ_ROCK);
    const int32_t u = at(0, c.mnr, c.ucol, c.urow);
    ASSERT_TRUE(canstandindanger(dangermoverof(u), c.col, c.row));
    EXPECT_GT(expectplain(u, c.col, c.row).cost, 0);
  }
}

// The sweeps take the pending cells of a row a word of 64 columns at a time.
// Waves that start, end and turn at the words' borders (columns 63 and 64,
// 127 and 128), walls at the borders whose gaps send them back across, and
// movers on the top and bottom rows and by the field's last column find
// what the plain wave finds.
TEST_F(BatPath, WavesAcrossTheWordsOfColumnsFindWhatThePlainWaveFinds) {
  constexpr int32_t width = 140;
  const struct {
    const char *name;
    int32_t gap64, gap127;  // the gaps of the walls at columns 64 and 127, -1 no wall
  } fields[] = {
      {"open", -1, -1},
      {"walls with gaps at the top and bottom", 0, BATROWS - 1},
      {"walls with gaps in the middle", 9, 10},
  };
  const int32_t cols[] = {0, 1, 62, 63, 64, 65, 66, 126, 127, 128, 129, width - 2, width - 1};
  const int32_t rows[] = {0, 1, 9, BATROWS - 2, BATROWS - 1};
  const int32_t kinds[] = {FOOTMAN, FLYER, TRAMPLER, GIANT};
  std::mt19937 gen(20261216);
  int32_t reached = 0;
  for (const auto &f : fields) {
    SCOPED_TRACE(f.name);
    emptyfield(width);
    forgetstandroom();
    // Rock here and there, none in the border columns but the walls.
    for (int32_t i = 0; i < 120; i++) {
      const int32_t c = static_cast<int32_t>(gen() % width), r = static_cast<int32_t>(gen() % BATROWS);
      if (c != 63 && c != 64 && c != 127 && c != 128) flag(c, r, BSQ_ROCK);
    }
    if (f.gap64 >= 0) wallwithgap(64, f.gap64);
    if (f.gap127 >= 0) wallwithgap(127, f.gap127);
    for (int32_t search = 0; search < 24; search++) {
      const int32_t u = soldier(0, kinds[search % 4]);
      const int32_t ucol = cols[gen() % std::size(cols)], urow = rows[gen() % std::size(rows)];
      const int32_t col = cols[gen() % std::size(cols)], row = rows[gen() % std::size(rows)];
      const dangermover m = dangermoverof(u);
      if (!canstandindanger(m, ucol, urow) || !canstandindanger(m, col, row)) continue;
      SCOPED_TRACE(testing::Message() << "search " << search << " from " << ucol << "," << urow << " to " << col
                                      << "," << row);
      stand(u, ucol, urow);
      if (expectplain(u, col, row).cost >= 0) reached++;
      removefrombattlefield(u);
    }
  }
  EXPECT_GT(reached, 20);
}

// While the fight keeps its answers, a search to whose mover straight ways
// lead (each step a step closer to the destination) is answered without a
// wave; any other spreads one. On fields of 40 and 130 columns, open, or
// strewn with rock, obstacles, water, lava and pieces, or also cut by a wall
// with a gap, movers of one cell, of 2 x 2 and 3 x 3 cells and flyers search
// for cells far off and near, their own, beside them, in line with them and
// by the field's edges. Every search gives what a fresh wave gives, the
// generator's draws included, and both kinds of search are made many times.
TEST_F(BatPath, StraightWaysFindWhatTheWaveFinds) {
  int32_t searches = 0;
  const int32_t straightbefore = straightsearches;
  const int32_t kinds[] = {FOOTMAN, FLYER, TRAMPLER, GIANT, FOOTMAN};
  for (const int32_t width : {40, 130})
    for (const int32_t strewn : {0, 1, 3})
      for (const uint32_t seed : {61u, 62u}) {
        SCOPED_TRACE(testing::Message() << width << " columns, strewn " << strewn << ", seed " << seed);
        std::mt19937 gen(seed);
        const auto anycol = [&] { return static_cast<int32_t>(gen() % static_cast<uint32_t>(width)); };
        const auto anyrow = [&] { return static_cast<int32_t>(gen() % BATROWS); };
        emptyfield(width);
        for (int32_t i = 0; i < strewn * width / 4; i++) flag(anycol(), anyrow(), gen() % 2 ? BSQ_ROCK : BSQ_BLOCKED);
        for (int32_t i = 0; i < strewn * width / 12; i++)
          batcell(anycol(), anyrow())->ground = i % 2 ? BGR_WATER : BGR_LAVA;
        for (int32_t i = 0; i < strewn * width / 10; i++) {
          const int32_t c = anycol(), r = anyrow();
          if (getbatterr(c, r, 0) < 0) piece(i % 2 ? WALKPIECE : WALLPIECE, c, r);
        }
        if (strewn == 3) wallwithgap(width / 2, anyrow());
        std::vector<int32_t> movers;
        for (int32_t i = 0; i < 10; i++) {
          int32_t c = anycol(), r = anyrow();
          while (getbatunit(c, r) >= 0) c = anycol(), r = anyrow();
          movers.push_back(at(0, kinds[i % 5], c, r));
        }
        indexbatunits();
        keepstandroom();
        for (int32_t i = 0; i < 120; i++) {
          const int32_t u = movers[gen() % movers.size()];
          int32_t x0, y0;
          ASSERT_TRUE(findbatsquare(u, x0, y0));
          const int32_t near[] = {-3, -2, -1, 0, 0, 1, 2, 3};
          int32_t col = anycol(), row = anyrow();
          switch (gen() % 6) {
            case 0: col = x0, row = y0; break;
            case 1:
              col = std::clamp(x0 + near[gen() % 8], 0, width - 1);
              row = std::clamp(y0 + near[gen() % 8], 0, BATROWS - 1);
              break;
            case 2: row = y0 + static_cast<int32_t>(gen() % 3) - 1; break;
            case 3: row = gen() % 2 ? 0 : BATROWS - 1; break;
            case 4: col = gen() % 2 ? 0 : width - 1; break;
            default: break;
          }
          row = std::clamp(row, 0, BATROWS - 1);
          SCOPED_TRACE(testing::Message() << "search " << i << " from " << x0 << "," << y0 << " to " << col << ","
                                          << row);
          expectfresh(u, col, row, false);
          searches++;
          const int32_t c = anycol(), r = anyrow();
          if (gen() % 2 && getbatunit(c, r) < 0) moveto(u, c, r);
        }
        forgetstandroom();
        dropbatunits();
      }
  const int32_t straight = straightsearches - straightbefore;
  EXPECT_GT(straight, 300);
  EXPECT_GT(searches - straight, 200);
}
