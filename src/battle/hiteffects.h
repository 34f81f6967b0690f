// What special hits do to a unit beyond damage: it changes side, is
// swallowed, banished or turned into another monster, and its berserk rage
// ends. Hits and death both use these.
#pragma once
#include <cstdint>

// Gives the unit to the new owner (-1: the master's), led as the master is
// led; enslave also takes a commander's command away. 1 on success, 0 when
// refused (charm resistance, no owner to take).
int32_t changeside(int32_t unr, int32_t master, int32_t newowner, int32_t enslave);
// The victim goes into the swallower (unit.x -4, unit.y the swallower).
void swallowunit(int32_t swallower, int32_t victim);
// Takes a banished unit out of the battle: a lasting unit waits (unit.x -6)
// for the battle's end, a temporary one is gone.
void banishunit(int32_t unr);
// Ends berserk rage at the cost of a fifth of the template's hit points;
// fatal "gob: bad m" without template.
void endberserk(int32_t unr);
// Turns the unit into the template as the master's creature, fresh and whole.
void transformunit(int32_t unr, int32_t mnr, int32_t master);
