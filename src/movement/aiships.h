// Ship captains of the computer players: a commander in a port may become a
// captain, gathering boats and passengers from the unled units there until
// the boats' spare room is used, or sending passengers away when the boats
// are overloaded.
#pragma once
#include <cstdint>

constexpr int32_t SHIPROUNDS = 100;  // boats and passengers gathered or sent away at most
constexpr int32_t SHIPSPAREROOM = 3; // spare places from which passengers rather than boats are taken

// The places the commander's army has left in its boats: their transport
// minus one for every member that carries nothing; 0 for a commander without
// a unit on the map.
int32_t sparetransport(int32_t c);
// The ship step of commander c in a port.
void shipstep(int32_t c);
