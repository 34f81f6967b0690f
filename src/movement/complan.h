// The computer players' plans per commander. This is what the unit stores
// need of the movement subsystem so far; the planning itself comes with the
// computer players.
#pragma once
#include <cstdint>

#include "units/limits.h"

// The six words of a commander's plan.
constexpr int PLAN_KIND = 0;
constexpr int PLAN_WORD1 = 1;
constexpr int PLAN_WORD2 = 2;
constexpr int PLAN_WORD3 = 3;
constexpr int PLAN_WORD4 = 4;
constexpr int PLAN_WORD5 = 5;
constexpr int PLANWORDS = 6;

extern int16_t complan[MAXCOMS][PLANWORDS];
extern int16_t comexplorex[MAXCOMS];  // exploration target, -1 none
extern int16_t comexplorey[MAXCOMS];
