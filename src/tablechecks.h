// Start-up checks of the compiled-in tables, the item sprite numbers, and the
// content listings that the table maintainers ask for.
#pragma once
#include <cstdint>

// Counts the items and turns item sprite values of label form into sprite
// numbers, once per run. Outside text-only mode the bytes of the item sprite
// file must be given (fatal "STBN: null" without them); in text-only mode
// every label is 0.
void setupitemsprites(const uint8_t *spritefile, int64_t length);
// The telling rows of the monster and ritual tables and every template's
// ability list, then the consistency checker at its "main" checkpoint; a
// wrong table ends the program.
void tablechecks();
// --missingdescr: lists the monsters and rituals without a description.
void countmissingdescr();
// --asciiclasses: every playable class with its recruitment offers.
void dumpasciiclasses();
// One offer of the class listing; xcost is a list of (cost kind, amount)
// pairs ended by kind -1, and upgrade the unit it upgrades from; both may be
// null.
void printrecruitentry(int32_t nbr, const char *name, int32_t gold, int32_t iron, const int16_t (*xcost)[2],
                       const char *upgrade);
