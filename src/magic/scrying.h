// Scrying: the commander's scry action and its screen, and the reveals that
// scrying and ritual effects make of squares far from a player's armies.
#pragma once
#include <cstdint>

#include "units/fx.h"

constexpr int32_t FX_SCRY = fxid("scry");          // the scry power; tenths of a square of radius
constexpr int32_t FX_SCRYCOST = fxid("scrycost");  // gold per scrying
constexpr int32_t SCRY_AP = 3;
constexpr int32_t SCRY_RANGE = 9999;               // any square of the commander's plane
constexpr float SCRY_FLASH = 0.8f;                 // the map highlight of a revealed square
constexpr float SCRY_SINGLE = 0.5f;                // a radius that touches its square alone
constexpr int32_t SCRYID_SCRY = 11;

// Modes of scryreveal.
constexpr int32_t REVEAL_MAPONLY = -1;  // only the map's caches are refreshed
constexpr int32_t REVEAL_LOCAL = 0;     // the views are recomputed
constexpr int32_t REVEAL_SEND = 1;      // and the scried squares are sent to the server

// Shows player p the squares of (x, y)'s plane within radius r of it at
// knowledge k; its team mates see them at least in view.
void scryreveal(int32_t p, int32_t x, int32_t y, int32_t k, int32_t mode, float r);
// Reveals n squares that random walks of the given steps from (x, y) reach.
void scatterreveal(int32_t p, int32_t x, int32_t y, int32_t n, int32_t steps);
// The squares of a plane (-1 every plane) meeting a terrain requirement,
// shown to p (p -1: only counted); their count.
int32_t planereveal(int32_t p, int32_t plane, int32_t treq);
// The scry action: the commander's unit reveals a square of its plane that
// the human picks.
void doscry(int32_t cnr);
// The "Scrying" screen of a commander.
void scryscreen(int32_t cnr);
