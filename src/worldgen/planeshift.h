// Carrying an army or single monsters to the same relative square of another
// plane: plane shifting by spell or ability, flying between the main world
// and the Sky, tunnelling, units returning at the start of a turn, and the
// spirits that leave Hades for the main world.
#pragma once
#include <cstdint>

// Set while a shift moves units, so that arriving makes no entering sound.
extern uint8_t planeshiftquiet;

// Moves the commander and every follower that has the required ability
// (0 none), all the required movement bits (0 none) and all the required
// bits of the second status word (0 none) to plane q; a follower that lacks
// one stays behind and follows nobody. The commander itself always goes.
void planeshiftcom(int32_t cnr, int32_t q, int32_t ability, uint64_t mtreq, uint64_t benreq);
// On each Hades square that wins sqchance %, each living unit of the named
// template crosses to the main world with unitchance %, and as many again
// arrive with it.
void planeshiftmonsters(int32_t sqchance, int32_t unitchance, const char *name);
