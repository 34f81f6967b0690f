// Passing between planes: through the earth, up to the Sky and down from it,
// and digging tunnels.
#pragma once
#include <cstdint>

// Is the terrain open ground, where a tunnel or a passage through the earth
// may start or come out: plain, tundra, rock ground, frozen waste, infernal
// waste, ash field, desert or savanna.
bool isopenground(int32_t t);
// May the army pass through the earth up (dir 1) or down (dir -1).
int32_t canpassearth(int32_t cnr, int32_t dir);
// Is the way up (dir 1) or down (dir -1) between the main world and the Sky
// blocked at the commander's square.
int32_t flywayblocked(int32_t cnr, int32_t dir);
// May a tunnel be dug from the square up (1), down (-1) or within its plane (0).
int32_t cantunnelsq(int32_t x, int32_t y, int32_t dir);
// Has the army a tunneller that may dig from the commander's square.
int32_t cantunnel(int32_t cnr, int32_t dir);
