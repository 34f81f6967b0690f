// Resources: the 19 kinds every price names. Kinds 0..13 are the stocks of a
// player record; the others are counted where they are spent (corpses, units
// that can be given up, goblins) or sum the four gem stocks. Reading, testing,
// paying and adding them, and the players' monthly incomes, cached until the
// next reset of the cache.
#pragma once
#include <cstdint>

#include "classes/players.h"
#include "world/income.h"
#include "world/terrain.h"  // GEMKINDS

// The kinds beyond the stocks (RES_GOLD .. RES_LIFEFORCE).
constexpr int32_t RES_HUMANOIDCORPSES = 14;  // paid by the ritual code from the caster's square
constexpr int32_t RES_ANYGEMS = 15;          // the four gem stocks together
constexpr int32_t RES_EXPENDABLES = 16;      // the player's expendable units and kobolds on the square
constexpr int32_t RES_CORPSES = 17;          // paid by the ritual code from the caster's square
constexpr int32_t RES_GOBLINS = 18;          // the player's goblins on the square
static_assert(GEMKINDS == RES_EMERALDS - RES_RUBIES + 1, "the four gem stocks follow each other");
constexpr int32_t MAXGEMPICKS = 5000;        // a gem payment gives up after this many random picks

// The names of the stocks and the labels of all kinds, each list followed by
// a "..." entry.
extern const char *const resnames[STOCKKINDS + 1];
extern const char *const incomenames[NCOSTKINDS + 1];

// What the player can spend of a kind at a square: the stock, the gems of any
// kind, or the units of kinds 16 and 18 on the square (0 off the world or on
// an empty square). 0 for the corpse kinds, other kinds and slots outside 0..31.
int32_t resourceamount(int32_t p, int32_t kind, int32_t x, int32_t y);
// The stock of kinds 0..13, the gems of any kind for kind 15, else 0.
int32_t getresource(int32_t p, int32_t kind);
// 1 when the player can pay n of the kind at the square (always for n <= 0);
// units on a square must be counted there and, unless a battle is pending,
// the square must hold at least n units.
int32_t hasresource(int32_t p, int32_t kind, int32_t n, int32_t x, int32_t y);
// Changes a stock by n, never below 0. Gems of any kind come and go one at a
// time by random kinds; kinds 16 and 18 pay n < 0 by killing units on the
// square. Nothing for the corpse kinds, other kinds and slots outside 0..31.
void addresourceat(int32_t p, int32_t kind, int32_t n, int32_t x, int32_t y);
// addresourceat for the stocks and the gems of any kind, without a square.
void addresource(int32_t p, int32_t kind, int32_t n);
// The player's monthly income of a stock, or of the gems of any kind for
// kind 15, computed once and then kept until resetincomecache; 0 for other
// kinds and slots outside 0..31.
int32_t playerincome(int32_t p, int32_t kind);
