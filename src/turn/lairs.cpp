#include "turn/lairs.h"

void enchantedsquares(int32_t /*p*/) {}

void lairspawns(int32_t /*p*/) {}
