// Commanders that wander on their own: each keeps a destination square,
// gathers free units on its way, may burn forests or fall on a neighbouring
// army, and otherwise walks up to four squares toward its destination.
#pragma once
#include <cstdint>

constexpr int32_t WANDERSTEPS = 4;       // steps a wanderer takes in a turn, at most
constexpr int32_t WANDERATTACKTRIES = 4; // neighbours looked at for an attack
constexpr int32_t WANDERSEALIMIT = 3;    // longest sea or sky run of a wanderer's way
constexpr int32_t WANDERSEALIMIT_TIRED = 2;
constexpr int32_t WANDERRANDOMCHANCE = 20;  // percent: a wanderer without a target takes a random one
constexpr int32_t FX_WANDERRESTMONTHS = 1215;
constexpr int32_t FX_WANDERRESTCOUNT = 1250;  // extra ability: months rested so far
constexpr int32_t FX_APOCALYPSEONLY = 1214;
constexpr int32_t FX_CELWANDER = 1213;
// Kinds asked for when the wanderer's own kind finds no destination.
constexpr int32_t FX_FALLBACKANY = 1216;
constexpr int32_t FX_FALLBACKINDEP = 1217;
constexpr int32_t FX_FALLBACKINFERNO = 1218;
constexpr int32_t FX_FALLBACKHADES = 1219;
constexpr int32_t FX_FALLBACKCELESTIAL = 1220;

// 1 while the primal gate of the main world stands; computed for slot 24.
extern int32_t primalgateopen;

// The wandering kind of a commander's unit by its owner, below 1 none.
int32_t wanderkind(int32_t unr, int32_t owner);
// Moves the slot's wandering commanders.
void movewanderers(int32_t p);
