#include "magic/ritknowledge.h"

#include "magic/rituals.h"

int32_t pathlast = BUILTINPATHLAST;

void getstartrituals(int32_t) {}

void learnrituals(int32_t, int32_t, int32_t) {}
