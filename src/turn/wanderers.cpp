#include "turn/wanderers.h"

void movewanderers(int32_t /*p*/) {}
