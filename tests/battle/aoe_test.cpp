/*
 * Checks how calcaoe turns a centre cell, a code and a level into a list of struck cells, kept in
 * global arrays for each level. Most tests build a field, run calcaoe and read the list back
 * through listof, comparing it with fixed cells, a count or a plain walk over the field. Where
 * chance is involved, the draws are scripted or seeded, and often counted from a saved generator
 * state. The field must be set up before that state is saved, and calcaoe starts its list anew,
 * while addaoe appends to whatever the level holds.
 */
#include "battle/aoe.h"

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "batworld.h"
#include "battle/batpath.h"
#include "battle/battlefield.h"
#include "battle/hit.h"
#include "battle/targeting.h"
#include "classes/players.h"
#include "rndscript.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "units/unitstore.h"

namespace {

using cells = std::vector<std::pair<int32_t, int32_t>>;

constexpr int32_t LV = 1;

// The count is the index of the last cell, not the number of cells: -1 is an empty list and 2
// means three cells, hence the <= in the loop.
cells listof(int32_t level) {
  cells out;
  for (int32_t i = 0; i <= aoecount[level]; i++) out.push_back({aoelist[level][i].col, aoelist[level][i].row});
  return out;
}

// A set drops duplicates, so equal sizes mean that no cell is listed twice. An empty list passes.
bool distinctonfield(const cells &c) {
  std::set<std::pair<int32_t, int32_t>> seen(c.begin(), c.end());
  for (const auto &[col, row] : c)
    if (col < 0 || col >= batwidth || row < 0 || row >= BATROWS) return false;
  return seen.size() == c.size();
}

class Aoe : public batworld {
 protected:
  void SetUp() override {
    batworld::SetUp();
    // Team 0 binds nobody together: players 0 and 1 are enemies here although both have it. Tests
    // that need allies give them a team other than 0.
    playertab[0].team = playertab[1].team = playertab[2].team = 0;
  }
};

// The placing is a function because the field is emptied before each case, so the units can only
// be made inside the loop.
struct aoecase {
  const char *name;
  std::function<int32_t()> place;  // sets the field up; the attacker
  int32_t col, row, code;
  std::function<void(const cells &)> check;
  int32_t draws;  // the exact draws, -1 not checked
};

TEST_F(Aoe, CodesListTheirCells) {
  // The order of the cells counts here. The wanted list is captured by value, as the returned
  // check outlives this call.
  const auto exactly = [](cells want) { return [want](const cells &got) { EXPECT_EQ(got, want); }; };
  // For shapes that depend on chance, only the size, the absence of duplicates and the field's
  // bounds can be fixed.
  const auto count = [](size_t n) {
    return [n](const cells &got) {
      EXPECT_EQ(got.size(), n);
      EXPECT_TRUE(distinctonfield(got));
    };
  };
  const auto attacker = [](int32_t mnr, int32_t col, int32_t row) {
    return [=] { return stand(soldier(0, mnr), col, row); };
  };
  const auto lineup = [] {
    const int32_t a = stand(soldier(0), 10, 5);
    for (int32_t c = 13; c <= 15; c++) stand(soldier(1), c, 5);
    return a;
  };
  // In codes such as 1003, 3006 and 5003 the thousands choose the shape and the rest is the number
  // of cells. Rings are the surrounding block less the body: 16 - 4 = 12 around 2 x 2. At the
  // bottom edge a 3 x 3 body at row 17 loses one row of its ring, so 5 x 4 - 9 = 11. Every cell of
  // a field 40 wide is 40 x 20 = 800.
  const aoecase cases[] = {
      {"code 0 is the cell alone", attacker(body(1, 1), 10, 5), 13, 5, 0, exactly({{13, 5}}), 0},
      {"code 1 is the cell alone", attacker(body(1, 1), 10, 5), 13, 5, 1, exactly({{13, 5}}), 0},
      {"a centre past the columns lists nothing", attacker(body(1, 1), 10, 5), 40, 5, 1, exactly({}), 0},
      {"a centre below the rows lists nothing", attacker(body(1, 1), 10, 5), 3, 20, 5, exactly({}), 0},
      {"code 99 is a blob of 25", attacker(body(1, 1), 10, 5), 20, 10, 99, count(25), -1},
      {"a blob of 7", attacker(body(1, 1), 10, 5), 20, 10, 7, count(7), -1},
      {"a beam of 3 reaches the three cells to the target", attacker(body(1, 1), 10, 5), 13, 5, 1003,
       exactly({{11, 5}, {12, 5}, {13, 5}}), 3},
      {"a beam passes over nobody and goes on past the target", attacker(body(1, 1), 10, 5), 12, 5, 1004,
       exactly({{11, 5}, {12, 5}, {13, 5}, {14, 5}}), 4},
      {"a beam from a 2 x 2 body starts at its middle", attacker(body(2, 2), 10, 5), 15, 6, 1002,
       exactly({{12, 6}, {13, 6}}), 2},
      {"a cone of 6 lists 6 cells", attacker(body(1, 1), 10, 5), 20, 5, 3006, count(6), 6},
      {"a beam without attacker on the field lists nothing", [] { return soldier(0); }, 13, 5, 1003, exactly({}), 0},
      {"a line of 3 runs through the enemies", lineup, 13, 5, 5003, exactly({{13, 5}, {14, 5}, {15, 5}}), 1},
      {"a wandering beam of 0 lists nothing", attacker(body(1, 1), 10, 5), 20, 10, 7000, exactly({}), 0},
      {"a ring around 1 x 1", attacker(body(1, 1), 10, 5), 10, 5, 997, count(8), 0},
      {"a ring around 2 x 2", attacker(body(2, 2), 10, 5), 10, 5, 997, count(12), 0},
      {"a ring around 3 x 3", attacker(body(3, 3), 10, 5), 10, 5, 997, count(16), 0},
      {"a ring around 1 x 1 in the corner", attacker(body(1, 1), 0, 0), 0, 0, 997,
       exactly({{1, 0}, {0, 1}, {1, 1}}), 0},
      {"a ring around 2 x 2 at the top edge", attacker(body(2, 2), 5, 0), 5, 0, 997, count(8), 0},
      {"a ring around 3 x 3 at the bottom edge", attacker(body(3, 3), 5, 17), 5, 17, 997, count(11), 0},
      {"every cell", attacker(body(1, 1), 10, 5), 3, 3, 9999, count(800), 0},
      {"every cell with 15 %", attacker(body(1, 1), 10, 5), 3, 3, 9997,
       [](const cells &got) { EXPECT_TRUE(distinctonfield(got)); }, 800},
  };
  for (const aoecase &c : cases) {
    SCOPED_TRACE(c.name);
    emptyfield(40);
    const int32_t a = c.place();
    // Saved after the placing, so that only draws made by calcaoe are counted.
    const randstate before = rndstate();
    calcaoe(a, c.col, c.row, c.code, LV);
    if (c.draws >= 0) {
      EXPECT_EQ(drawssince(before), c.draws);
    }
    c.check(listof(LV));
  }
}

TEST_F(Aoe, SidesPickTheirCells) {
  struct sidecase {
    int32_t code;
    cells want;
  };
  // The codes 998 and 9998 take the friend and the attacker's own cell. Code 999 takes both
  // enemies and both pieces, 996 leaves the pieces out, and 9996 takes only the piece that counts
  // as alive.
  const sidecase cases[] = {
      {998, {{2, 1}, {10, 5}}},
      {9998, {{2, 1}, {10, 5}}},
      {999, {{4, 1}, {6, 2}, {8, 3}, {12, 7}}},
      {996, {{4, 1}, {12, 7}}},
      {9996, {{8, 3}}},
  };
  for (const sidecase &c : cases) {
    SCOPED_TRACE(c.code);
    emptyfield(40);
    playertab[2].team = playertab[0].team = 3;
    const int32_t a = stand(soldier(0), 10, 5);
    stand(soldier(2), 2, 1);   // a friend by team
    stand(soldier(1), 4, 1);   // an enemy
    piece(WALLPIECE, 6, 2);    // a dead piece of the terrain player
    const int32_t tree = piece(WALLPIECE, 8, 3);
    unittab[tree].owner = PL_TERRAIN;
    stand(soldier(1), 12, 7);
    // One piece counts as alive.
    static constexpr int32_t ALIVEPIECE = 1914;
    plaintemplate(ALIVEPIECE, "Test Living Hedge");
    montab[ALIVEPIECE].move = MV_IMMOBILE | MV_STATIONARY;
    // The piece already stands on the field, so swapping its template changes what it counts as
    // without moving it.
    unittab[tree].mnr = ALIVEPIECE;
    if (monlast < ALIVEPIECE) monlast = ALIVEPIECE;
    calcaoe(a, 10, 5, c.code, LV);
    cells got = listof(LV);
    if (c.code == 999 || c.code == 996) {
      std::sort(got.begin(), got.end());
    }
    // Both lists are sorted, so this test compares only which cells are taken. Their order is
    // checked by the walk in the next test.
    cells want = c.want;
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want);
  }
}

