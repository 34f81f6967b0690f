// The dead of a square rise to serve a commander: humanoid and animal
// corpses split at random into a better and a worse kind of undead, or are
// possessed; and the sense of how many dead lie on a square.
#pragma once
#include <cstdint>

// Corpse kinds of square.corpses.
constexpr int32_t CORPSE_LITTLE = 0, CORPSE_HUMAN = 1, CORPSE_GIANT = 2, CORPSE_ANIMAL = 3, CORPSE_BEAST = 4,
                  CORPSE_MARKATA = 5, CORPSE_VANARA = 6, CORPSE_BANDAR = 7;
constexpr int32_t DEADPRESENCE_SIZE = 200;
constexpr int32_t APEPOSS_STRING = 500;
constexpr int32_t RAISEDEAD_STRING = 300;

// Raises the humanoid dead of the commander's square for it.
void raisedead(int32_t cnr);
// Raises the animal dead of the commander's square for it.
void raiseanimals(int32_t cnr);
// Possesses up to max corpses of the commander's square as its servants.
void apeposs(int32_t cnr, int32_t max);
// What the unit feels of the dead on the square, for the Rituals screen;
// level (may be null) receives 0..5. The text lives in one shared buffer.
const char *deadpresence(int32_t unr, int32_t x, int32_t y, int32_t *level = nullptr);
