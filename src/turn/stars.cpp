#include "turn/stars.h"

void starreading() {}

void horrormarks() {}

void hadesclosemonth() {}

void hadescomes() {}

void hadesmonument() {}

void hadesforests() {}

void taintmonth() {}

void taintbegins() {}
