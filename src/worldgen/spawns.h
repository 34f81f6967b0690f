// The monthly spawns of independents: once a month every site that nobody
// holds may breed monsters. Graveyards raise the dead, ant hills and spider
// thickets swarm, barbarian camps send out war bands, pirate ports launch
// ships, haunted cities spill horrors, Empire castles send out garrisons and
// peddlers, and dwarves and kobolds in the mines multiply. Each kind of site
// has a monthly chance, lower in the first months of a game, and a few
// population strings to choose from.
#pragma once
#include <cstdint>

// Speeds of the early-game reduction: a chance at speed s is divided by 4
// in the first third of s months, by 3 and by 2 in the next two thirds, and
// whole from month s on.
constexpr int32_t SPAWNSPEED_FAST = 12;
constexpr int32_t SPAWNSPEED_MEDIUM = 18;
constexpr int32_t SPAWNSPEED_SLOW = 24;
constexpr int32_t SPAWNSPEED_SLOWEST = 36;
constexpr int32_t SPAWN_NOSPEED = 0;  // a chance that is never reduced

constexpr int32_t MINE_CROWD = 10;      // units a mine holds before its people grow
constexpr int32_t KOBOLD_CROWD = 30;    // kobolds of a colour before their chief's band leaves
constexpr int32_t BANDITKING_EARLYMONTHS = 99;

// The divisor of a spawn chance at speed s in the current month.
int32_t spawndivisor(int32_t speed);
// The chance c at speed s as the month makes it, in percent.
int32_t spawnchance(int32_t c, int32_t speed);
// The monthly pass over the scanned world.
void spawnindependents();
