// The moves themselves: putting a unit on a new cell and pushing aside or
// trampling whoever stands there, flying ahead toward the enemy's half,
// burrowing and surfacing next to an enemy, and letting the drawing's
// sliding offsets of moved units run out.
#pragma once
#include <cstdint>

constexpr int32_t WPN_TRAMPLE = 96;
constexpr int32_t SND_EARTH = 45;        // burrowing and surfacing
constexpr int32_t SND_TRAMPLED = 84;     // the end of a trampling
constexpr int32_t VFX_EARTH = 27;
constexpr int32_t SLIDEOFFSET = 999;     // where a sliding unit starts, per cell it moved
constexpr int32_t SLIDESTEP = 4;         // how much of the offset one settling step takes
constexpr int32_t SETTLEFOREVER = 999999;
constexpr int32_t FLYSPEED = 3;          // columns a flyer covers per move at most
constexpr int32_t SURFACETRIES = 100;
constexpr int32_t FX_NOBURROW = 1262;    // a battlefield piece nobody burrows under

// Moves u's anchor to the cell in a canstandat mode, pushing the units there
// aside; slide sets the drawing's sliding offsets. 1 moved, 0 refused.
int32_t fightmove(int32_t u, int32_t col, int32_t row, int32_t mode, int32_t slide);
// A straight flight toward the enemy's half: 1 when the move is over (flown,
// or staying), 0 when the ordinary movement goes on.
int32_t flymove(int32_t u);
// Burrows a tunneller, or lets a burrowed one surface beside a random enemy;
// 1 done.
int32_t tunnelmove(int32_t u);
// Burrows a siege tunneller in the first round of a siege, or lets one
// surface behind the walls; 1 done.
int32_t siegebur(int32_t u);
// Up to steps times (-1 until none is left) takes SLIDESTEP off every
// sliding offset of the field and lets the display run.
void settlebatanim(int32_t steps);