// The side codes read the unit layer of the whole field at once: the cells
// and their order must be those of asking each cell for its unit, then for
// its terrain piece, whatever the footprints and wherever they overlap.
TEST_F(Aoe, SidesPickAsTheCellByCellWalk) {
  // The walk the side codes made before, kept as the reference.
  const auto walk = [](int32_t owner, int32_t code) {
    // Goes row by row and from left to right within a row, which is the order calcaoe has to
    // reproduce.
    cells out;
    for (int32_t r = 0; r < BATROWS; r++)
      for (int32_t c = 0; c < batwidth; c++) {
        // A unit hides the piece beneath it: the piece's owner is asked only when no unit covers
        // the cell, and a cell with neither is skipped.
        int32_t u = getbatunit(c, r);
        if (u < 0) u = getbatterr(c, r, 0);
        if (u < 0) continue;
        const int32_t o = unittab[u].owner;
        const bool take = code == AOEPICKFRIENDS ? aoefriends(owner, o)
                          : code == AOEPICKLIVING ? !aoefriends(owner, o) && o != PL_TERRAIN
                                                  : !aoefriends(owner, o);
        if (take) out.push_back({c, r});
      }
    return out;
  };
  struct fieldcase {
    uint32_t seed;
    int32_t width, units, pieces;
  };
  // The first field has no pieces, so lastpiece stays -1 and the step with a fallen piece is left
  // out there.
  const fieldcase fields[] = {{1, 32, 12, 0},    {2, 40, 60, 10},   {3, 70, 150, 30},
                              {4, 130, 300, 60}, {5, 64, 40, 120}, {6, 128, 200, 40}};
  const int32_t pieces[] = {WALLPIECE, WALKPIECE, BIGPIECE, HUGEPIECE};
  for (const fieldcase &f : fields) {
    SCOPED_TRACE(testing::Message() << "seed " << f.seed << ", width " << f.width);
    // A generator of its own builds the field and leaves the game's draws alone.
    std::mt19937 gen(f.seed);
    emptyfield(f.width);
    playertab[2].team = playertab[0].team = 3;
    // Bodies of every size, some overlapping, some reaching past the edges.
    int32_t attacker = -1;
    for (int32_t i = 0; i < f.units; i++) {
      const int32_t w = 1 + static_cast<int32_t>(gen() % 3), h = 1 + static_cast<int32_t>(gen() % 3);
      const int32_t u = soldier(static_cast<int32_t>(gen() % 3), body(w, h));
      stand(u, static_cast<int32_t>(gen() % static_cast<uint32_t>(f.width)), static_cast<int32_t>(gen() % BATROWS));
      // The first unit placed acts as the attacker, and its owner may be any of the three players.
      if (attacker < 0) attacker = u;
    }
    int32_t lastpiece = -1;
    for (int32_t i = 0; i < f.pieces; i++) {
      lastpiece = piece(pieces[gen() % 4], static_cast<int32_t>(gen() % static_cast<uint32_t>(f.width)),
                        static_cast<int32_t>(gen() % BATROWS));
      // About half the pieces go to the terrain player, whom AOEPICKLIVING leaves out and
      // AOEPICKENEMIES does not.
      if (gen() % 2) unittab[lastpiece].owner = PL_TERRAIN;
    }
    // The expected cells are walked afresh on every run, so the same check holds after the field
    // has changed. AOEFIELDFRIENDS must give the same cells as AOEPICKFRIENDS.
    const auto pickall = [&] {
      for (const int32_t code : {AOEPICKFRIENDS, AOEPICKENEMIES, AOEPICKLIVING, AOEFIELDFRIENDS}) {
        SCOPED_TRACE(code);
        const cells want = walk(unittab[attacker].owner, code == AOEFIELDFRIENDS ? AOEPICKFRIENDS : code);
        calcaoe(attacker, 3, 3, code, LV);
        EXPECT_EQ(listof(LV), want);
        // Two empty lists would be equal and prove nothing.
        EXPECT_FALSE(want.empty());
      }
    };
    // Without the grid's index and with it, which keeps the cover of every
    // cell and the answers of the piece layer; then, with it, after pieces
    // fall and rise as they do in a fight.
    pickall();
    indexbatunits();
    {
      SCOPED_TRACE("indexed");
      pickall();
    }
    if (lastpiece >= 0) {
      SCOPED_TRACE("a piece fallen");
      // The index stays in use across this removal, so an answer kept from before would show up as
      // a difference from the walk.
      removefrombattlefield(lastpiece);
      pickall();
    }
    {
      SCOPED_TRACE("a piece risen");
      piece(WALLPIECE, static_cast<int32_t>(gen() % static_cast<uint32_t>(f.width)),
            static_cast<int32_t>(gen() % BATROWS));
      // Tells the index that the ground has changed before the new piece is looked for.
      batgroundchanged();
      pickall();
    }
    // The index goes before the next field is built, so that each field is first checked without
    // one.
    dropbatunits();
  }
}

