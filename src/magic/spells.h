// Battle spells of units: a unit's level in each spell path with its
// bonuses, the spells it learns (at creation, by promotion, from scrolls,
// libraries and rituals) and the few it keeps memorised per path, which the
// battle casts from. The table itself is magic/spelltab.
#pragma once
#include <cstdint>

// Abilities the spell rules read besides the named ones.
constexpr int32_t FX_MAGICBOOST = 16;     // levels in every path
constexpr int32_t FX_SPELLPATHBOOST = 17; // a level in the path of its value
constexpr int32_t FX_MORE1SPELLS = 35;    // start spells more of level 1 (2, 3 follow)
constexpr int32_t FX_LINKEDMONSTER = 454; // place 1..3 among three templates that cast together
constexpr int32_t FX_LINKEDFREEPATH = 455;// the path that needs no partners

constexpr int32_t SPELLPATHFORTUNE = 18;  // learns one start spell per level, not two
constexpr int32_t STARTSPELLSPERLEVEL = 2;
constexpr int32_t RANDOMLEVEL = -999;     // learnrandomspell: a random level
constexpr int32_t MAINPATH = -999;        // learnrandomspell: the unit's main path

// A random spell of the path and level (-1 any level) carrying every bit of
// reqbits; -1 none (always for path -1).
int32_t randomspell(int32_t path, int32_t level, uint32_t reqbits);
// The level from the template alone; path -1 the highest of its paths.
int32_t basepathlevel(int32_t unr, int32_t path);
// The extra level from boosts, items, own abilities, afflictions and missing
// linked partners; may be negative.
int32_t pathlevelbonus(int32_t unr, int32_t path);
// The level with its bonus, never below 0; path -1 the highest of all slots.
int32_t pathlevel(int32_t unr, int32_t path);
// The path of the template's first magic slot, -1 none.
int32_t getmainpath(int32_t unr);
void learnspell(int32_t unr, int32_t spell);
void memorizespell(int32_t unr, int32_t spell);
// The unit learns the start spells of its magic paths.
void givestartspells(int32_t unr);
// Learned spells of a path (-1 any) and level (-1 any).
int32_t countknownspells(int32_t unr, int32_t path, int32_t level);
// Memorised spells of a path (-1 all).
int32_t countmemspells(int32_t unr, int32_t path);
// A random memorised spell of a path (-1 any), -1 none.
int32_t randommemspell(int32_t unr, int32_t path);
// Drops memorised spells the unit can no longer cast and fills each path's
// memory up to its level + 1, favouring the highest levels.
void updatememspells(int32_t unr);
// The spell when it is memorised, else -1.
int32_t ismemorized(int32_t unr, int32_t spell);
// A random spell of the path and level that the unit has not learned, -1 none.
int32_t randomnewspell(int32_t unr, int32_t path, int32_t level);
// Learns one new random spell (MAINPATH, RANDOMLEVEL allowed); the spell or -1.
int32_t learnrandomspell(int32_t unr, int32_t path, int32_t level);
// Learns spells of the path and level, as when a path level rises.
void learnpathspell(int32_t unr, int32_t path, int32_t level);
// 1 when a living unit of the player or a teammate on the square knows spells
// it can cast whose bits together hold all of bits.
int32_t armyhasspellfx(int32_t player, int32_t x, int32_t y, uint32_t bits);
// The battle spell the first of a living unit's items casts, -1 none.
int32_t guis(int32_t unr);
