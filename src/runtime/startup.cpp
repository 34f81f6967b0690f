#include "runtime/startup.h"
#include "runtime/log.h"
// PLACEHOLDER: being written.
uint8_t laddat;
void vrk5main(int, char **) { fatalexit(""); }
