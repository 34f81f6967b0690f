// Teleport: a unit with or without its followers, or every unit of a square,
// moved to another square without walking; a commander's army sent to a
// random square; and the armies of two squares swapped.
#pragma once
#include <cstdint>

constexpr int32_t RANDTELE_TRIES = 500000;
constexpr int32_t TELEVISION_REACH = 3;  // squares around an arrival that its side sees anew

// Moves unit unr (with its followers when withfollowers is set and it is a
// commander's unit), or, when fromx is not negative, every living unit of
// (fromx, fromy), to (tox, toy). Both squares' armies and a pending battle
// at the destination are brought up to date; an army that burns forests
// sets a burnable, unsnowy destination alight; with novision the movers'
// side sees nothing new. The number of units moved, -1 when nothing could.
int32_t dotele(int32_t unr, int32_t withfollowers, int32_t fromx, int32_t fromy, int32_t tox, int32_t toy,
               int32_t novision);
// The commander's army to (x, y), with new sight there.
void teleportcom(int32_t cnr, int32_t x, int32_t y);
// The commander of unit unr, with its army when withfollowers is set, to a
// random square with terrain, no cave wall, meeting the terrain requirement;
// 1 when one was found in RANDTELE_TRIES draws.
int32_t randtele(int32_t unr, int32_t treq, int32_t withfollowers);
// Exchanges the living units of two squares inside the world.
void locswap(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
