// Whole battles fought with the movement, cloud, crushing and wall steps in
// the round: the same state and seed move the same units the same way,
// whether or not the display runs and however much is logged.
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle/advance.h"
#include "battle/deploycells.h"
#include "battle/fightloop.h"
#include "battle/fights.h"
#include "movefield.h"
#include "runtime/log.h"
#include "runtime/rng.h"
#include "support/testdirs.h"
#include "units/montab.h"
#include "units/unitstore.h"
#include "world/squares.h"

namespace {

using MoveRound = movefield;

// What one battle leaves behind, in a form that two battles can be compared by: log lines,
// generator state, number of logged moves and the raw unit records.
struct outcome {
  std::string moves;  // the movement and round lines of the log
  randstate after;
  int32_t moved;
  std::vector<uint8_t> units;
};

outcome fight(bool display, int32_t level = 2) {
  // Both tables are wiped, not just cut short, because the unit records are compared byte for byte
  // afterwards and leftovers of the battle before would differ.
  memset(unittab, 0, sizeof unittab);
  memset(comtab, 0, sizeof comtab);
  unitlast = comlast = -1;
  for (int32_t m : {FOOTMAN, SPEARMAN, ARCHER, FLYER, DIGGER, TRAMPLER, STINKER}) {
    soldier(0, m);
    // Player 1 gets a second footman in place of a flyer.
    soldier(1, m == FLYER ? FOOTMAN : m);
  }
  squnits[BATX][BATY] = -1;
  squares[BATX][BATY].attacker = 0;
  squares[BATX][BATY].defender = 1;
  installbattlemoves();
  // The display step is set after installbattlemoves, so whether the battle is drawn rests on the
  // argument alone.
  batsteps.display = nullptr;
  if (display) batsteps.display = [](int32_t) {};
  seedrnd(99);
  // The C library's generator is seeded beside the game's own, so that code drawing from either
  // repeats itself.
  srand(11);
  debuglevel = level;
  testing::internal::CaptureStdout();
  doallfights();
  const std::string out = testing::internal::GetCapturedStdout();
  debuglevel = 0;
  outcome o{"", rndstate(), 0,
            std::vector<uint8_t>(reinterpret_cast<uint8_t *>(unittab), reinterpret_cast<uint8_t *>(unittab + unitlast + 1))};
  std::istringstream in(out);
  std::string line;
  // Only the movement, cloud and round lines are kept.
  while (std::getline(in, line)) {
    if (line.rfind("warturn", 0) == 0 || line.rfind("advanceunit:", 0) == 0 || line.rfind("  moved", 0) == 0 ||
        line.find("fightmove to") != std::string::npos || line.find("made ") != std::string::npos)
      o.moves += line + "\n";
    if (line == "  moved 1") o.moved++;
  }
  batsteps = {};
  return o;
}

TEST_F(MoveRound, TheSameSeedMovesTheSameWayDrawnOrNotLoggedOrNot) {
  testdirs dirs;
  montab[FOOTMAN].hp = 40;
  montab[STINKER].hp = 40;
  giveability(STINKER, FX_POISONCLOUD, 2);
  const outcome first = fight(false), again = fight(false), drawn = fight(true);
  // Guards against a battle in which hardly anything moves, where equal logs would prove little.
  EXPECT_GT(first.moved, 10);
  EXPECT_NE(first.moves.find("Test Stinker made"), std::string::npos);
  EXPECT_EQ(first.moves, again.moves);
  EXPECT_EQ(first.moves, drawn.moves);
  EXPECT_EQ(first.after.pos, again.after.pos);
  EXPECT_EQ(first.after.pos, drawn.after.pos);
  EXPECT_EQ(first.after.rot, drawn.after.rot);
  EXPECT_EQ(first.after.xr, drawn.after.xr);
  EXPECT_EQ(first.units, drawn.units);
  // Logging less changes nothing either.
  const outcome quiet = fight(false, 0);
  // The log lines are left out of this comparison, as level 0 is there to log less.
  EXPECT_EQ(quiet.after.pos, first.after.pos);
  EXPECT_EQ(quiet.after.xr, first.after.xr);
  EXPECT_EQ(quiet.units, first.units);
}

}  // namespace
