// The class hero table: the heroes that may arrive for a player of each
// class, the terrains they arrive on and the arrival levels they skip.
#pragma once
#include <cstdint>

#include "classes/classdata.h"

constexpr int32_t HEROENTRIES = 4;    // entries per class
constexpr int32_t HEROTERRAINS = 4;   // terrains per entry; -1 ends the list
constexpr int HERONAME_SIZE = 48;
// Bits of classhero.flags.
constexpr int32_t HERO_NOTRAREST = 0x1;    // never at the rarest level (3)
constexpr int32_t HERO_NOTCOMMONEST = 0x2; // never at the commonest level (1)

struct classhero {
  char name[HERONAME_SIZE];  // empty: no entry here nor after
  int32_t terrains[HEROTERRAINS];
  int32_t flags;
};

// Compiled in from gamedata/heroes.txt.
extern const classhero herotab[MAXCLASSES][HEROENTRIES];
