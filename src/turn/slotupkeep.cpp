#include "turn/slotupkeep.h"

void slotupkeep(int32_t /*p*/) {}
