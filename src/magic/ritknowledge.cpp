#include "magic/ritknowledge.h"

int32_t pathlast = 569;

void getstartrituals(int32_t) {}

void learnrituals(int32_t, int32_t, int32_t) {}
