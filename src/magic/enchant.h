// Enchantments: lasting magical states that rituals and the world population
// lay on a square or on the whole world. The rules ask whether one of a kind
// lies on a square, or sum an effect over the rituals that made them.
#pragma once
#include <cstdint>

constexpr int32_t MAXENCHS = 1000;

// Kinds of enchantment that the world rules test.
constexpr int32_t ENCH_SECONDSUN = 4;

// Square codes of the queries besides a real square (x, y).
constexpr int32_t ENCHAT_GLOBAL = -2;  // the world-wide enchantments
constexpr int32_t ENCHAT_TEAM = -997;  // squares of the owner or its team mates
constexpr int32_t ENCHAT_OWN = -998;   // squares of the owner
constexpr int32_t ENCHAT_ANY = -999;   // anywhere

struct ench {
  int32_t type;    // 0: a free slot
  int32_t caster;  // the caster's unit number
  int32_t owner;   // player slot, -1 none
  int32_t ritual;  // the ritual that made it: the source of its effect values
  int32_t x, y;    // -2, -2 for a global enchantment
  int32_t spare;
  int32_t flags;   // bit 0: survives a change of the square's owner
  int32_t level;
  int32_t terr;    // terrain requirement the square must keep meeting, -1 none
};

extern ench enchs[MAXENCHS];
extern int32_t enchlast;  // the highest slot used since the last reset, -1 none

// Active enchantments of an owner (-1 any) and a type (-1 any) at a square or
// square code.
int32_t countench(int32_t owner, int32_t type, int32_t x, int32_t y);
// The lowest such slot, -1 none.
int32_t findench(int32_t owner, int32_t type, int32_t x, int32_t y);
// The sum of an effect over the rituals of the owner's (below 0: anybody's)
// enchantments at a square or square code.
int64_t sumenchfx(int32_t owner, int32_t x, int32_t y, int32_t code);
// The same over the enchantments of p and its team mates (p 0..999), of the
// players not on the side of p - 1000 (1000..1999), or of everybody (2000 on).
int64_t sumteamenchfx(int32_t p, int32_t x, int32_t y, int32_t code);
// The conqueror p of a square destroys the enchantments of its enemies there.
void conquerench(int32_t p, int32_t x, int32_t y);
