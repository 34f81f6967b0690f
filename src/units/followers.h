// The follower-count cache of the commanders. So far it holds the cache and
// its invalidation, which the stores use; the follow rules come with them.
#pragma once
#include <cstdint>

#include "units/limits.h"

// Followers of each commander, -1 to be counted.
extern int32_t fcc[MAXCOMS];

// Forgets the follower count and the cached action points of a commander
// and of the commander its own unit follows; cnr < 0 forgets every one.
void resetfollowercount(int32_t cnr);
