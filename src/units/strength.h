// Strength scores: one number for a unit, for the army on a square (as it is
// and as a viewer sees it), for a commander's army, and the battleground size
// of a square's units. They are heuristics the computer players, the
// wanderers, the statistics and the battlefield sizing are tuned to.
#pragma once
#include <cstdint>

constexpr int32_t MAXUNITSTRENGTH = 1000;

// Strength 0..1000 of a unit judged at hp hit points, or with unit -1 of
// template mnr alone; mnr -1 takes the unit's own template.
int32_t unitstrength(int32_t unr, int32_t mnr, int32_t hp);
// The living units on a square allied with the player (-1: all), scaled by
// their ranged support; fortified adds the walls' bonus for shooters.
int32_t armystrength(int32_t player, int32_t x, int32_t y, int32_t fortified);
// The same as the viewer (-1: anybody) sees it: others' units by their looks.
int32_t seenarmystrength(int32_t viewer, int32_t x, int32_t y);
// The commander's unit and its followers at their present hit points.
int32_t comarmystrength(int32_t cnr);
// The same, counting only followers whose movement word has every bit of mask.
int32_t comarmystrengthbymove(int32_t cnr, uint64_t mask);
// Battleground squares the living units on a square allied with the player
// (-1: all) need.
int32_t armysize(int32_t player, int32_t x, int32_t y);
