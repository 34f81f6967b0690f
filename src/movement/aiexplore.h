// Exploration by computer commanders: an unexplored square near the
// commander, beyond a portal it knows or further away on its plane, and far
// exploration anywhere when nothing better is left to do; and the test that
// keeps exploring armies off squares they cannot bear.
#pragma once
#include <cstdint>

constexpr int32_t EXPLOREBASE = 40;       // score of an exploration target next door
constexpr int32_t EXPLOREKEEP = 20;       // an old target nearer than this many points is kept at once
constexpr int32_t EXPLORENEAR = 4;        // reach of the nearby search
constexpr int32_t EXPLOREGATES = 15;      // reach of the search for portals
constexpr int32_t EXPLOREGATETRIES = 20;  // squares tried beyond each portal
constexpr int32_t EXPLOREFURTHER = 10;    // reach of the search further away
constexpr int32_t FAREXPLORETRIES = 10;

// 1 when the army of commander c, of move type mt (the low byte of its army
// move type), should not go to (x, y); else 0.
int32_t refusesquare(int32_t c, uint64_t mt, int32_t x, int32_t y);
// The best exploration target near the commander, through portals or further
// away; its score (0 none) with the square in x, y (-1 none).
int32_t explorescore(int32_t c, int32_t &x, int32_t &y);
// A random unexplored square anywhere; its score (0 none) with the square in
// x, y (-1 none).
int32_t farexplore(int32_t c, int32_t comstr, int32_t &x, int32_t &y);
