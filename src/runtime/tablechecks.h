// Start-up checks of the compiled-in tables and the content listings that the
// table maintainers ask for.
#pragma once

// Counts the items, checks the telling rows and ability lists of the tables;
// a wrong table ends the program.
void tablechecks();
// --missingdescr: lists the monsters and rituals without a description.
void countmissingdescr();
// --asciiclasses: every playable class with its recruitment offers.
void dumpasciiclasses();
