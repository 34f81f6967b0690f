#include "magic/spells.h"

void givestartspells(int32_t) {}

void updatememspells(int32_t) {}
