// Questions about the units on one square or on the whole map that rules,
// events and the computer players ask: who is strongest there, how many
// units an owner has there, a random unit of a kind, and a safe random
// square for a player. None of them changes a unit.
#pragma once
#include <cstdint>

constexpr int32_t MAXSQUARECANDIDATES = 1000;  // candidates a random unit of a template keeps
constexpr int32_t FRIENDLY_SEENTRIES = 4999999;     // tries that must be in view
constexpr int32_t FRIENDLY_ANYTERRAINTRIES = 3999999;  // tries after which any terrain will do
constexpr int32_t FRIENDLY_TRIES = 7999999;          // tries tested before it gives up

// The number of units the last unledstrength counted.
extern int32_t unledcount;

// The owner 0..30 whose fighting units on the square have the most maximum
// hit points (the lower number on ties), -1 when nobody's have any.
int32_t strongestowner(int32_t x, int32_t y);
// The summed maximum hit points of the owner's fighting units on the square.
int32_t ownermaxhp(int32_t owner, int32_t x, int32_t y);
// Living units of the owner on the square; -1 counts every owner but 31.
int32_t countsqunits(int32_t owner, int32_t x, int32_t y);
// 1 when every living unit on the square is stationary, or there is none.
int32_t allunitsstationed(int32_t x, int32_t y);
// The summed strength of the units on the square that follow nobody and
// lead nobody.
int32_t unledstrength(int32_t x, int32_t y);
// A random living unit of an owner (below 0: any) and template (-1: any) on
// a plane with terrain.
int32_t randomunitofmon(int32_t owner, int32_t mnr);
// The same by exact template name (empty: any), with an ability id of 1 or
// more whose summed value lies in min..max.
int32_t randomnamedunitinrange(int32_t owner, const char *name, int32_t id, int32_t min, int32_t max);
// A square of the main world the player may safely put something on: its
// home when usehome and it still owns it, else a random one it sees, holds
// or nobody holds, dry and with every square flag of mask, preferably of one
// of the terrains t1..t4 (t1 -1: any). 1 found, 0 failed; x and y hold the
// last square drawn.
int32_t getfriendlylocation(int32_t player, int32_t usehome, int32_t empty, uint32_t mask, int32_t t1, int32_t t2,
                            int32_t t3, int32_t t4, int32_t &x, int32_t &y);
