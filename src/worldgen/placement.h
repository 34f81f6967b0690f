// Placement primitives: every rule that puts monsters on the map goes
// through these. They remember the last commander and the last unit placed,
// so that a caller can attach followers or items to what it just placed.
#pragma once
#include <cstdint>

constexpr int32_t POP_COMMANDER = -999;  // populate's count that places one commander

// The commander last placed by populate or popcommander; -1 after a failure.
extern int32_t lastpopcom;
// The unit last placed (a commander's own unit for commanders); -1 after a
// failure. Items given by name go to it.
extern int32_t lastpopunit;
// Units the last populate placed.
extern int32_t lastpopcount;

// Places n units of the named template on a square for an owner 0..31, each
// following commander cmdr (-1 none); n POP_COMMANDER places one commander.
// The last unit placed, -1 none.
int32_t populate(int32_t x, int32_t y, const char *name, int32_t n, int32_t owner, int32_t cmdr);
// Places one commander of the named template; a non-empty persname becomes
// its personal name. The commander, -1 none.
int32_t popcommander(const char *name, int32_t player, int32_t x, int32_t y, const char *persname);
// Places n units of the named template on the square of unit unr (-2: the
// unit of lastpopcom) with its owner, following its commander.
int32_t popfollowers(int32_t unr, const char *name, int32_t n);
// Every leaderless unit of the commander's owner on its square that may
// follow starts to follow it.
void gatherfollowers(int32_t cnr);
// Sets (on not 0) or clears the square's hold flag.
void setholdit(int32_t x, int32_t y, int32_t on);
// Places a fungus lair of the given strength for the independents.
void popfungus(int32_t x, int32_t y, int32_t strength);
// Gives the named item (any case; never item 0) to the unit placed last.
void givepopitem(const char *name);
