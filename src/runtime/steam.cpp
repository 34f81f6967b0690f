#include "runtime/steam.h"

#include "runtime/log.h"

wsitem wsitems[MAXWSITEMS];
int32_t wslast = -1;
uint8_t steamloaded = 0;
uint8_t steaminited = 0;

void steamstartup() {
  // The wrapper binding and the subscription cache arrive with the workshop
  // support; until then the game runs as it does without the wrapper.
  wslast = -1;
  logdebug1("***** Failed to load quaybridge.so\n");
}

void steamshutdown() {
  steaminited = 0;
}
