// Resolving the battles pending on the map: for every square marked with a
// battle, the two sides are settled, the rest of the world is parked while
// the battle is fought, and the aftermath is applied to the map: the fallen
// and the fled, reports, spoils, found items, conquest and the spirits of
// the dead. A square still disputed afterwards is fought again at once.
#pragma once
#include <cstdint>

#include "classes/players.h"

constexpr int32_t PARTICIPATION_NONE = 0;
constexpr int32_t PARTICIPATION_ATTACKER = 1;
constexpr int32_t PARTICIPATION_DEFENDER = 2;
constexpr int32_t PARTICIPATION_OBSERVER = 3;
constexpr int32_t KNOWN_WATCHING = 3;         // square.known of a player who sees the square now
constexpr int32_t BANISHED_DEMONS_PLANE = 4;
constexpr int32_t BANISHED_PLANE = 5;
constexpr int32_t SPIRITS_PLANE = 5;
constexpr int32_t FX_BANISHPLANE = 94;
constexpr int32_t FX_NODROP = 1295;
constexpr int32_t CORPSE_SPIRITS = 1;         // the corpse kind whose rise brings Dispossessed Spirits

extern int32_t battleid;                      // the id of the battle being resolved
extern int32_t participation[MAXPLAYERS];             // PARTICIPATION_* per player slot
// Shows the "Fight" announcement of a battle about to be drawn; unset, the
// battle goes on at once.
extern void (*fightannouncehook)(int32_t att, int32_t def, int32_t x, int32_t y);

// Fights every pending battle of the world.
void doallfights();
// After a battle on (x, y) won by w: the burrowed and fled units of w's side
// come back to the square, the others are struck down and come back only
// when they survive the blow; the banished go to their plane.
void returnunits(int32_t x, int32_t y, int32_t w);
// The pace of the battle display for a speed setting.
int32_t pacefor(int32_t speed);