TEST_F(Aoe, WalksDrawTwiceAMoveAndBouncesOnceATry) {
  struct drawcase {
    const char *name;
    int32_t code;
    std::vector<drawwant> script;
    cells want;
  };
  // In a blob the first draw of a move picks the axis and the second the step, with 0, 1 and 2
  // meaning -1, 0 and +1. Draws of 1 and 2 thus go from row 10 to 11, while 1 and 1 stay put and
  // cost another pair. A bounce draws once among the units near enough, its present cell included,
  // so drawing 0 at 20,10 hits the start and is tried again.
  const drawcase cases[] = {
      {"a blob of 2 steps down at once", 2, {{2, 1, 1}, {3, 2, 2}}, {{20, 10}, {20, 11}}},
      {"a blob that stays put walks on", 2, {{2, 1, 1}, {3, 1, 1}, {2, 0, 0}, {3, 0, 0}}, {{20, 10}, {19, 10}}},
      {"a bounce to the neighbour", 9202, {{2, 1, 1}}, {{20, 10}, {21, 10}}},
      {"a bounce back to the start tries again", 9202, {{2, 0, 0}, {2, 1, 1}}, {{20, 10}, {21, 10}}},
  };
  for (const drawcase &c : cases) {
    SCOPED_TRACE(c.name);
    emptyfield(40);
    stand(soldier(0), 20, 10);
    stand(soldier(1), 21, 10);
    scriptdraws(c.script);
    const randstate before = rndstate();
    calcaoe(-1, 20, 10, c.code, LV);
    // Exactly as many draws as scripted: none left over and none beyond the script.
    EXPECT_EQ(drawssince(before), static_cast<int32_t>(c.script.size()));
    EXPECT_EQ(listof(LV), c.want);
  }
}

