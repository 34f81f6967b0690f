// The consistency checker and the debug dumps. The game state is a web of
// numbers (units naming commanders, commanders naming units, squares counting
// units), and bc guards it at fixed checkpoints: small inconsistencies are
// repaired with a warning, serious ones end the program. The level of a
// checkpoint is mostly the run's debug level, so normal play runs only the
// cheap checks.
#pragma once
#include <cstdint>

// Pairs before the terminating id 0 of a template's ability list; fatal "bc:
// fx not 0 term" when all 256 pairs hold abilities.
int32_t monfxcount(int32_t mnr);

// Runs the checks of a checkpoint; the label names it in messages.
void bc(const char *label, int32_t level);
// One log line (debug level 1) about a unit.
void dumpunit(int32_t unr);
// The living units of a player's side on a square with their strengths, on
// the standard output.
void dumparmyteam(int32_t player, int32_t x, int32_t y);
