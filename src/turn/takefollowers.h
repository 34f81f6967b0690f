// A commander takes the free units of its square as followers by its
// gathering abilities; the monthly pass and the wanderer pass both use it.
#pragma once
#include <cstdint>

// The commander's unit, alive on a square and following nobody, takes the
// living units there that follow nobody and are no commander's own unit, as
// its abilities allow. The number taken.
int32_t takefollowers(int32_t cnr);
