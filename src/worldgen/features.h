// The terrain features that finish an accepted random main world:
// temperatures, forests, deserts, mountain ranges and their foothills, local
// warming and cooling, climate terrain, rivers, open and deep sea, and the
// rings of Deep Sea and Void around plane 0.
#pragma once
#include <cstdint>

// Kinds of land square randlandloc looks for.
constexpr int32_t LANDLOC_ANY = 0;
constexpr int32_t LANDLOC_COOL = 1;  // base temperature below 50
constexpr int32_t LANDLOC_HOT = 2;   // base temperature 50 or more

constexpr int32_t RIVER_SOURCETRIES = 100002;
constexpr int32_t RIVER_MINLENGTH = 4;  // a target nearer than this makes no river
constexpr int32_t TEMPWALK_STEPS = 999;

// Runs every feature step on plane 0 as createrandommap accepted it.
void addworldfeatures();
// A random land square of the kind inside plane 0, one square off its edge.
// It draws until one is found: callers first make sure that one exists.
void randlandloc(int32_t kind, int32_t &x, int32_t &y);
// The horizontal and vertical chances of a mountain range whose direction
// comes from a draw of the system generator: 90 x cos and 90 x sin of the
// angle, plus 10.
void rangechances(int32_t draw, int32_t &p, int32_t &q);
// Local temperature changes: hills cool their own square, volcanoes warm and
// other mountains cool a small patch around them.
void adjtemp();
