#include "turn/squareeffects.h"

void enchantmentsmonth() {}

void fairycircles() {}

void fungusspread() {}

void swampmiasma() {}

void goldmineinvasion() {}
