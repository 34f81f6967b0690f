/*
 * Builds and takes down the battleground that the movement tests share, and gives them small
 * helpers to read it. SetUp runs batworld's set-up first and then writes the templates, the teams
 * of four players and the battle's global state over it; TearDown restores the teams and clears
 * the step hooks before batworld's own tear-down. The helper logof leaves debuglevel at 0, not at
 * the level it found.
 */
#include "movefield.h"

#include <cstdio>

#include <gtest/gtest.h>

#include "battle/advance.h"
#include "battle/battlefield.h"
#include "battle/battlestate.h"
#include "battle/fightloop.h"
#include "battle/weapon.h"
#include "classes/players.h"
#include "runtime/log.h"
#include "units/combat.h"
#include "units/montab.h"

int32_t longbow() {
  for (int32_t w = 1; w < MAXWEAPONS && weapontab[w].trgrank != WEAPONEND; w++)
    if (weapontab[w].range > 3 && weapontab[w].name[0]) return w;
  ADD_FAILURE() << "no weapon shoots further than 3 cells";
  // The test has failed by now; a valid row number still lets the caller go on.
  return 1;
}

void movefield::SetUp() {
  batworld::SetUp();
  struct shape {
    int32_t m;
    const char *name;
    int32_t w, h, rank;
    uint64_t move;
  };
  const shape shapes[] = {
      {FOOTMAN, "Test Footman", 40, 40, 1, 0},
      {SPEARMAN, "Test Spearman", 40, 40, 0, 0},
      {ARCHER, "Test Archer", 40, 40, -1, 0},
      {FLYER, "Test Harpy", 40, 40, 1, MV_FLYING},
      {BLINKER, "Test Blinker", 40, 40, 1, MV_TELEPORT},
      {DIGGER, "Test Digger", 40, 40, 1, 0},
      {TRAMPLER, "Test Mammoth", 120, 120, 1, 0},
      {GIANT, "Test Titan", 160, 160, 1, MV_HUGE},
      {STINKER, "Test Stinker", 40, 40, 1, 0},
  };
  for (const shape &s : shapes) {
    plaintemplate(s.m, s.name, s.w, s.h);
    montab[s.m].rank = static_cast<int16_t>(s.rank);
    montab[s.m].move = s.move;
  }
  montab[ARCHER].weapons[0] = {2, longbow(), 1};
  giveability(DIGGER, FX_TUNNELMOVE, 5);
  giveability(TRAMPLER, FX_TRAMPLE, 3);
  // The last template number is only raised, so templates beyond STINKER stay counted.
  if (monlast < STINKER) monlast = STINKER;
  for (int32_t p = 0; p < 4; p++) {
    // Teams 101 to 104 make the four players strangers to each other; the old teams go back in
    // TearDown.
    savedteams[p] = playertab[p].team;
    playertab[p].team = static_cast<int16_t>(101 + p);
  }
  batcharge = 50;
  batgates = -1;
  batambush = 0;
  batsea = 0;
  batindoors = 0;
  batpace = 0;
  batsteps = {};
  debuglevel = 0;
  std::fill(battarget, battarget + MAXUNITS, -1);
}

void movefield::TearDown() {
  for (int32_t p = 0; p < 4; p++) playertab[p].team = savedteams[p];
  debuglevel = 0;
  batsteps = {};
  batworld::TearDown();
}

std::string logof(const std::function<void()> &f) {
  debuglevel = 2;
  testing::internal::CaptureStdout();
  f();
  const std::string out = testing::internal::GetCapturedStdout();
  debuglevel = 0;
  return out;
}

std::string where(int32_t u) {
  int32_t c, r;
  if (!findbatunit(u, c, r)) return "off";
  return std::to_string(c) + "," + std::to_string(r);
}

void flag(int32_t col, int32_t row, uint32_t flags) { batcell(col, row)->flags |= flags; }
