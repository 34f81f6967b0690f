// Resolving the battles pending on the map.
#pragma once
#include <cstdint>

// Fights every pending battle of the world. Does nothing yet.
void doallfights();
