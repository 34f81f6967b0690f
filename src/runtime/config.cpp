#include "runtime/config.h"
// PLACEHOLDER: being written.
int saveconfig() { return 0; }
void loadconfig(int) {}
