// The monthly shop of a player slot: the offers it may buy this month.
#pragma once
#include <cstdint>

// Rebuilds the slot's monthly shop. Until the recruitment lists arrive the
// shop is left empty.
void createshoplist(int32_t p);
