// The computer players' plans per commander: six words a commander keeps
// between turns and in saved games, and the target square of its plan.
#pragma once
#include <cstdint>

#include "units/limits.h"

// The six words of a commander's plan, in the order saved games keep them.
constexpr int PLAN_KIND = 0;
constexpr int PLAN_WORD1 = 1;
constexpr int PLAN_WORD2 = 2;
constexpr int PLAN_WORD3 = 3;
constexpr int PLAN_WORD4 = 4;
constexpr int PLAN_WORD5 = 5;
constexpr int PLANWORDS = 6;

// What the words hold.
constexpr int PLAN_PASSES = PLAN_WORD1;     // plannings of the commander in the running computer turn
constexpr int PLAN_STEPFROMX = PLAN_WORD2;  // the square it left with its last computer-made step
constexpr int PLAN_STEPFROMY = PLAN_WORD3;
constexpr int PLAN_LASTTARGX = PLAN_WORD4;  // its target when its last move loop ended
constexpr int PLAN_LASTTARGY = PLAN_WORD5;

// Plan kinds (PLAN_KIND); any other value is a plan the commander cannot follow.
constexpr int16_t PLAN_REST = 0;     // no plan
constexpr int16_t PLAN_GOTO = 1;     // go to the target: rally, ritual site or conquest
constexpr int16_t PLAN_EXPLORE = 2;  // explore toward the target, kept from turn to turn

extern int16_t complan[MAXCOMS][PLANWORDS];
extern int16_t comexplorex[MAXCOMS];  // target square of the plan, -1 none
extern int16_t comexplorey[MAXCOMS];

inline int16_t &compasses(int32_t c) { return complan[c][PLAN_PASSES]; }
inline int16_t &comstepfromx(int32_t c) { return complan[c][PLAN_STEPFROMX]; }
inline int16_t &comstepfromy(int32_t c) { return complan[c][PLAN_STEPFROMY]; }
inline int16_t &comlasttargx(int32_t c) { return complan[c][PLAN_LASTTARGX]; }
inline int16_t &comlasttargy(int32_t c) { return complan[c][PLAN_LASTTARGY]; }
