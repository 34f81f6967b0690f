#include "turn/seals.h"

void sealsbreak() {}

void apocalypsemonth() {}

void bloodsun() {}
