#include "worldgen/mapsettings.h"

int32_t northpart = -1;
int32_t southpart = -1;