TEST_F(Aoe, WanderingBeamsStayOnTheFieldAndTurnByChance) {
  // Downward, the first of the tied directions, and no turns: the 7 tie
  // draws of the direction, then one chance draw a step.
  std::vector<drawwant> wants(7, {100, 50, 99});
  // A draw of 25 or more out of 100 keeps the direction. Five steps after the 7 tie draws make the
  // 12 counted below, and the start cell is the first of the five listed.
  for (int i = 0; i < 5; i++) wants.push_back({100, 25, 99});
  scriptdraws(wants);
  const randstate before = rndstate();
  calcaoe(-1, 20, 10, 7005, LV);
  EXPECT_EQ(drawssince(before), 12);
  EXPECT_EQ(listof(LV), (cells{{20, 10}, {20, 11}, {20, 12}, {20, 13}, {20, 14}}));
  for (uint32_t seed = 1; seed <= 30; seed++) {
    SCOPED_TRACE(seed);
    seedrnd(seed);
    // Starting next to the corner, a beam can soon run into the edge, so its list may be shorter
    // than 5 but must not leave the field.
    calcaoe(-1, 1, 1, 7005, LV);
    const cells got = listof(LV);
    EXPECT_LE(got.size(), 5u);
    for (const auto &[col, row] : got) EXPECT_TRUE(col >= 0 && col < batwidth && row >= 0 && row < BATROWS);
  }
}

