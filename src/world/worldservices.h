// The world-changing services of the network layer and the map view's hooks
// under their former common name, for the world creation code that still
// includes it.
#pragma once

#include "net/netsync.h"
#include "world/mapviewhooks.h"
