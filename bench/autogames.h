// What the benchmarks of whole automatic games share: the tables, data and
// temporary folder a game needs, a new game's settings put back before each
// game, and the end of a game once its months are played.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "worldseeds.h"
#include "battle/advance.h"
#include "battle/roundactions.h"
#include "classes/classdata.h"
#include "classes/newgame.h"
#include "classes/players.h"
#include "content/mods.h"
#include "magic/squareactions.h"
#include "runtime/dirs.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "turn/gameloop.h"
#include "worldgen/mapsettings.h"

// Once per process, before the first game.
inline void prepareautomaticgames() {
  startwholeworlds();
  countclasses();
  resetmods();
  memcpy(classorig, classtab, sizeof classorig);
  debuglevel = 0;
  // The battles fight their full rounds and purchases check the automatic
  // astrology, as the program's start-up sets them.
  installbattlemoves();
  installbattleactions();
  installsquareactions();
  // The battles' maps lie in the data directory.
  if (!filepath_batmaps[0]) snprintf(filepath_batmaps, sizeof filepath_batmaps, "%s/batmaps", filepath_data);
  // A private temporary folder for the saves and the battles' files.
  if (!filepath_temp[0]) maketempdir();
}

// Every slot empty and no loaded game, society, map size or map file, so
// that start() makes the default new game of the seed.
inline void readynewgame(uint32_t seed) {
  for (int32_t p = 0; p < MAXPLAYERS; p++) {
    controller[p] = CTRL_NONE;
    playerclass[p] = -1;
  }
  laddat = 0;
  cmdsociety = -1;
  randommapw = randommaph = -1;
  loadmapname[0] = '\0';
  seedworld(seed);
}

// Every slot but 0 out, which ends the game at the month's end.
inline void endallbutslot0() {
  for (int32_t p = 1; p < MAXHUMANSLOTS; p++)
    if (controller[p] >= 0) controller[p] = CTRL_DEAD;
}
