// The followers of each commander, found without a walk of the whole unit
// table: rules that look at one army (its movement, abilities, strength, its
// count) walk the commander's list instead. Every write of unit.fol goes
// through setunitfol (unitstore.h), which keeps the lists current; where
// records are written wholesale (a game reset, a benchmark's or a test's
// world), rebuildfolindex (unitstore.h) builds the index anew; so does
// resetfollowercount(-1).
#pragma once
#include <cstdint>

// The lowest unit listed under the commander, -1 none. A list holds the
// units whose unit.fol names the commander, in unit order, with no regard to
// unitlast or to their health: callers keep their own tests.
int32_t firstfollower(int32_t cnr);
// The next unit in the same list, -1 none.
int32_t nextfollower(int32_t unr);
// Stops the game ("gfol") when a unit up to unitlast links beyond the
// commander table, as a walk of the whole table would have.
void checkfollowerlinks();
// Whether the lists hold exactly the units whose record names each
// commander, in unit order; for the checks.
bool folindexagrees();
