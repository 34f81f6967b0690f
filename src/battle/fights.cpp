#include "battle/fights.h"

void doallfights() {}
