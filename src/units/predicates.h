// Small tests and lookups about single units that the computer players, the
// battle, the map and the unit screens ask: mindless, stupid, immobile or
// stationary; how blind; the first magic path; which template a viewer sees;
// and random templates picked by an ability.
#pragma once
#include <cstdint>

constexpr int16_t MINDLESSMORALE = 99;        // monster.mor of a mindless template

// The random pick every finder shares: -1 without candidates, the only one
// without a draw, else one draw among them.
int32_t pickcandidate(const int32_t *candidates, int32_t count);

// Fatal with the function's tag for a unit without template.
int32_t isml(int32_t unr);
int32_t iss(int32_t unr);   // stupid, loner or of the stupid group
int32_t isim(int32_t unr);  // immobile
int32_t isst(int32_t unr);  // stationary
// Has the template a ranged or spell attack before its list ends.
int32_t hasrangedorspell(int32_t unr);
// Has the template one of the plain weapons (swords, dagger, spear, axe)
// before its attack list ends; 0 for a bad unit.
int32_t hasbasicweapon(int32_t unr);
// The first magic path ability (501 up) in which the unit has a level, 0 for
// none, a bad unit or a simulacrum; the level goes to level when given.
int32_t unitfirstpath(int32_t unr, int32_t *level = nullptr);
// The same for a commander's unit; 0 for a bad commander or a free slot.
int32_t firstmagicpath(int32_t cnr, int32_t *level = nullptr);
// 0 sees, 1 half blind, 2 blind.
int32_t blindlevel(int32_t unr);
// The template the viewer (-1 nobody) sees the unit as; -1 its own look.
int32_t getlookslike(int32_t unr, int32_t viewer);
// A random template whose ability id has a value v other than 0 in min..max.
int32_t randommonbyability(int32_t id, int32_t min, int32_t max);
// A random template whose phantasm value (0 when absent) lies in min..max.
int32_t randommonsterinrange(int32_t min, int32_t max);
// A random ordinary template whose ability id lies in 1..999.
int32_t randomplainmonbyability(int32_t id);
