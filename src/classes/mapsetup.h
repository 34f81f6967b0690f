// The map settings of a game: what the map file, the Random Map Settings
// screen and the switches fix before a world is made and its players are
// placed. Every reader of the society, the start placement or the strength of
// the independents reads it here.
#pragma once
#include <cstdint>

#include "classes/players.h"

constexpr int MAPDESCR_SIZE = 60000;  // the map description with its terminator

// Bits of mapsetup.setupflags.
constexpr int16_t SETUP_NOSTARTCITADELS = 0x01;
constexpr int16_t SETUP_NOCITYNAMES = 0x02;
constexpr int16_t SETUP_CLUSTERSTART = 0x08;  // allied players start close together
constexpr int16_t SETUP_WESTEAST = 0x10;      // each team starts in one compass direction

// A start square a map fixes; x -1 when it fixes none.
struct fixedsquare {
  int16_t x, y;
};

struct mapsetuprec {
  char description[MAPDESCR_SIZE];  // empty for a generated world
  int16_t fixedplayers;             // 1 when the map fixes the players
  int16_t minplayers;
  int16_t maxplayers;
  // Per slot what the map fixes, -1 free.
  int16_t fixedclass[MAXPLAYERS];
  int16_t fixedteam[MAXPLAYERS];
  int16_t fixedctrl[MAXPLAYERS];
  int16_t fixedailevel[MAXPLAYERS];
  fixedsquare fixedstart[MAXPLAYERS];
  int16_t showflags;      // 1 when the banner flags and square marks are drawn
  int16_t setupflags;     // SETUP_* bits
  int16_t society;        // the society preset 0..11
  int32_t commoncause;    // a player falls only with the whole team
  int32_t scoregraphs;    // score graphs may be viewed during the game
  int16_t humanslot;      // the one human slot, -1 none or several
  int32_t indepstrength;  // the multiplier of the independents' numbers: 1, or 2 in a wilder world
};

extern mapsetuprec mapsetup;

// The independents' strength factor of the world being played: 2 in a
// wilder world, else 1, whatever the command line asked of the next world.
inline int32_t worldwilder() { return mapsetup.indepstrength > 1 ? mapsetup.indepstrength : 1; }

// The settings as no map and no screen has set them: all 0, the banner flags
// shown, nothing fixed for any slot, no single human slot.
void clearmapsetup();
