// How a unit and a whole army move, and how much room a unit takes on the
// battleground.
#pragma once
#include <cstdint>

// The movement word of a unit: template, items, a rooting status and the
// owner's blessing; fatal "gmt" for a unit without template.
uint64_t gmt(int32_t unr);
// gmt, ending the program with tag when the unit has no template.
uint64_t gmtor(int32_t unr, const char *tag);
// The movement word of a commander's army; 0 for a bad or free commander.
uint64_t armymovetype(int32_t cnr);
// 2 flying and floating, 1 flying, else 0.
int32_t isflying(int32_t unr);
// 1 when the unit moves on water; fatal "iswb" for a unit without template.
int32_t iswb(int32_t unr);
// Battleground columns and rows the unit covers, 1 to 3; 1 for a unit
// without template.
int32_t unitwidth(int32_t unr);
int32_t unitheight(int32_t unr);
int32_t unitsquares(int32_t unr);
