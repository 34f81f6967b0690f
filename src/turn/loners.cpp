#include "turn/loners.h"

void moveloners(int32_t /*p*/) {}

void movestrays(int32_t /*p*/) {}
