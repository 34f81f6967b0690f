// The people of the main world's settlements: the garrisons of towns, ports,
// cities and military posts, the villagers and odd guests of farms, hamlets
// and villages, and the imperial statues of the fallen-empire societies. The
// cases that call them, the Capital's court and the sacked districts are
// population tables.
#pragma once
#include <cstdint>

// One garrison of strength s: bandits, a Hoburg or imperial garrison, or
// (on an uninhabited post) a band of guardians. inhabited is 1 for towns,
// ports and cities, 0 for towers, tower bridges, castles and watch towers.
void popgarrison(int32_t x, int32_t y, int32_t s, int32_t inhabited);
// One village group of strength s.
void popvillagegroup(int32_t x, int32_t y, int32_t s);
// Perhaps an Imperial Statue, on an Empire's settlement of a fallen-empire
// society; the chance grows with the terrain's sacrifices yield.
void impstatue(int32_t x, int32_t y);
