#include "movement/independents.h"

void moveallindependents(int32_t /*p*/) {}
