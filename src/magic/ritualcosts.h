// The units a price is paid with: rituals and purchases that cost expendable
// units or goblins count them on the square and kill the ones they take.
#pragma once
#include <cstdint>

#include "units/fx.h"

// Units that exist to be given up; kobolds (FX_KOBOLD) serve when they run out.
constexpr int32_t FX_EXPENDABLE = fxid("expendable");

// Each counts and kills living units only, visiting them by unit number. An
// owner of -1 is anybody's; x and y both -1 are anywhere on the map.

// The owner's units on the square that are kobolds or expendable.
int32_t countexpendables(int32_t owner, int32_t x, int32_t y);
// The owner's units on the square that have the ability (summed) above 0.
int32_t countwithability(int32_t owner, int32_t x, int32_t y, int32_t ability);
// Kills up to n of those units, the lowest numbers first, and tells the server
// which; the number killed.
int32_t killwithability(int32_t owner, int32_t x, int32_t y, int32_t ability, int32_t n);
