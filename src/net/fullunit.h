// A unit as the game server and its clients exchange it: the commander
// record when the unit is a commander's own, the unit record, and an end
// mark the reader checks, so that the other side can recreate the unit at
// the same number.
#pragma once
#include <cstdint>

#include "net/records.h"

constexpr uint8_t FULLUNIT_END1 = 212, FULLUNIT_END2 = 38;  // the end mark
constexpr uint8_t DYNINT_END = 0xff;                        // -1 as a compact integer

// Appends the record of unit unr; a number outside the unit table is fatal
// ("npfu: bad u").
void net_putfullunit(int32_t unr, recwriter &w);
