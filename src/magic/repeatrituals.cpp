#include "magic/repeatrituals.h"

void preformrepeatrituals(int32_t /*p*/) {}
