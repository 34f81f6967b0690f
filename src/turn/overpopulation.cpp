#include "turn/overpopulation.h"

void overpop() {}

void recycledead() {}
