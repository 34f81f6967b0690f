// Special actions of computer commanders on the square they stand on: sites,
// gateways, libraries, forests, slaves, villages, priest ceremonies, lesser
// free commanders taken along and the split of an army grown too big.
#pragma once
#include <cstdint>

// Followers from which an army may be split.
inline constexpr int32_t AISPLITSIZE = 240;

// Makes every special decision of commander c where it stands, in a fixed
// order, while it has action points to spare.
void computerspec(int32_t c);
// Commander c takes along the lesser free commanders on its square.
void pickuploners(int32_t c);
