/*
 * Supplies an empty body, so a call returns at once and changes no state.
 */
#include "net/reserveunits.h"

void reserveunitsforall() {}