TEST_F(Aoe, BouncesStayWithinTheirCountAndRadius) {
  for (uint32_t seed = 1; seed <= 20; seed++) {
    SCOPED_TRACE(seed);
    emptyfield(40);
    const int32_t a = stand(soldier(0), 2, 2);
    // The enemies stand 2 columns apart, just within a bounce's reach: the squared distance is 2 x
    // 2 = 4, the most allowed below.
    for (int32_t c = 10; c <= 16; c += 2) stand(soldier(1), c, 5);
    seedrnd(seed);
    calcaoe(a, 10, 5, 9203, LV);
    const cells got = listof(LV);
    // Stops the test here on an empty list, because its first cell is read further down.
    ASSERT_GE(got.size(), 1u);
    EXPECT_LE(got.size(), 3u);
    EXPECT_TRUE(distinctonfield(got));
    EXPECT_EQ(got[0], (std::pair<int32_t, int32_t>{10, 5}));
    for (size_t i = 1; i < got.size(); i++) {
      const int32_t dc = got[i].first - got[i - 1].first, dr = got[i].second - got[i - 1].second;
      EXPECT_LE(dc * dc + dr * dr, 4);
    }
  }
  // Nobody near: the chain ends after its first cell.
  emptyfield(40);
  // Twenty columns and ten rows away is out of reach, so a chain that could have 5 cells keeps
  // only its start.
  stand(soldier(1), 30, 15);
  calcaoe(-1, 10, 5, 9205, LV);
  EXPECT_EQ(listof(LV), (cells{{10, 5}}));
}

TEST_F(Aoe, BestBeamDirectionFacesTheEnemies) {
  const int32_t a = stand(soldier(0), 10, 10);
  // The three stand at 9,9, 8,8 and 7,7, so a beam of 3 in direction 5 meets them all. With length
  // 0 no direction can gain anything and the answer is 0.
  for (int32_t s = 1; s <= 3; s++) stand(soldier(1), 10 - s, 10 - s);  // up and to the left
  stand(soldier(0), 11, 10);                                          // a friend to the right
  EXPECT_EQ(bestbeamdir(unittab[a].owner, 10, 10, 3), 5);
  EXPECT_EQ(bestbeamdir(unittab[a].owner, 10, 10, 0), 0);
  // Owners beyond the slots count everyone as an enemy.
  emptyfield(40);
  stand(soldier(0), 13, 10);
  // Such an owner has no player entry to compare teams with. The soldier 3 columns to the right is
  // just within a beam of 3, which gives direction 2.
  EXPECT_EQ(bestbeamdir(MAXPLAYERS + 1, 10, 10, 3), 2);
}

TEST_F(Aoe, AddingKeepsToTheLimits) {
  // Adding does not clear the list, so the level is emptied by hand first.
  aoecount[LV] = -1;
  // Each of these three is one step off the field, the last because columns end at 39. They are
  // dropped without a word and the count stays at -1.
  addaoe(-1, 3, LV);
  addaoe(3, -1, LV);
  addaoe(40, 3, LV);
  EXPECT_EQ(aoecount[LV], -1);
  addaoe(39, 19, LV);
  EXPECT_EQ(listof(LV), (cells{{39, 19}}));
  // The count is an index, so MAXAOE - 1 means a full list. One more cell must leave it unchanged
  // and be reported.
  aoecount[LV] = MAXAOE - 1;
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  addaoe(1, 1, LV);
  const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  EXPECT_EQ(aoecount[LV], MAXAOE - 1);
  EXPECT_NE(out.find("*** out of aoe"), std::string::npos);
  // The full count was set without filling in any cells, so it must not stay behind for a later
  // reader.
  aoecount[LV] = -1;
}

TEST_F(Aoe, LevelsOutsideTheListsStop) {
  // AOELEVELS is the first level past the end. A death test runs its call in a child process, so
  // this test goes on afterwards, and the text is matched against what the child wrote to stderr.
  EXPECT_DEATH(addaoe(1, 1, AOELEVELS), "addaoe");
  EXPECT_DEATH(getaoe(AOELEVELS), "getaoe");
  EXPECT_DEATH(calcaoe(-1, 1, 1, 1, -1), "calcaoe bad level");
  debuglevel = 1;
  testing::internal::CaptureStdout();
  // Unlike level -1, a level past the end does not stop the program here: calcaoe logs the code
  // and the level and returns.
  calcaoe(-1, 1, 1, 5, AOELEVELS);
  const std::string out = testing::internal::GetCapturedStdout();
  debuglevel = 0;
  EXPECT_NE(out.find("(aoe 5), bad level 12\n"), std::string::npos);
}

}  // namespace
