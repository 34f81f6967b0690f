#include "turn/unitmonth.h"

void mue(int32_t /*p*/) {}
