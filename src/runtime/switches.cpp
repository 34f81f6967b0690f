#include "runtime/switches.h"
// PLACEHOLDER: being written.
void parseswitch(const char *) {}
void parsecommandline(int, char **) {}
int illegalgamelogname() { return 0; }
void printusage() {}
