#include "turn/specialturns.h"

void specialslotturn(int32_t /*p*/) {}
